// A D/A ramp programmed with F8 in a scripted run on the real clock against la320sim on a
// pseudo-terminal: X5 recorded with Select Y, a single linear ramp from 0 V to the voltage the
// picker reached, over 5 s. The logged X5 readings follow the ramp sample by sample, worked out
// from the sample stamps with the linear formula; the ramp ends the scan with a beep at the
// first sample at or past its stop, and the menu shows the scan stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "support/dac_text.h"
#include "support/event_log.h"
#include "support/la320sim_process.h"
#include "support/region.h"
#include "support/run_program.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::TempFolder;
using testing::TestScreen;

constexpr double kTicksPerSecond = 18.2065;

// COM1, drive C, colours as the reference screens have them.
const std::string kCom1Config =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

// Counts of 2.5 mV from a D/A command's value as sent ("2.050", "-.003"): hundredths of a
// volt times four, and the two low bits from the thousandths digit 0, 3, 5 or 8.
int countsOf(const std::string& value) {
  const long thousandths = std::lround(std::fabs(std::atof(value.c_str())) * 1000.0);
  const int digit = static_cast<int>(thousandths % 10);
  const int low = digit == 3 ? 1 : digit == 5 ? 2 : digit == 8 ? 3 : 0;
  const int counts = 4 * static_cast<int>(thousandths / 10) + low;
  return value.starts_with('-') ? -counts : counts;
}

TEST(Px730RampAgainstLa320sim, TheLoggedX5ReadingsFollowALinearRampThatEndsTheScanAtItsStop) {
  TempFolder folder("px730_sim_ramp");
  La320simProcess sim(PX730_BIN_DIR, folder / "lockin");
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
  // Select Y: X5 (the ninth item) into trace 2. F8: X5; the start as it is (0 V); the stop 40
  // quick keys up; 5 s; Single; Linear. Then Run until the ramp has ended the scan.
  const std::string script =
      "wait 3.5\n"
      "key F3\nkey Right x8\nkey Up\nkey Enter\nwait 0.5\n"
      "key F8\nkey Enter\nkey Enter\nkey Up x40\nkey Enter\ntype 5\nkey Enter\n"
      "key Enter\nkey Enter\nwait 0.5\n"
      "key F1\nwait 7\nshot ended.png\n";
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", script);
  const testing::RunResult r = testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + testing::shellQuote(sim.link().string()), 60);
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  // The dialogue's commands (F8 to Run), then the samples, the ramp's commands and the beeps.
  std::vector<std::string> picked;
  std::vector<testing::LoggedSample> samples;
  std::vector<std::string> stepped;
  int beepsAfterRun = 0, upKeys = 0;
  double lastSampleAt = -1, endBeepAt = -1;
  enum { kBefore, kDialogue, kRunning } phase = kBefore;
  for (const auto& e : testing::readLogEvents(folder / "run.log")) {
    const std::string sent = testing::sentCommand(e);
    testing::LoggedSample s;
    if (e.text == "key F8") {
      phase = kDialogue;
    } else if (e.text == "key F1") {
      phase = kRunning;
    } else if (phase == kDialogue && e.text == "key Up") {
      ++upKeys;
    } else if (sent.starts_with("X5,")) {
      (phase == kRunning ? stepped : picked).push_back(sent.substr(3));
    } else if (phase == kRunning && testing::parseSample(e, s)) {
      samples.push_back(s);
      lastSampleAt = e.time;
    } else if (phase == kRunning && e.text == "beep") {
      ++beepsAfterRun;
      endBeepAt = e.time;
    }
  }

  // The output followed each key; the start voltage went out again once the stop was taken.
  ASSERT_EQ(static_cast<int>(picked.size()), upKeys + 1);
  ASSERT_EQ(upKeys, 40);
  EXPECT_EQ(picked.back(), ".000");
  const int stop = countsOf(picked[picked.size() - 2]);
  ASSERT_GE(stop, 40 * 41 / 4) << "the step grew while the keys came quickly";
  const int ticks = static_cast<int>(std::floor(5.0 * kTicksPerSecond + 0.5));

  // Each sample reads X5 before the ramp steps: it shows the value of the sample before (the
  // start voltage for the first). The scan ends with the first sample at or past the stop.
  ASSERT_FALSE(samples.empty());
  int expectedOutput = 0;
  std::vector<std::string> expectedSteps;
  size_t end = samples.size();
  for (size_t i = 0; i < samples.size(); ++i) {
    const testing::LoggedSample& s = samples[i];
    SCOPED_TRACE(::testing::Message() << "sample " << s.index << " at tick " << s.ticks);
    EXPECT_EQ(s.index, static_cast<int>(i) + 1);
    EXPECT_NEAR(std::atof(s.v2.c_str()), testing::dacVolts(expectedOutput), 1e-6) << s.v2;
    const int v = static_cast<int>(s.ticks * stop / ticks);
    if (v >= stop) {
      end = i;
      break;
    }
    expectedOutput = v;
    expectedSteps.push_back(testing::dacSent(1, v).substr(3));
  }
  ASSERT_LT(end, samples.size()) << "the ramp never reached its stop";
  EXPECT_EQ(end + 1, samples.size()) << "no sample after the ramp's end";
  EXPECT_GE(samples.back().ticks, ticks);
  EXPECT_EQ(beepsAfterRun, 2) << "Run, then the ramp's end";
  EXPECT_NEAR(endBeepAt, lastSampleAt, 0.3) << "the beep comes with the last sample";
  // A new count at every sample of this ramp, and not the stop voltage itself.
  EXPECT_EQ(stepped, expectedSteps);

  // The menu as a stopped scan shows it: "Stop" highlighted.
  TestScreen menu;
  DrawMainScreen(menu.p);
  DrawMenu(menu.p);
  EXPECT_TRUE(
      testing::sameRegion(testing::pictureOf(folder / "ended.png"), menu, 361, 251, 718, 346));
}

}  // namespace
}  // namespace px
