// Scanning as a user meets it, in scripted runs against the demonstration instrument: the
// samples in the log (every tick stamp present, each value the instrument's answer for its
// tick), the live plot in the screenshot, and the memory filling at the fastest rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

constexpr uint32_t kLightGreen = 0x55FF55;  // colour 10: trace 1 in this configuration
constexpr uint32_t kMagenta = 0xFF55FF;     // colour 13: the highlight

// The title, then the demonstration notice, which any key ends.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

RunResult runScript(const TempFolder& folder, const std::string& script) {
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", script);
  return testing::runProgram("px730", {"--script", "run.script", "--log", "run.log"},
                             folder.path());
}

using Event = testing::LogEvent;
using Sample = testing::LoggedSample;
using testing::parseSample;

std::vector<Event> events(const TempFolder& folder) {
  return testing::readLogEvents(folder / "run.log");
}

Picture picture(const TempFolder& folder, const std::string& name) {
  return testing::pictureOf(folder / name);
}

// The demonstration instrument's output at scan time n, as it comes back through its reply:
// 4e-6 sin(0.16 n) with three significant digits, read back as a single float.
std::string demoOutput(long n) {
  const float v = 4.0e-6f * std::sin(0.16f * static_cast<float>(n));
  char reply[32];
  std::snprintf(reply, sizeof reply, "%.2e", static_cast<double>(v));
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.7g", static_cast<double>(std::strtof(reply, nullptr)));
  return shown;
}

// Device column and row of a drawing-space position on the 640 x 350 default adaptor.
int devX(int x) {
  return x * 640 / 720;
}
int devY(int y) {
  return y * 350 / 348;
}

TEST(Px730Scan, DemonstrationRunTakesEverySampleOnItsTickAndPlotsTheSine) {
  TempFolder folder("px730_scan");
  const RunResult r =
      runScript(folder, kPastTheNotice + "key F1\nwait 30\nshot run.png\nkey F1\nwait 2\n");
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<Sample> samples;
  double stoppedAt = -1;
  for (const Event& e : events(folder)) {
    Sample s;
    if (parseSample(e, s)) {
      EXPECT_LT(stoppedAt, 0) << "a sample after Stop: " << e.text;
      samples.push_back(s);
    }
    if (e.text == "key F1" && !samples.empty()) stoppedAt = e.time;
  }
  // 30 s at 10 Hz (an interval of 2 ticks of 18.2065 Hz).
  ASSERT_GE(samples.size(), 270u);
  ASSERT_LE(samples.size(), 275u);
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(::testing::Message() << "sample " << i + 1);
    EXPECT_EQ(s.index, static_cast<int>(i) + 1);
    EXPECT_EQ(s.ticks, 2 + 2 * static_cast<long>(i));
    EXPECT_EQ(s.v1, demoOutput(s.ticks));
    EXPECT_EQ(s.v2, "-");
    EXPECT_EQ(s.v3, "-");
  }

  // The sine in trace 1's colour over the whole width of the window (it has scrolled on past
  // the right edge; on this layout the window's 277 ticks span 554 device columns from the
  // axis origin), and over many rows.
  const Picture shot = picture(folder, "run.png");
  int left = 10000, right = -1;
  std::set<int> rows;
  for (int y = devY(46); y <= devY(214); ++y) {
    for (int x = devX(48); x <= devX(671); ++x) {
      if (shot.at(x, y) != kLightGreen) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      rows.insert(y);
    }
  }
  EXPECT_LT(left, devX(48) + 16);
  EXPECT_GT(right, devX(43 + 554 - 40));
  EXPECT_GE(rows.size(), 60u);
}

TEST(Px730Scan, AtTheFastestRateTheMemoryFillsAtTheFourThousandthSample) {
  TempFolder folder("px730_full");
  // Scale X: the window as it is, then the rate one up (20 Hz).
  const RunResult r = runScript(folder, kPastTheNotice +
                                            "key F5\nkey Enter\nkey Up\nkey Enter\nwait 1\n"
                                            "key F1\nwait 225\nshot full.png\n"
                                            "key F1\nwait 1\nkey Enter\nwait 1\n"
                                            "key F9\nwait 1\nkey F1\nwait 1\n");
  ASSERT_EQ(r.status, 0) << r.output;

  const std::vector<Event> log = events(folder);
  std::vector<Sample> first;  // before Reset Scan
  std::vector<Sample> again;  // after it
  bool reset = false;
  size_t fullAt = 0;
  for (size_t j = 0; j < log.size(); ++j) {
    Sample s;
    if (log[j].text == "key F9") reset = true;
    if (!parseSample(log[j], s)) continue;
    (reset ? again : first).push_back(s);
    if (!reset) fullAt = j;
  }
  ASSERT_EQ(first.size(), 4000u);
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].ticks, 2 + static_cast<long>(i)) << "sample " << i + 1;
  }
  // The full memory is noticed at once, with its beep; Run is then refused with the message
  // (another beep) and no sample follows until Reset Scan.
  size_t beep = fullAt + 1;
  while (beep < log.size() && log[beep].text != "beep") ++beep;
  ASSERT_LT(beep, log.size());
  EXPECT_NEAR(log[beep].time, log[fullAt].time, 0.06);
  size_t refused = beep + 1;
  while (refused < log.size() && log[refused].text != "key F1") ++refused;
  ASSERT_LT(refused + 1, log.size());
  EXPECT_EQ(log[refused + 1].text, "beep");

  const Picture full = picture(folder, "full.png");
  EXPECT_EQ(full.at(devX(216), devY(3)), kMagenta) << "\"  Full  \" highlighted";

  // After Reset Scan the clock starts again from 0.
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0].index, 1);
  EXPECT_EQ(again[0].ticks, 2);
  EXPECT_EQ(again[1].ticks, 3);
}

}  // namespace
}  // namespace px
