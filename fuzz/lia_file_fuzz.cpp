// A lock-in settings file (.lia) from anywhere, recalled on the Lockin Setup screen (F1,
// the name, Enter): a file the reader refuses sends nothing at all to the instrument and
// leaves the settings as they were; a file it takes sends exactly the settings it holds, in
// their order, and nothing else.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/lockin_state.h"
#include "core/program.h"
#include "formats/lia_file.h"
#include "fuzz_support.h"
#include "link/transport.h"
#include "lockin/settings_file.h"

namespace {

// The instrument's end of the line: every line sent is kept; replies are blank.
class RecordingLine : public px::Transport {
 public:
  std::vector<std::string> sent;
  bool open(std::string&) override { return true; }
  px::LinkOutcome sendLine(std::string_view command, std::string& line) override {
    line = px::framedCommand(command);
    sent.push_back(line);
    return px::LinkOutcome::kDone;
  }
  px::LinkOutcome readLine(std::string& reply) override {
    reply.clear();
    return px::LinkOutcome::kDone;
  }
};

// A setting's two-character field, right-aligned, its blank not sent.
std::string field(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", n);
  std::string out;
  for (char c : std::string(text)) {
    if (c != ' ') out += c;
  }
  return out;
}

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The lines a recall of the record sends, from the record alone.
std::vector<std::string> expectedLines(const px::LiaRecord& r) {
  char phase[32];
  std::snprintf(phase, sizeof phase, "%7.2f", static_cast<double>(r.phase));
  std::vector<std::string> lines = {
      "g" + field(r.sensitivity),   "p" + withoutBlanks(std::string_view(phase, 6)),
      "t1," + field(r.tc1),         "t2," + field(r.tc2 - 1),
      "b" + field(r.bandpass),      "l1," + field(r.lineFilter),
      "l2," + field(r.lineFilter2), "d" + field(r.dynamicReserve - 1),
      "e" + field(r.expand - 1),    "a" + field(r.rel - 1),
      "n" + field(r.sValue),        "m" + field(r.mValue),
      "r" + field(r.rValue),
  };
  if (r.oValue == 1) {
    lines.push_back("O1," + withoutBlanks(std::string_view(r.offsetText.data(), 10)));
  }
  return lines;
}

bool sameSettings(const px::LockinState& a, const px::LockinState& b) {
  return a.sensitivity == b.sensitivity && px::fuzz::sameBits(a.phase, b.phase) && a.tc1 == b.tc1 &&
         a.tc2 == b.tc2 && a.bandpass == b.bandpass && a.lineFilter == b.lineFilter &&
         a.lineFilter2 == b.lineFilter2 && a.dynamicReserve == b.dynamicReserve &&
         a.expand == b.expand && a.rel == b.rel && px::fuzz::sameBits(a.offset, b.offset) &&
         a.offsetText == b.offsetText;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : " | ") + px::fuzz::shown(l);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool driveSet = [] {
    setenv("PX730_DRIVE_C", px::fuzz::ScratchFolder::path().c_str(), 1);
    return true;
  }();
  (void)driveSet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  px::fuzz::writeFile(px::fuzz::ScratchFolder::path() / "FUZZ.lia", bytes);

  px::LiaRecord record;
  std::vector<std::string> faults;
  const bool sound = px::decodeLia(bytes, record, faults);

  // F1, the name, Enter; Enter for a message, then Esc out of the menu (or out of the
  // pause after a recall).
  auto script = std::make_unique<px::Script>();
  std::string error;
  if (!script->parse("key F1\ntype FUZZ\nkey Enter\nkey Enter\nkey Esc\nkey Esc\n", error)) {
    px::fuzz::fail("the keys of the recall: " + error);
  }
  auto platform = px::fuzz::headlessPlatform(std::move(script));
  platform->setQuitHandler([] { px::fuzz::fail("the recall asked for more keys than it got"); });
  auto p = std::make_unique<px::Program>(*platform);
  RecordingLine line;
  p->transport = &line;
  p->link.dataDrive = 'C';
  px::fuzz::startScreen(*p);
  p->lockin.sensitivity = 7;
  p->lockin.phase = 12.5f;
  p->lockin.offsetText.fill('z');
  const px::LockinState before = p->lockin;

  const px::SettingsFileOutcome outcome = px::SettingsFileMenu(*p);

  if (!sound) {
    FUZZ_REQUIRE(line.sent.empty(), "a refused file sent " + joined(line.sent));
    FUZZ_REQUIRE(outcome == px::SettingsFileOutcome::kLeaveSetup, "a refused file was recalled");
    FUZZ_REQUIRE(sameSettings(p->lockin, before), "a refused file changed the settings");
    return 0;
  }
  FUZZ_REQUIRE(outcome == px::SettingsFileOutcome::kRedrawSetup, "a sound file was not recalled");
  const std::vector<std::string> expected = expectedLines(record);
  FUZZ_REQUIRE(line.sent == expected,
               "a recall sent " + joined(line.sent) + " where the file says " + joined(expected));
  FUZZ_REQUIRE(p->lockin.sensitivity == record.sensitivity && p->lockin.tc1 == record.tc1 &&
                   p->lockin.offsetText == record.offsetText,
               "a recall left other settings than the file's");
  return 0;
}
