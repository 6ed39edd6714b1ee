// The settings files' menu: a save asks "S", "O" (and "S1;q;S0" while an offset is in use),
// "M" and "R" and writes the 64 bytes of the layout (read back with the test's own reader);
// a recall sends every setting in its order, shows when the file was saved and flags every
// field for the panel; a damaged file sends nothing; every message with the state it leaves;
// a failed save keeps the old file; the file work runs with the timer hooks out. Against the
// simulated instrument, a recall puts back the front panel a save took.
#include "lockin/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "acquisition/scan_control.h"
#include "core/message_table.h"
#include "display/lockin_panel.h"
#include "link/transport.h"
#include "lockin/lockin_setup.h"
#include "sim/la320_model.h"
#include "support/fake_transport.h"
#include "support/files_session.h"
#include "support/lia_builder.h"
#include "support/simulated_line.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::buildLia;
using testing::FakeTransport;
using testing::FilesSession;
using testing::LiaFields;
using testing::readLia;
using testing::SimulatedLine;
using testing::TestScreen;

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string twoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}

template <size_t N>
std::string str(const std::array<char, N>& a) {
  return std::string(a.data(), N);
}

// A file session whose key schedule runs on the BIOS ticks, with the program's timer hooks
// counting their ticks and the line to the lock-in recorded: what went out, and whether the
// hooks were in as it went.
struct Session : FilesSession {
  Session() : line(p()) {
    p().link.transportSelector = selector::kCom1;
    screen().scheduleOnBiosTicks();
    line.onSend = [this](const std::string&) { hooksAtSend.push_back(p().scan.hooksInstalled); };
  }
  std::vector<std::string> sent() const { return line.commands(); }
  // The screen on the tick that many ticks after key j of keys() (0 = the first).
  void keepScreenAfterKey(size_t j, int ticks) {
    screen().when(3 + static_cast<int>(j) * kGap + ticks, [this] { kept = screen().pixels(); });
  }

  FakeTransport line;
  std::vector<bool> hooksAtSend;
  std::vector<uint8_t> kept;
};

// The pixels show the text at (x, y) as DrawText draws it in that style.
bool shows(const std::vector<uint8_t>& pixels, int x, int y, const std::string& text,
           int style = kStyleNormal) {
  TestScreen ref;
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  const TestScreen::Span r = ref.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  if (pixels.size() != ref.fb().pixels.size()) return false;
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (pixels[static_cast<size_t>(py * ref.fb().width + px)] != ref.fb().at(px, py))
        return false;
  return true;
}

// LockinState as a distinct set of settings.
void distinctSettings(LockinState& l) {
  l.sensitivity = 17;
  l.phase = -12.5f;
  l.tc1 = 8;
  l.tc2 = 2;
  l.bandpass = 1;
  l.lineFilter = 0;
  l.lineFilter2 = 1;
  l.dynamicReserve = 3;
  l.expand = 2;
  l.rel = 2;
  l.offset = 3.25e-4f;
}

