// Store/Recall as a user meets it, in scripted runs of px730 against the demonstration
// instrument: a full scan stored with F3 is the file the layout gives for what the log says
// was sampled; recalled into a fresh program it gives the same screen and the same samples;
// single traces recalled as Temp1 and Temp2 take only as many values as the memory holds;
// a typed drive moves the data drive and the catalogue steps and wraps over its files; and
// every refusal shows its message with the memory and the files as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/lid_builder.h"
#include "support/region.h"
#include "support/run_program.h"
#include "support/screen_fixture.h"
#include "ui/widgets.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::buildLid;
using testing::LidFields;
using testing::LogEvent;
using testing::Picture;
using testing::RunResult;
using testing::TempFolder;
using testing::TestScreen;

// The title, then the demonstration notice, which any key ends.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

// Store/Recall's keys: F4, then F3 (save) or F1 (recall) and the name.
std::string saveAs(const std::string& name) {
  return "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype " + name + "\nkey Enter\nwait 1\n";
}
std::string recall(const std::string& name) {
  return "key F4\nwait 0.5\nkey F1\nwait 0.3\ntype " + name + "\nkey Enter\nwait 0.5\n";
}

// A folder for the runs, with drives B and C in folders of their own and D not ready.
struct Runs {
  TempFolder folder{"px730_files"};
  fs::path b = folder / "b", c = folder / "c";
  Runs() {
    fs::create_directory(b);
    fs::create_directory(c);
    folder.write("PX730.CFG", testing::demoConfig());
  }
  // Runs the script as name.script with the log name.log, on the default adaptor or the
  // one a switch names.
  RunResult run(const std::string& name, const std::string& script,
                const std::string& adaptor = "") const {
    folder.write(name + ".script", script);
    std::vector<std::string> args = {"--script", name + ".script", "--log", name + ".log"};
    if (!adaptor.empty()) args.insert(args.begin(), adaptor);
    const std::string env = "PX730_DRIVE_B=" + testing::shellQuote(b.string()) +
                            " PX730_DRIVE_C=" + testing::shellQuote(c.string()) +
                            " PX730_DRIVE_D=" + testing::shellQuote((folder / "none").string());
    return testing::runProgram("px730", args, folder.path(), env, 120);
  }
  std::vector<LogEvent> log(const std::string& name) const {
    return testing::readLogEvents(folder / (name + ".log"));
  }
  Picture shot(const std::string& name) const { return testing::pictureOf(folder / name); }
};

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The program time of the n-th (0 = first) save's <CR>: among the keys, the "Enter" after
// F3 after F4.
double saveTime(const std::vector<LogEvent>& log, int n) {
  std::vector<LogEvent> keys;
  for (const LogEvent& e : log) {
    if (e.text.starts_with("key ")) keys.push_back(e);
  }
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i].text != "key F4" || keys[i + 1].text != "key F3") continue;
    size_t j = i + 2;
    while (j < keys.size() && keys[j].text != "key Enter") ++j;
    if (j < keys.size() && n-- == 0) return keys[j].time;
  }
  ADD_FAILURE() << "no such save in the log";
  return 0;
}

// The date and time fields of a save at program time t of a run started on 2026-12-30 at
// 09:00:00 (the scripted runs' start).
std::string twoDigits(long v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02ld", v % 100);
  return text;
}
std::string savedDate() {
  return "12-30-" + twoDigits(2026) + "  ";
}
std::string savedTime(double t) {
  const long s = 9 * 3600 + static_cast<long>(std::floor(t));
  return twoDigits(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60) + "  ";
}
std::string catalogueTime(double t) {
  return savedTime(t).substr(0, 5);
}

// --- looking at the shots ----------------------------------------------------------------------

