// The window's title: the scan's readout and the notices.
#include "core/window_title.h"

#include <cstdio>
#include <string_view>

#include "core/program.h"
#include "platform/platform.h"

namespace px {

namespace {

constexpr double kUpdateSeconds = 0.5;

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  // Text of blanks only has no first character to cut from; substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A quantity's name as the title writes it: the screen's label, except the phase, whose
// label is the PC character set's phi.
std::string quantityName(int q) {
  if (q == kPhase) return "phase";
  // The label field is cut to its drawn length, then stripped: code 3 gives " V ", then "V".
  return std::string(trimmed(labelOf(q).substr(0, static_cast<size_t>(labelLength(q)))));
}

std::string readout(const Program& p) {
  const TraceStore& t = p.store;
  const bool running = t.scanStopped == 0;
  std::string text = running ? " - Run" : " - Stop";
  text += " - " + std::to_string(t.pointCount()) + "/" + std::to_string(TraceStore::kCapacity);
  const int last = t.nextIndex - 1;
  // Columns count from 1, so nextIndex 1 gives last = 0, no sample yet, and reading the column
  // there would run off its front.
  if (!running || last < 1 || last > TraceStore::kCapacity) return text;
  const char* joint = " - ";
  for (int k = 1; k <= 3; ++k) {
    const int q = t.quantity[static_cast<size_t>(k)];
    if (q < kMagnitude || q > kPortX6) continue;  // empty, or a copy that is not recorded
    char value[32];
    std::snprintf(value, sizeof value, "%.4g",
                  static_cast<double>(t.trace[static_cast<size_t>(k)][last]));
    text += joint + quantityName(q) + " " + value + " " + std::string(trimmed(unitOf(q)));
    joint = ", ";
  }
  return text;
}

}  // namespace

void setTitleNotice(Program& p, const std::string& owner, std::string text) {
  if (text.empty()) {
    // Erasing an owner that has no notice does nothing, so clearing twice is harmless.
    p.titleNotices.byOwner.erase(owner);
  } else {
    p.titleNotices.byOwner[owner] = std::move(text);
  }
  refreshWindowTitle(p);
}

std::string composeWindowTitle(const Program& p) {
  std::string title = "PX730";
  if (p.link.transportSelector == selector::kDemonstration) title += " (demonstration)";
  if (p.titleNotices.liveReadout) title += readout(p);
  const char* joint = " - ";
  // The map is sorted by owner, so "csv" comes before "journal" whichever was raised first.
  for (const auto& [owner, text] : p.titleNotices.byOwner) {
    title += joint;
    title += text;
    joint = "; ";
  }
  return title;
}

void refreshWindowTitle(Program& p) {
  p.platform.setWindowTitle(composeWindowTitle(p));
}

void startTitleReadout(Program& p) {
  p.titleNotices.liveReadout = true;
  // Stamping the time here makes updateWindowTitle wait a full interval before it composes the
  // title again.
  p.titleNotices.lastUpdate = p.platform.now();
  refreshWindowTitle(p);
}

void updateWindowTitle(Program& p) {
  const double now = p.platform.now();
  TitleNotices& n = p.titleNotices;
  // A negative lastUpdate means no update yet, so the first call goes through at once. Notices
  // call refreshWindowTitle directly: they skip this limit and leave lastUpdate alone, so with an
  // update at 10.0 the next still comes at 10.5.
  if (n.lastUpdate >= 0 && now - n.lastUpdate < kUpdateSeconds) return;
  n.lastUpdate = now;
  refreshWindowTitle(p);
}

}  // namespace px