// Every setting a settings file carries, the same in both.
::testing::AssertionResult sameSettings(const LockinState& a, const LockinState& b) {
  std::string differ;
  const auto check = [&](bool same, const char* name) {
    if (!same) differ += std::string(differ.empty() ? "" : ", ") + name;
  };
#define SAME(field) check(a.field == b.field, #field)
  SAME(sensitivity);
  SAME(phase);
  SAME(tc1);
  SAME(tc2);
  SAME(bandpass);
  SAME(lineFilter);
  SAME(lineFilter2);
  SAME(dynamicReserve);
  SAME(expand);
  SAME(rel);
  SAME(offset);
  SAME(offsetText);
  SAME(changed);
  SAME(sensitivityText);
  SAME(tc1Text);
  SAME(phaseText);
#undef SAME
  if (differ.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs: " << differ;
}

// The screen kept as key j came shows the menu's choice.
bool showsChoice(const FilesSession& s, size_t j) {
  return s.shows(j, 370, 315, "F1  Recall File") && s.shows(j, 370, 330, "F2  Save File  ");
}

// --- save ------------------------------------------------------------------------------------

TEST(SettingsSave, TheFileHoldsTheStateAndTheInstrumentsValuesAtTheirOffsets) {
  Session s;
  distinctSettings(s.p().lockin);
  s.line.answers = {{"S", "4"}, {"O", "1"}, {"S1;q;S0", "3.250E-04"}, {"M", "12"}, {"R", "-7"}};
  const std::vector<std::string> keys = testing::keyList({"F2", "RUN1", "Enter"});
  s.keys(keys);
  s.keepScreenAfterKey(keys.size() - 1, 10);  // inside the two seconds the result stands
  EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kLeaveSetup);

  EXPECT_EQ(s.sent(), (std::vector<std::string>{"S", "O", "S1;q;S0", "M", "R"}));
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"RUN1.lia"});
  const std::string bytes = s.c.read("RUN1.lia");
  ASSERT_EQ(bytes.size(), 64u);
  const LiaFields f = readLia(bytes);
  EXPECT_EQ(f.sensitivity, 17);
  EXPECT_EQ(f.phase, -12.5f);
  EXPECT_EQ(f.tc1, 8);
  EXPECT_EQ(f.tc2, 2);
  EXPECT_EQ(f.bandpass, 1);
  EXPECT_EQ(f.lineFilter, 0);
  EXPECT_EQ(f.lineFilter2, 1);
  EXPECT_EQ(f.dynamicReserve, 3);
  EXPECT_EQ(f.expand, 2);
  EXPECT_EQ(f.rel, 2);
  EXPECT_EQ(f.offset, 3.25e-4f);
  // The clock as <CR> came, the year 2026 written as 26.
  const CivilTime& at = s.pressedAt.back();
  EXPECT_EQ(f.saveDate, "12-30-26  ");
  EXPECT_EQ(f.saveTime,
            twoDigits(at.hour) + ":" + twoDigits(at.minute) + ":" + twoDigits(at.second) + "  ");
  EXPECT_EQ(f.sValue, 4);
  EXPECT_EQ(f.oValue, 1);
  EXPECT_EQ(f.mValue, 12);
  EXPECT_EQ(f.rValue, -7);
  EXPECT_EQ(f.offsetText, "3.250E-04 ");
  EXPECT_EQ(str(s.p().lockin.offsetText), "3.250E-04 ");

  // The queries went out with the hooks out; they are back afterwards.
  EXPECT_EQ(s.hooksAtSend, std::vector<bool>(5, false));
  EXPECT_TRUE(s.p().scan.hooksInstalled);
  // The name was typed after the arrow, with the prompt beside the line at x 635.
  EXPECT_TRUE(s.shows(keys.size() - 1, 510, 322, "\x1A"));
  EXPECT_TRUE(s.shows(keys.size() - 1, 522, 322, "RUN1"));
  EXPECT_TRUE(s.shows(keys.size() - 1, 640, 315, "Enter"));
  EXPECT_TRUE(s.shows(keys.size() - 1, 640, 330, "Filename"));
  EXPECT_TRUE(s.shows(keys.size() - 1, 370, 330, "F2", kStyleHighlight));
  EXPECT_TRUE(shows(s.kept, 380, 317, "Saved File"));
  EXPECT_TRUE(shows(s.kept, 485, 317, "C:RUN1.lia    ", kStyleHighlight));
  EXPECT_TRUE(s.messages.empty());
}

TEST(SettingsSave, WithNoOffsetInUseTheOffsetTextIsWrittenAsItWas) {
  struct Case {
    const char* name;
    std::string before;  // the offset text of an earlier save or recall
  };
  for (const Case& c : {Case{"before any offset was read: ten blanks", std::string(10, ' ')},
                        Case{"after a recall: its text", "1.000E-03 "}}) {
    SCOPED_TRACE(c.name);
    Session s;
    std::copy(c.before.begin(), c.before.end(), s.p().lockin.offsetText.begin());
    s.line.answers = {{"S", "1"}, {"O", "0"}, {"M", "2"}, {"R", "3"}};
    s.keys({"F2", "SET", "Enter"});
    SettingsFileMenu(s.p());
    EXPECT_EQ(s.sent(), (std::vector<std::string>{"S", "O", "M", "R"}));
    const LiaFields f = readLia(s.c.read("SET.lia"));
    EXPECT_EQ(f.oValue, 0);
    EXPECT_EQ(f.offsetText, c.before);
  }
}

