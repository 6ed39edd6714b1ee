// Magnitude and phase scans as a user meets them, in scripted runs on the emulated GPIB card
// against the simulated LA320 with its constant signal: at two time constants the samples
// come at the interval the program chose and stored, and a scan stopped with F1 during a
// settling wait stores no sample of half-measured readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/lid_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::RunResult;
using testing::TempFolder;

// The National Instruments card, the lock-in at address 7; the colours.
const std::string kConfig =
    "    2    0   71   39C\r\n49152  696  737    1\r\n    0   15   10   11   14\r\n";

struct PairScan {
  const char* name;
  const char* selectY;   // the keys in Select Y that add the quantity beside the output
  int tc1Ups;            // Up presses on TC1 in Lockin Setup (the instrument starts at 0.1 s)
  double tauSeconds;     // TC1 then (TC2 is off)
  int16_t quantityCode;  // 1 magnitude, 2 phase
};

void PrintTo(const PairScan& c, std::ostream* os) {
  *os << c.name;
}

constexpr double kTicksPerSecond = 18.2065;

// The program's settling wait for a time constant: about ten time constants and a tick.
int settleTicks(double tau) {
  return static_cast<int>(std::floor(180 * tau + 0.5)) + 1;
}

class Px730PairScan : public ::testing::TestWithParam<PairScan> {};

TEST_P(Px730PairScan, SamplesAtTheStoredIntervalAndF1InASettlingWaitStoresNoHalfSample) {
  const PairScan& c = GetParam();
  TempFolder folder("px730_pair_scan");
  folder.write("PX730.CFG", kConfig);
  // F1 comes 20 ticks into the fifth sample: inside its first settling wait, which lasts
  // longer than the instrument reports settling plus the program's own wait. The time of
  // that sample only places the key; what is checked comes from the file and the log.
  const int settle = settleTicks(c.tauSeconds);
  int interval = 2048;
  for (int candidate : {1, 2, 4, 10, 21, 45, 100, 200, 450}) {
    if (candidate >= 4 * settle + 2) {
      interval = candidate;
      break;
    }
  }
  const double stopAfter = (2 + 4 * interval + 20) / kTicksPerSecond;
  std::string script = "wait 3.5\n";
  if (c.tc1Ups > 0) {
    script += "key F6\nwait 0.5\nkey Right x2\nkey Up x" + std::to_string(c.tc1Ups) +
              "\nwait 0.5\nkey Esc\nwait 0.5\n";
  }
  script += std::string("key F3\n") + c.selectY + "key Enter\nwait 0.5\n" +
            // Run; <CR> for the box that says the interval was raised.
            "key F1\nwait 1\nkey Enter\nwait " + std::to_string(stopAfter) + "\nkey F1\nwait 3\n" +
            "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype PAIR\nkey Enter\nwait 1\nkey Esc\n"
            "wait 0.5\n";
  folder.write("run.script", script);
  const RunResult r =
      testing::runProgram("px730", {"--script", "run.script", "--log", "run.log"}, folder.path());
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  // The stop came during the first settling wait of a sample: the instrument's phase is
  // put back at once.
  const std::vector<testing::LogEvent> events = testing::readLogEvents(folder / "run.log");
  bool tcSent = c.tc1Ups == 0;
  std::string afterStop;
  int keysF1 = 0;
  for (const testing::LogEvent& e : events) {
    if (e.text.starts_with("send \"t1,")) tcSent = true;
    if (e.text == "key F1") ++keysF1;
    if (keysF1 == 2 && afterStop.empty() && e.text.starts_with("send ")) afterStop = e.text;
  }
  EXPECT_TRUE(tcSent) << "the time constant was changed";
  EXPECT_EQ(afterStop, "send \"k20\"") << "F1 stopped the scan inside a settling wait";

  const std::string bytes = testing::readFile(folder / "PAIR.lid");
  const testing::LidRead lid = testing::readLid(bytes);
  ASSERT_TRUE(lid.ok);
  const int32_t ticksPerSample = testing::le32(bytes, 20);
  EXPECT_GE(ticksPerSample, 2 * (2 * settle))
      << "the interval covers both settling waits of the pair";
  ASSERT_GE(lid.ticks.size(), 4u);
  std::vector<int32_t> spacing;
  for (size_t i = 1; i < lid.ticks.size(); ++i) spacing.push_back(lid.ticks[i] - lid.ticks[i - 1]);
  std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
  const int32_t median = spacing[spacing.size() / 2];
  EXPECT_NEAR(median, ticksPerSample, 2) << "the samples come at the interval stored";
  // Only whole samples: the signal is constant, and so is every trace.
  bool hasPair = false;
  for (size_t k = 0; k < 3; ++k) {
    if (lid.traces[k].empty()) continue;
    hasPair = hasPair || lid.quantity[k] == c.quantityCode;
    std::vector<float> sorted = lid.traces[k];
    std::sort(sorted.begin(), sorted.end());
    const float typical = sorted[sorted.size() / 2];
    for (size_t i = 0; i < lid.traces[k].size(); ++i) {
      EXPECT_EQ(lid.traces[k][i], typical) << "trace " << k + 1 << ", sample " << i + 1;
    }
  }
  EXPECT_TRUE(hasPair);
}

INSTANTIATE_TEST_SUITE_P(
    TimeConstants, Px730PairScan,
    ::testing::Values(PairScan{"MagnitudeAt100ms", "key Up\n", 0, 0.1, 1},
                      PairScan{"PhaseAt100ms", "key Right\nkey Up\n", 0, 0.1, 2},
                      PairScan{"MagnitudeAt300ms", "key Up\n", 1, 0.3, 1},
                      PairScan{"PhaseAt300ms", "key Right\nkey Up\n", 1, 0.3, 2}),
    [](const ::testing::TestParamInfo<PairScan>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace px