// The shot shows the text at (x, y) as DrawText draws it (pen -1: the foreground colour) on
// the adaptor.
::testing::AssertionResult showsText(const Picture& shot, int x, int y, const std::string& text,
                                     int style = kStyleNormal, int pen = -1,
                                     int adaptor = testing::kEga) {
  TestScreen ref(testing::kMorning, adaptor);
  SetTextStyle(ref.p, style);
  if (pen >= 0) ref.platform.kit().SetPenColor(pen);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  const TestScreen::Span r = ref.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (shot.at(px, py) != ref.fb().rgbAt(px, py))
        return ::testing::AssertionFailure() << "\"" << text << "\" not at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// The shot shows the message box of message n.
::testing::AssertionResult showsMessage(const Picture& shot, int n) {
  TestScreen ref;
  Framebuffer shown;
  ref.when(3, [&] { shown = ref.fb(); });
  ref.pressAt(4, "Enter");
  ShowMessage(ref.p, n);
  return testing::sameRegion(shot, ref, shown, 200, 100, 519, 200);
}

// Two shots of the 720 x 348 adaptor show the same pixels inside a rectangle.
::testing::AssertionResult sameArea(const Picture& a, const Picture& b, int left, int top,
                                    int right, int bottom) {
  if (a.width != 720 || b.width != 720) return ::testing::AssertionFailure() << "not 720 wide";
  TestScreen ref(testing::kMorning, testing::kHercules);
  const TestScreen::Span d = ref.device(left, top, right, bottom);
  for (int y = d.top; y <= d.bottom; ++y)
    for (int x = d.left; x <= d.right; ++x)
      if (a.at(x, y) != b.at(x, y))
        return ::testing::AssertionFailure() << "differs at device pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// --- reading a file by its layout --------------------------------------------------------------

int16_t word(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t dword(const std::string& b, size_t at) {
  return static_cast<uint16_t>(word(b, at)) |
         (static_cast<uint32_t>(static_cast<uint16_t>(word(b, at + 2))) << 16);
}
float real(const std::string& b, size_t at) {
  const uint32_t u = dword(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// ------------------------------------------------------------------------------------------------

TEST(Px730Files, AFullScanStoredWithF3IsTheFileTheLayoutGivesForTheLoggedSamples) {
  Runs runs;
  // Select Y adds the frequency (trace 2) and X1 (trace 3); Scale X the 4500 s window and
  // 20 Hz; the scan runs until the memory is full.
  const RunResult r = runs.run(
      "full", kPastTheNotice +
                  "key F3\nwait 0.5\nkey Right x3\nkey Down\nkey Right\nkey Down\nkey Enter\n"
                  "wait 1\nkey F5\nwait 0.5\nkey Left x2\nkey Enter\nwait 0.5\nkey Up\n"
                  "key Enter\nwait 0.5\nkey F1\nwait 225\n" +
                  saveAs("FULL") + "shot saved.png\nkey Esc\nwait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  const std::vector<LogEvent> log = runs.log("full");
  const std::vector<testing::LoggedSample> samples = testing::loggedSamples(log);
  ASSERT_EQ(samples.size(), 4000u);

  // The memory as the scan left it: full, the clock at the last sample's stamp, the window
  // never scrolled, trace 1 at its start-up scale (5 uV sensitivity), the frequency of
  // 1250 Hz on 0..10^4 and X1 on -10.4..10.4.
  LidFields f;
  f.nextIndex = 4001;
  f.recordedCount = 3;
  f.quantity = {3, 4, 5, 11};
  f.shown = {1, 0, 0, 0};
  f.ticksPerSample = 1;
  f.windowStart = 0;
  f.windowEnd = 70911;
  f.windowLength = 70911;
  f.yOrigin = {-5e-6f, 0.0f, -10.4f, -0.02f};
  f.ySpan = {2 * 5e-6f, 10000.0f, 20.8f, 0.04f};
  f.elapsedTicks = static_cast<int32_t>(samples.back().ticks);
  f.firstShown = 1;
  f.lastShown = 4000;
  f.memoryFull = 1;
  f.slotTrace = {1, 4};
  f.date = savedDate();
  f.time = savedTime(saveTime(log, 0));
  f.quantityTrace = {0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0};
  f.freshClock = 0;
  f.plottedUpTo = 4001;
  f.setRampWord(44, 2);  // the poll divider of a stopped scan
  f.shownCount = 1;
  f.windowIndex = 10;
  f.rateIndex = 1;
  for (const auto& s : samples) {
    f.traces[0].push_back(std::strtof(s.v1.c_str(), nullptr));
    f.traces[1].push_back(std::strtof(s.v2.c_str(), nullptr));
    f.traces[2].push_back(std::strtof(s.v3.c_str(), nullptr));
    f.ticks.push_back(static_cast<int32_t>(s.ticks));
  }
  EXPECT_EQ(samples.front().ticks, 2);
  EXPECT_EQ(samples.back().ticks, 4001);

  const std::string file = testing::readFile(runs.c / "FULL.lid");
  ASSERT_EQ(file.size(), 184u + 4 * 4 * 4000);
  const std::string expected = buildLid(f);
  for (size_t i = 0; i < expected.size(); i += 2) {
    ASSERT_EQ(file.substr(i, 2), expected.substr(i, 2)) << "bytes " << i << ".." << i + 1;
  }

  const Picture saved = runs.shot("saved.png");
  EXPECT_TRUE(showsText(saved, 370, 325, "Saved File"));
  EXPECT_TRUE(showsText(saved, 480, 325, "C:FULL.lid    "));
}

TEST(Px730Files, RecalledIntoAFreshProgramTheFileGivesTheSameScreenAndTheSameSamples) {
  Runs runs;
  // On the 720 x 348 adaptor: a 40 s scan that has scrolled the plot, stopped, looked at and
  // saved.
  const RunResult first =
      runs.run("first",
               kPastTheNotice + "key F1\nwait 40\nkey F1\nwait 1\nshot before.png\n" +
                   saveAs("RUN2") + "key Esc\nwait 0.5\n",
               "/H");
  ASSERT_EQ(first.status, 0) << first.output;
  // A fresh program recalls it (typed in lower case) and saves it again.
  const RunResult second = runs.run("second",
                                    kPastTheNotice + recall("run2") +
                                        "wait 0.5\nshot recalled.png\nkey Esc\n"
                                        "wait 0.5\nshot after.png\n" +
                                        saveAs("COPY") + "key Esc\nwait 0.5\n",
                                    "/H");
  ASSERT_EQ(second.status, 0) << second.output;
  testing::expectNoSanitizerReport(second);

  const Picture before = runs.shot("before.png");
  const Picture recalled = runs.shot("recalled.png");
  const Picture after = runs.shot("after.png");
  // The status header, the axes and the plot, while the recall shows what it read ...
  EXPECT_TRUE(sameArea(before, recalled, 0, 0, 719, 247));
  const int mono = testing::kHercules;
  EXPECT_TRUE(showsText(recalled, 415, 315, "C:run2.lid    ", kStyleNormal, -1, mono));
  EXPECT_TRUE(showsText(recalled, 430, 330, savedDate(), kStyleNormal, -1, mono));
  EXPECT_TRUE(showsText(recalled, 550, 330, savedTime(saveTime(runs.log("first"), 0)), kStyleNormal,
                        -1, mono));
  // ... and the whole screen once it is left.
  EXPECT_TRUE(sameArea(before, after, 0, 0, 719, 347));

  // The same samples and header: the two files differ in the time saved, and in the shown
  // range only where the scan's plot had stepped past the window's first sample.
  const std::string a = testing::readFile(runs.c / "RUN2.lid");
  const std::string b = testing::readFile(runs.c / "COPY.lid");
  ASSERT_EQ(a.size(), b.size());
  const size_t n = static_cast<size_t>(word(a, 0) - 1);
  ASSERT_GT(n, 350u);
  ASSERT_EQ(a.size(), 184 + 8 * n);
  EXPECT_EQ(a.substr(0, 72), b.substr(0, 72));
  EXPECT_EQ(a.substr(76, 16), b.substr(76, 16));
  EXPECT_EQ(a.substr(102), b.substr(102));
  EXPECT_EQ(b.substr(92, 10), savedTime(saveTime(runs.log("second"), 0)));
  // The recalled window holds the samples from its start (311 ticks long on this display).
  const int32_t start = static_cast<int32_t>(dword(a, 24));
  ASSERT_GT(start, 0) << "the plot has scrolled";
  const auto ticks = [&](size_t i) {
    return static_cast<int32_t>(dword(a, 184 + 4 * (n + i - 1)));
  };
  size_t firstIn = 1, lastIn = n;
  while (ticks(firstIn) < start) ++firstIn;
  while (ticks(lastIn) > start + 311) --lastIn;
  EXPECT_EQ(word(b, 72), static_cast<int16_t>(firstIn));
  EXPECT_EQ(word(b, 74), static_cast<int16_t>(lastIn));
}

TEST(Px730Files, SingleTracesAreRecalledAsTemp1AndTemp2WithOnlyTheValuesTheMemoryHolds) {
  Runs runs;
  // A hand-built file of 4000 samples: the output (0.001 i) and X1 (-0.5 i), each with a
  // scale of its own.
  LidFields file = testing::twoTraceFile(4000);
  file.yOrigin = {1.5f, -3.0f, -0.02f, -0.02f};
  file.ySpan = {2.5f, 6.0f, 0.04f, 0.04f};
  testing::writeFile(runs.c / "TWO.lid", buildLid(file));

  // A 10 s scan; X1 of the file (Right) into trace 2; then the output into trace 3; then a
  // third recall finds no empty trace.
  const RunResult r = runs.run(
      "single", kPastTheNotice + "key F1\nwait 10\nkey F1\nwait 1\n" + recall("TWO") +
                    "shot choice.png\nkey F1\nwait 0.5\nshot sources.png\nkey Right\n"
                    "wait 0.5\nshot right.png\nkey Enter\nwait 0.5\nshot temp1.png\n" +
                    recall("TWO") + "key F1\nwait 0.5\nkey Enter\nwait 0.5\nshot temp2.png\n" +
                    recall("TWO") + "key F1\nwait 0.5\nshot full.png\nkey Enter\nwait 0.5\n" +
                    saveAs("MIX") + "key Esc\nwait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  const std::vector<testing::LoggedSample> samples = testing::loggedSamples(runs.log("single"));
  const size_t n = samples.size();
  ASSERT_GE(n, 80u);
  ASSERT_LE(n, 100u);

  const std::string mix = testing::readFile(runs.c / "MIX.lid");
  ASSERT_EQ(mix.size(), 184 + 4 * 4 * n);
  EXPECT_EQ(word(mix, 0), static_cast<int16_t>(n + 1));  // nextIndex
  EXPECT_EQ(word(mix, 4), 3);                            // quantity[1]
  EXPECT_EQ(word(mix, 6), 12);                           // Temp1
  EXPECT_EQ(word(mix, 8), 13);                           // Temp2
  EXPECT_EQ(word(mix, 14), 0);                           // shown[2]
  EXPECT_EQ(word(mix, 16), 0);                           // shown[3]
  EXPECT_EQ(real(mix, 40), -3.0f);                       // yOrigin[2] from X1
  EXPECT_EQ(real(mix, 56), 6.0f);                        // ySpan[2]
  EXPECT_EQ(real(mix, 44), 1.5f);                        // yOrigin[3], the output
  EXPECT_EQ(real(mix, 60), 2.5f);                        // ySpan[3]
  for (size_t i = 1; i <= n; ++i) {
    SCOPED_TRACE(::testing::Message() << "sample " << i);
    const float x = static_cast<float>(i);
    ASSERT_EQ(real(mix, 184 + 4 * (i - 1)), std::strtof(samples[i - 1].v1.c_str(), nullptr));
    ASSERT_EQ(real(mix, 184 + 4 * n + 4 * (i - 1)), -0.5f * x);
    ASSERT_EQ(real(mix, 184 + 8 * n + 4 * (i - 1)), 0.001f * x);
    ASSERT_EQ(static_cast<long>(dword(mix, 184 + 12 * n + 4 * (i - 1))), samples[i - 1].ticks);
  }

  // The choice, the file's traces with the first in inverse video, the choice moved.
  const Picture choice = runs.shot("choice.png");
  EXPECT_TRUE(showsText(choice, 370, 315, "<CR> to Recall Entire File"));
  EXPECT_TRUE(showsText(choice, 370, 335, "F1   to Recall Single Array"));
  const Picture sources = runs.shot("sources.png");
  EXPECT_TRUE(showsText(sources, 370, 315, "Select Array to Recall From File:"));
  EXPECT_TRUE(showsText(sources, 380, 340, " V ", kStyleHighlight));
  EXPECT_TRUE(showsText(sources, 480, 340, "X1"));
  EXPECT_TRUE(showsText(runs.shot("right.png"), 480, 340, "X1", kStyleHighlight));
  // The new traces' labels in the status header, in their colours (11 and 14 here).
  EXPECT_TRUE(showsText(runs.shot("temp1.png"), 340, 30, "Temp1", kStyleNormal, 11));
  EXPECT_TRUE(showsText(runs.shot("temp2.png"), 440, 30, "Temp2", kStyleNormal, 14));
  EXPECT_TRUE(showsMessage(runs.shot("full.png"), 14));
}

TEST(Px730Files, ATypedDriveMovesTheDataDriveAndTheCatalogueStepsAndWrapsOverItsFiles) {
  Runs runs;
  const RunResult r = runs.run(
      "drives", kPastTheNotice + "key F1\nwait 3\nkey F1\nwait 1\n" + saveAs("B:RUN1") +
                    "key Esc\nwait 61\n" + saveAs("RUN2") +
                    "key Esc\nwait 0.5\nkey F4\nwait 0.5\nkey F2\nwait 0.5\nshot cat1.png\n"
                    "key Down\nwait 0.5\nshot cat2.png\nkey Up\nwait 0.5\nshot cat3.png\n"
                    "key F1\nwait 0.5\nkey Enter\nwait 1\nshot recalled.png\nkey Esc\n"
                    "wait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  EXPECT_EQ(filesIn(runs.b), (std::set<std::string>{"RUN1.lid", "RUN2.lid"}));
  EXPECT_TRUE(filesIn(runs.c).empty());

  // Each entry shows the DOS date and time of its saving, a minute apart.
  const std::vector<LogEvent> log = runs.log("drives");
  const std::string run1 = "RUN1.lid      12/30/26     " + catalogueTime(saveTime(log, 0));
  const std::string run2 = "RUN2.lid      12/30/26     " + catalogueTime(saveTime(log, 1));
  ASSERT_NE(run1.substr(14), run2.substr(14));
  const Picture cat1 = runs.shot("cat1.png");
  EXPECT_TRUE(showsText(cat1, 390, 315, "  File          Date       Time "));
  EXPECT_TRUE(showsText(cat1, 390, 330, run1));
  EXPECT_TRUE(showsText(cat1, 370, 330, "\x12", kStyleHighlight));
  EXPECT_TRUE(showsText(runs.shot("cat2.png"), 390, 330, run2));
  EXPECT_TRUE(showsText(runs.shot("cat3.png"), 390, 330, run1)) << "wrapped to the first";
  EXPECT_TRUE(showsText(runs.shot("recalled.png"), 415, 315, "B:RUN1.lid    "));
}

TEST(Px730Files, EveryRefusalShowsItsMessageAndLeavesMemoryAndFilesAsTheyWere) {
  Runs runs;
  std::string damaged = buildLid(testing::twoTraceFile(40));
  damaged.pop_back();
  testing::writeFile(runs.c / "BAD.lid", damaged);
  fs::create_directory(runs.c / "FOLDER.lid");
  const std::string leave = "key Enter\nwait 0.5\nkey Esc\nwait 0.5\n";  // the message, the menu

  const RunResult r =
      runs.run("refusals", kPastTheNotice + "key F1\nwait 5\nkey F1\nwait 1\n" + saveAs("BEFORE") +
                               "key Esc\nwait 0.5\n" + recall("BAD") + "key Enter\nwait 0.5\n" +
                               "shot bad.png\n" + leave + recall("NONE") + "key Enter\nwait 0.5\n" +
                               "shot none.png\n" + leave + saveAs("D:X") + "shot notready.png\n" +
                               leave + saveAs("C:FOLDER") + "shot folder.png\n" + leave +
                               saveAs("C:../x") + "shot dotdot.png\n" + leave + saveAs("C:a/b") +
                               "key Esc\nwait 0.5\n" + saveAs("AFTER") + "key Esc\nwait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  EXPECT_TRUE(showsMessage(runs.shot("bad.png"), 1)) << "a damaged file";
  EXPECT_TRUE(showsMessage(runs.shot("none.png"), 2)) << "no such file";
  EXPECT_TRUE(showsMessage(runs.shot("notready.png"), 9)) << "drive D is not ready";
  EXPECT_TRUE(showsMessage(runs.shot("folder.png"), 1)) << "the name of a folder";
  EXPECT_TRUE(showsMessage(runs.shot("dotdot.png"), 1)) << "no name";

  // The memory after all that is the memory before it: the files differ only in the time.
  const std::string before = testing::readFile(runs.c / "BEFORE.lid");
  const std::string after = testing::readFile(runs.c / "AFTER.lid");
  ASSERT_GT(before.size(), 184u);
  EXPECT_EQ(before.size(), after.size());
  EXPECT_EQ(before.substr(0, 92), after.substr(0, 92));
  EXPECT_EQ(before.substr(102), after.substr(102));
  // The files: the damaged one and the folder as they were, "C:a/b" saved as a.lid, nothing
  // outside the drive's folder.
  EXPECT_EQ(filesIn(runs.c),
            (std::set<std::string>{"BAD.lid", "FOLDER.lid", "BEFORE.lid", "AFTER.lid", "a.lid"}));
  EXPECT_EQ(testing::readFile(runs.c / "BAD.lid"), damaged);
  EXPECT_TRUE(fs::is_empty(runs.c / "FOLDER.lid"));
  for (const std::string& name : filesIn(runs.folder.path())) {
    EXPECT_EQ(name.find(".lid"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace px