TEST(SettingsSave, AnExistingFileInAnotherCaseIsReplacedAndATypedDriveBecomesTheDataDrive) {
  Session s;
  s.c.write("run1.LIA", "an older file");
  s.keys({"F2", "run1", "Enter"});
  SettingsFileMenu(s.p());
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"run1.LIA"});
  EXPECT_EQ(s.c.read("run1.LIA").size(), 64u);

  Session t;
  t.keys({"F2", "B:RUN2.DAT", "Enter"});
  SettingsFileMenu(t.p());
  EXPECT_EQ(filesIn(t.b.path()), std::set<std::string>{"RUN2.lia"});
  EXPECT_EQ(t.p().link.dataDrive, 'B');
}

// Files on the drive may grow no larger than limit bytes while the object lives: a disk that
// takes only part of what is written (root writes into read-only folders, but not past this).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = old_;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(SettingsSave, ASaveThatFailsShowsCannotOpenFileAndLeavesTheOldFileByteForByte) {
  struct Case {
    const char* name;
    bool folderOfThatName;  // else the disk takes only 20 bytes of the 64
  };
  for (const Case& c :
       {Case{"the disk takes only part of the file", false}, Case{"a folder of that name", true}}) {
    SCOPED_TRACE(c.name);
    Session s;
    const std::string old = buildLia(LiaFields{});
    if (c.folderOfThatName) {
      fs::create_directory(s.c / "RUN1.lia");
      s.c.write("RUN1.lia/inside", old);
    } else {
      s.c.write("RUN1.lia", old);
    }
    const std::set<std::string> before = filesIn(s.c.path());
    const std::vector<std::string> keys = testing::keyList({"F2", "RUN1", "Enter", "Enter", "Esc"});
    s.keys(keys);
    {
      std::optional<FileSizeLimit> limit;
      if (!c.folderOfThatName) limit.emplace(20);
      EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kLeaveSetup);
    }
    EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotOpenFile});
    EXPECT_EQ(filesIn(s.c.path()), before) << "no temporary file left behind";
    EXPECT_EQ(s.c.read(c.folderOfThatName ? "RUN1.lia/inside" : "RUN1.lia"), old);
    EXPECT_TRUE(showsChoice(s, keys.size() - 1)) << "the choice again after the message";
    EXPECT_FALSE(s.p().scan.hooksInstalled) << "out until the setup screen is left";
  }
}

// --- recall ----------------------------------------------------------------------------------

// The commands a recall of the fields sends, in their order, written out from the text.
const std::vector<std::string> kRecalled = {"g12",  "p-45.5", "t1,7", "t2,1",        "b1",
                                            "l1,0", "l2,1",   "d2",   "e1",          "a1",
                                            "n5",   "m-3",    "r42",  "O1,1.250E-03"};

TEST(SettingsRecall, SendsEverySettingInItsOrderShowsTheSavingAndFlagsEveryField) {
  Session s;
  s.c.write("set1.LIA", buildLia(LiaFields{}));  // found without regard to case
  const std::vector<std::string> keys = testing::keyList({"F1", "SET1", "Enter"});
  s.keys(keys);
  s.keepScreenAfterKey(keys.size() - 1, 10);  // inside the three seconds it stands
  EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kRedrawSetup);

  EXPECT_EQ(s.sent(), kRecalled);
  EXPECT_EQ(s.hooksAtSend, std::vector<bool>(kRecalled.size(), false));
  EXPECT_TRUE(s.p().scan.hooksInstalled);
  for (const FakeTransport::Sent& c : s.line.sent) EXPECT_EQ(c.busy, 1) << c.command;

  const LockinState& l = s.p().lockin;
  EXPECT_EQ(l.sensitivity, 12);
  EXPECT_EQ(l.phase, -45.5f);
  EXPECT_EQ(l.tc1, 7);
  EXPECT_EQ(l.tc2, 2);
  EXPECT_EQ(l.bandpass, 1);
  EXPECT_EQ(l.lineFilter, 0);
  EXPECT_EQ(l.lineFilter2, 1);
  EXPECT_EQ(l.dynamicReserve, 3);
  EXPECT_EQ(l.expand, 2);
  EXPECT_EQ(l.rel, 2);
  EXPECT_EQ(l.offset, 1.25e-3f);
  EXPECT_EQ(str(l.offsetText), "1.250E-03 ");
  for (int f = 0; f < kLockinFieldCount; ++f) EXPECT_EQ(l.changed[static_cast<size_t>(f)], 1) << f;

  EXPECT_TRUE(shows(s.kept, 380, 315, "File C:SET1.lia    Saved on:"));
  EXPECT_TRUE(shows(s.kept, 380, 330, "07-04-31  "));
  EXPECT_TRUE(shows(s.kept, 500, 330, "13:45:09  "));
  EXPECT_TRUE(shows(s.kept, 222, 294, " -45.5")) << "the phase drawn as it went out";
  EXPECT_TRUE(s.messages.empty());
}

