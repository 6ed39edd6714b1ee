// X-Y format as a user meets it, in scripted runs of px730 against the demonstration
// instrument: a recalled memory plotted against one of its arrays and left again is stored
// byte for byte as it was stored before; a run that ends while such a plot is up leaves a
// rescue file in time order; and the plot's points stand where the region's values put them,
// on the default adaptor and on the 720 x 348 one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/lid_builder.h"
#include "support/lid_reader.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::LidFields;
using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

// The title, then the demonstration notice, which any key ends.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

std::string recall(const std::string& name) {
  return "key F4\nwait 0.5\nkey F1\nwait 0.3\ntype " + name + "\nkey Enter\nwait 1\nkey Esc\n" +
         "wait 0.5\n";
}
std::string saveAs(const std::string& name) {
  return "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype " + name + "\nkey Enter\nwait 1\nkey Esc\n" +
         "wait 0.5\n";
}
// X-Y format over the whole window: the left edge at Home, the right one at PgUp, then the
// X quantity `rights` steps right of time, the Y quantity as offered, the options as they
// stand.
std::string xyOverTheWindow(int rights) {
  std::string s =
      "key F2\nwait 0.5\nkey Home\nkey Enter\nwait 0.3\nkey PgUp\nkey Enter\nwait 0.3\n";
  if (rights > 0) s += "key Right x" + std::to_string(rights) + "\n";
  return s + "key Enter\nwait 0.3\nkey Enter\nwait 0.3\nkey Enter x4\nwait 2\n";
}

RunResult run(const TempFolder& folder, const std::string& script,
              const std::string& adaptor = "") {
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", script);
  std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
  if (!adaptor.empty()) args.insert(args.begin(), adaptor);
  return testing::runProgram("px730", args, folder.path());
}

// A file of n samples 2 ticks apart: the output, X1 and X2, each of its own shape.
LidFields threeTraceFile(int n, bool third = true) {
  LidFields f = testing::twoTraceFile(n);
  f.recordedCount = third ? 3 : 2;
  f.quantity = {3, 5, static_cast<int16_t>(third ? 6 : 11), 11};
  f.quantityTrace = {0, 0, 1, 0, 2, static_cast<int16_t>(third ? 3 : 0), 0, 0, 0, 0, 0};
  f.shown = {1, 1, 0, 0};
  f.slotTrace = {1, 2};
  f.shownCount = 2;
  f.yOrigin = {-0.02f, -4, -0.02f, -0.02f};
  f.ySpan = {0.04f, 8, 0.04f, 0.04f};
  f.traces[2].clear();
  for (int i = 1; i <= n; ++i) {
    const float x = static_cast<float>(i);
    f.traces[0][static_cast<size_t>(i - 1)] = 0.015f * std::sin(0.1f * x);
    f.traces[1][static_cast<size_t>(i - 1)] = 3.0f * std::cos(0.07f * x) + 0.01f * x;
    if (third) f.traces[2].push_back(0.5f + 0.03f * x);
  }
  return f;
}

TEST(Px730Xy, APlotAgainstAnArrayLeavesTheMemoryAsItWasStoredBefore) {
  TempFolder folder("px730_xy");
  folder.write("XYDATA.LID", testing::buildLid(threeTraceFile(300)));
  const RunResult r =
      run(folder, kPastTheNotice + recall("XYDATA") + saveAs("BEFORE") + xyOverTheWindow(2) +
                      "shot plot.png\nkey Esc\nwait 1\n" + "key Esc\nwait 1\n" + saveAs("AFTER"));
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  // The plot was up: the X-Y display's frame runs along row 300 (device row 302).
  const Picture shot = testing::pictureOf(folder / "plot.png");
  for (int x : {100, 300, 600}) EXPECT_EQ(shot.at(x * 640 / 720, 300 * 350 / 348), 0xFFFFFFu) << x;

  // The two files differ in the time of the save only (bytes 92..101): the columns in time
  // order with the very same time stamps, the window and every other header field as before.
  const std::string before = folder.read("BEFORE.lid"), after = folder.read("AFTER.lid");
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(before.size(), 184u + 4 * 4 * 300u);
  EXPECT_EQ(after.substr(0, 92), before.substr(0, 92));
  EXPECT_EQ(after.substr(102), before.substr(102));
  // And they hold what was recalled.
  const testing::LidRead stored = testing::readLid(after);
  const LidFields original = threeTraceFile(300);
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(stored.ticks, original.ticks);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(stored.traces[k], original.traces[k]) << k;
}

std::string shown(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  return text;
}

TEST(Px730Xy, ARunEndedWhileAPlotAgainstAnArrayIsUpRescuesTheMemoryInTimeOrder) {
  TempFolder folder("px730_xy_rescue");
  // A scan of the output, then its values plotted against themselves; the script ends with
  // the plot up (as a closed window ends the run).
  const RunResult r =
      run(folder, kPastTheNotice + "key F1\nwait 10\nkey F1\nwait 1\n" + xyOverTheWindow(1));
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  const std::vector<testing::LoggedSample> logged =
      testing::loggedSamples(testing::readLogEvents(folder / "run.log"));
  ASSERT_GE(logged.size(), 80u);
  const testing::LidRead rescued = testing::readLid(folder.read("RESCUE01.lid"));
  ASSERT_TRUE(rescued.ok) << r.output;
  ASSERT_EQ(rescued.ticks.size(), logged.size());
  for (size_t i = 0; i < logged.size(); ++i) {
    EXPECT_EQ(rescued.ticks[i], logged[i].ticks) << "sample " << i + 1;
    EXPECT_EQ(shown(rescued.traces[0][i]), logged[i].v1) << "sample " << i + 1;
  }
}

TEST(Px730Xy, TheRegionsPointsStandWhereTheirValuesPutThemOnBothAdaptors) {
  struct Case {
    const char* adaptor;
    int width, height;
    uint32_t colour;  // trace 1's
  } cases[] = {{"", 640, 350, 0x55FF55}, {"/H", 720, 348, 0xFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adaptor);
    TempFolder folder("px730_xy_points");
    // 60 points: a region of at most 100, drawn as 2 x 2 blocks. No third trace, so the Y
    // quantity offered after X1 is the output.
    const LidFields f = threeTraceFile(60, false);
    folder.write("POINTS.LID", testing::buildLid(f));
    const RunResult r = run(folder,
                            kPastTheNotice + recall("POINTS") + xyOverTheWindow(2) +
                                "shot points.png\nkey Esc\nwait 1\nkey Esc\nwait 1\n",
                            c.adaptor);
    ASSERT_EQ(r.status, 0) << r.output;
    const Picture shot = testing::pictureOf(folder / "points.png");
    ASSERT_EQ(shot.width, c.width);
    // X: the extremes of X1 over the region; Y: the output's own scale, -0.02 .. 0.02.
    float low = f.traces[1][0], high = low;
    for (float v : f.traces[1]) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    auto fraction = [](float v, float lo, float span) {
      const float t = (v - lo) / span;
      return t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    };
    for (size_t i = 0; i < 60; ++i) {
      const int col = 48 + static_cast<int>(623.0f * fraction(f.traces[1][i], low, high - low));
      const int row = 299 - static_cast<int>(280.0f * fraction(f.traces[0][i], -0.02f, 0.04f));
      for (int dx : {0, 1})
        for (int dy : {0, 1})
          EXPECT_EQ(shot.at((col + dx) * c.width / 720, (row + dy) * c.height / 348), c.colour)
              << "point " << i + 1 << " +" << dx << "," << dy;
    }
  }
}

}  // namespace
}  // namespace px
