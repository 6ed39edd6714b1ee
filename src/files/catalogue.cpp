// The catalogue of data files: the search of the data drive, its entries one at a time with
// the wrap-around, and taking an entry for recall.
#include "files/catalogue.h"

#include <cstdio>
#include <string_view>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr std::string_view kColumnHeader = "  File          Date       Time ";
constexpr int kNameWidth = 13;
constexpr char kUpDownArrow = '\x12';

std::string pattern(const Program& p) {
  return std::string(1, p.link.dataDrive) + ":*.LID";
}

void drawEntry(Program& p, const FindEntry& e) {
  DrawText(p, 390, 330, 32, catalogueEntry(e));
}

void noDataFiles(Program& p) {
  DrawText(p, 390, 330, 19, "No Data Files Found");
  p.platform.Beep();
  TimedPause(p, 3.0f);
}

}  // namespace

std::string catalogueEntry(const FindEntry& entry) {
  std::string name = entry.name.substr(0, kNameWidth);
  name.resize(kNameWidth, ' ');
  for (char& c : name) {
    if (c == '\0') c = ' ';
  }
  const CivilTime& m = entry.modified;
  const auto two = [](int v) { return ((v % 100) + 100) % 100; };
  char when[32];
  std::snprintf(when, sizeof when, " %02d/%02d/%02d     %02d:%02d", two(m.month), two(m.day),
                two(m.year), two(m.hour), two(m.minute));
  return name + when;
}

std::optional<FileName> catalogue(Program& p) {
  DosServices& dos = p.platform.dos();
  ClearMenuBox(p);
  FindEntry entry;
  int notReady = 0;
  bool found = false;
  {
    TimerHooksOut out(p);
    notReady = dos.CheckDataDrive(p.link.dataDrive);
    if (notReady == 0) found = dos.findFirst(pattern(p), entry);
  }
  if (notReady != 0) {
    ShowMessage(p, msg::kDriveNotReady);
    return std::nullopt;
  }
  if (!found) {
    noDataFiles(p);
    return std::nullopt;
  }
  DrawText(p, 390, 315, static_cast<int>(kColumnHeader.size()), kColumnHeader);
  drawEntry(p, entry);
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 370, 330, 1, std::string_view(&kUpDownArrow, 1));
  SetTextStyle(p, kStyleNormal);
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kUp, key::kDown, key::kEsc, key::kF1, key::kF1, key::kF1, key);
    if (which == 3) return std::nullopt;
    if (which == 4) {
      SetTextStyle(p, kStyleHighlight);
      DrawText(p, 370, 270, 2, "F1");
      SetTextStyle(p, kStyleNormal);
      // The whole name as it is on disk, so that a name longer than the entry shows is
      // still found.
      FileName chosen;
      chosen.drive = p.link.dataDrive;
      chosen.name = entry.name;
      chosen.dosName = std::string(1, p.link.dataDrive) + ":" + entry.name;
      return chosen;
    }
    // Up and Down both step forward; after the last file the search starts again.
    {
      TimerHooksOut out(p);
      found = dos.findNext(entry) || dos.findFirst(pattern(p), entry);
    }
    if (!found) {  // the files went away meanwhile
      EraseBox(p, 361, 300, 718, 346);
      noDataFiles(p);
      return std::nullopt;
    }
    drawEntry(p, entry);
  }
}

}  // namespace px