TEST(SettingsRecall, WithRelOffAtSavingNoOffsetIsSent) {
  Session s;
  LiaFields f;
  f.rel = 1;
  f.oValue = 0;
  f.offsetText = std::string(10, '\0');  // whatever memory held; never sent
  s.c.write("SET1.lia", buildLia(f));
  s.keys({"F1", "SET1", "Enter"});
  SettingsFileMenu(s.p());
  std::vector<std::string> expected(kRecalled.begin(), kRecalled.end() - 1);
  expected[9] = "a0";
  EXPECT_EQ(s.sent(), expected);
}

TEST(SettingsRecall, AfterARecallThePanelDrawsTheRecalledSettingsNotThoseLastPolled) {
  Session s;
  LockinState& l = s.p().lockin;
  // The poll's last texts: 10 mV, TC1 0.1 s, 30 degrees.
  std::copy_n("19", 2, l.sensitivityText.begin());
  std::copy_n(" 5", 2, l.tc1Text.begin());
  std::copy_n("30.0      ", 10, l.phaseText.begin());
  l.panelMode = 2;
  s.p().hooks.idleStep = refreshLockinPanel;
  s.c.write("SET1.lia", buildLia(LiaFields{}));
  s.keys({"F1", "SET1", "Enter"});
  SettingsFileMenu(s.p());
  // The pause after the recall gave the refresh its rounds.
  EXPECT_EQ(l.sensitivity, 12);
  EXPECT_EQ(l.tc1, 7);
  EXPECT_FLOAT_EQ(l.phase, -45.5f);
  EXPECT_TRUE(s.showsNow(72, 294, "50 \xE6V "));
  EXPECT_TRUE(s.showsNow(73, 316, "1 s  "));
  EXPECT_TRUE(s.showsNow(222, 294, " -45.5"));
}

TEST(SettingsRecall, ADamagedFileSendsNothingShowsCannotOpenFileAndChangesNothing) {
  const auto field = testing::withFields;
  const testing::LiaDamage cases[] = {
      {"63 bytes", [](std::string& b) { b.pop_back(); }},
      {"65 bytes", [](std::string& b) { b += '\0'; }},
      {"sensitivity 0", field([](LiaFields& f) { f.sensitivity = 0; })},
      {"tc1 12", field([](LiaFields& f) { f.tc1 = 12; })},
      {"R beyond what the instrument takes", field([](LiaFields& f) { f.rValue = 100; })},
  };
  for (const testing::LiaDamage& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    distinctSettings(s.p().lockin);
    const LockinState before = s.p().lockin;
    std::string bytes = buildLia(LiaFields{});
    c.damage(bytes);
    s.c.write("BAD.lia", bytes);
    const std::vector<std::string> keys = testing::keyList({"F1", "BAD", "Enter", "Enter", "Esc"});
    s.keys(keys);
    EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kLeaveSetup);
    EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotOpenFile});
    EXPECT_TRUE(s.sent().empty());
    EXPECT_TRUE(sameSettings(s.p().lockin, before));
    EXPECT_TRUE(showsChoice(s, keys.size() - 1));
  }
}

// --- the messages ----------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  std::vector<std::string> keys;  // up to the message's <CR>; then <Esc> leaves the menu
  int message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SettingsFailure, ShowsItsMessageGoesBackToTheChoiceAndSendsNothing) {
  const FailureCase& c = GetParam();
  Session s;
  s.c.write("SET1.lia", buildLia(LiaFields{}));
  const LockinState before = s.p().lockin;
  std::vector<std::string> keys = c.keys;
  keys.insert(keys.end(), {"Enter", "Esc"});
  s.keys(keys);
  // The program's ticks as the message's <CR> comes, and as <Esc> comes at the choice.
  std::vector<int> programTicks;
  for (size_t j : {keys.size() - 2, keys.size() - 1}) {
    s.screen().when(3 + static_cast<int>(j) * FilesSession::kGap,
                    [&] { programTicks.push_back(s.screen().programTicks); });
  }
  const int ticksBefore = s.screen().programTicks;
  EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kLeaveSetup);
  // The timer hooks are out from the failed file work until the setup screen is left: no
  // poll during the message or after it.
  ASSERT_EQ(programTicks.size(), 2u);
  EXPECT_GT(programTicks[0], ticksBefore) << "the hooks were in while the name was typed";
  EXPECT_EQ(programTicks[1], programTicks[0]);
  EXPECT_EQ(s.screen().programTicks, programTicks[0]);
  EXPECT_FALSE(s.p().scan.hooksInstalled);
  EXPECT_EQ(s.messages, std::vector<int>{c.message});
  EXPECT_TRUE(s.sent().empty());
  EXPECT_TRUE(sameSettings(s.p().lockin, before));
  EXPECT_TRUE(showsChoice(s, keys.size() - 1));
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"SET1.lia"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFailure,
    ::testing::Values(
        FailureCase{"RecallAMissingFile", testing::keyList({"F1", "SET9", "Enter"}),
                    msg::kCannotFindFile},
        FailureCase{"RecallWithoutAName", testing::keyList({"F1", ".lia", "Enter"}),
                    msg::kCannotFindFile},
        FailureCase{"RecallFromADriveNotReady", testing::keyList({"F1", "D:SET1", "Enter"}),
                    msg::kDriveNotReady},
        FailureCase{"SaveWithoutAName", testing::keyList({"F2", "Enter"}), msg::kCannotOpenFile},
        FailureCase{"SaveUnderADriveAlone", testing::keyList({"F2", "C:", "Enter"}),
                    msg::kCannotOpenFile},
        FailureCase{"SaveToADriveNotReady", testing::keyList({"F2", "D:SET2", "Enter"}),
                    msg::kDriveNotReady}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SettingsMenu, EscAtTheChoiceOrInTheNameLeavesTheSetupScreenWithNothingDone) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"Esc"}, testing::keyList({"F1", "SET", "Esc"}),
        testing::keyList({"F2", "SET", "Esc"})}) {
    SCOPED_TRACE(keys.front());
    Session s;
    s.keys(keys);
    EXPECT_EQ(SettingsFileMenu(s.p()), SettingsFileOutcome::kLeaveSetup);
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{});
    EXPECT_TRUE(showsChoice(s, 0));
  }
}

// --- from the setup screen -------------------------------------------------------------------

TEST(SettingsFromTheSetupScreen, ARecallDrawsTheSetupScreenAgainAndASaveLeavesIt) {
  Session s;
  s.c.write("SET1.lia", buildLia(LiaFields{}));
  s.p().lockin.setupItem = 9;
  s.keys({"F1", "F1", "SET1", "Enter"});
  // After the three seconds' pause: the setup screen, with the recalled settings.
  const int after = 3 + 7 * FilesSession::kGap + 70;
  std::vector<uint8_t> redrawn;
  s.screen().when(after, [&] { redrawn = s.screen().pixels(); });
  s.screen().pressAt(after + 1, "Esc");
  LockinSetup(s.p());
  EXPECT_TRUE(shows(redrawn, 432, 315, "Type F1 to Use .LIA File"));
  EXPECT_TRUE(shows(redrawn, 482, 330, "<Esc> to Exit"));
  EXPECT_TRUE(shows(redrawn, 455, 272, "High"));
  EXPECT_TRUE(shows(redrawn, 585, 272, "On "));
  EXPECT_TRUE(shows(redrawn, 505, 272, "\x1A", kStyleHighlight)) << "the marker on its item";
  EXPECT_EQ(s.sent().size(), kRecalled.size());

  Session t;
  t.keys({"F1", "F2", "RUN1", "Enter"});
  LockinSetup(t.p());  // leaves by itself after the two seconds
  EXPECT_TRUE(fs::exists(t.c / "RUN1.lia"));
  EXPECT_EQ(t.p().lockin.panelMode, 1);
}

TEST(SettingsFromTheSetupScreen, AfterAFailedRecallLeavingTheSetupScreenPutsTheHooksBack) {
  Session s;
  s.keys(testing::keyList({"F1", "F1", "SET9", "Enter", "Enter", "Esc"}));
  LockinSetup(s.p());
  EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotFindFile});
  EXPECT_TRUE(s.p().scan.hooksInstalled);
  const int ticks = s.screen().programTicks;
  s.p().platform.sleepFor(1.0);
  EXPECT_GE(s.screen().programTicks, ticks + 17) << "the ticks come again";
}

// --- against the simulated instrument --------------------------------------------------------

TEST(SettingsAgainstTheSimulator, ARecallPutsBackTheFrontPanelTheSaveTook) {
  FilesSession s;
  s.screen().scheduleAsTimerHooks();
  sim::La320Model model;
  SimulatedLine line(s.p(), model);
  s.p().link.transportSelector = selector::kCom1;
  // The instrument and the program's copy of it agree; Rel is on with an offset of 0.5 mV.
  sim::FrontPanel& front = model.panel();
  front.sensitivity = 14;
  front.phaseDeg = 33.3;
  front.tc1 = 9;
  front.tc2 = 1;
  front.bandpass = 1;
  front.lineFilter2 = 1;
  front.dynamicReserve = 0;
  front.expand = 1;
  front.rel = front.oValue = 1;
  front.relOffsetV = 5e-4;
  front.sValue = 3;
  front.mValue = 8;
  front.rValue = -2;
  LockinState& l = s.p().lockin;
  l.sensitivity = 14;
  l.phase = 33.3f;
  l.tc1 = 9;
  l.tc2 = 2;
  l.bandpass = 1;
  l.lineFilter2 = 1;
  l.dynamicReserve = 1;
  l.expand = 2;
  l.rel = 2;
  l.offset = 5e-4f;
  const sim::FrontPanel saved = front;
  s.keys({"F2", "SIM", "Enter"});
  SettingsFileMenu(s.p());
  ASSERT_TRUE(fs::exists(s.c / "SIM.lia"));

  // Everything changed at the instrument, then the file recalled.
  front = sim::FrontPanel{};
  s.keys({"F1", "SIM", "Enter"});
  SettingsFileMenu(s.p());

  EXPECT_EQ(front.sensitivity, saved.sensitivity);
  EXPECT_NEAR(front.phaseDeg, saved.phaseDeg, 0.051);
  EXPECT_EQ(front.tc1, saved.tc1);
  EXPECT_EQ(front.tc2, saved.tc2);
  EXPECT_EQ(front.bandpass, saved.bandpass);
  EXPECT_EQ(front.lineFilter, saved.lineFilter);
  EXPECT_EQ(front.lineFilter2, saved.lineFilter2);
  EXPECT_EQ(front.dynamicReserve, saved.dynamicReserve);
  EXPECT_EQ(front.expand, saved.expand);
  EXPECT_EQ(front.rel, 1);
  EXPECT_EQ(front.oValue, 1);
  EXPECT_NEAR(front.relOffsetV, 5e-4, 1e-7) << "the offset text sent back";
  EXPECT_EQ(front.sValue, 3);
  EXPECT_EQ(front.mValue, 8);
  EXPECT_EQ(front.rValue, -2);
  EXPECT_TRUE(s.messages.empty());
}

}  // namespace
}  // namespace px
