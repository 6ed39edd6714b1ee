// The simulated experiments behind la320sim, measured end to end as a user would: scripted
// runs of px730 on the real clock against la320sim --sample on a pseudo-terminal. A decay
// scanned and stored, then fitted on the X-Y display with time as X, gives its time constant
// back within 2 %; a resonance swept with a D/A ramp on X5 peaks at its centre within one
// sample, and its phase turns through 90 degrees there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/fits.h"
#include "formats/lid_file.h"
#include "support/la320sim_process.h"
#include "support/run_program.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::TempFolder;

constexpr double kTicksPerSecond = 18.2065;

// COM1, drive C, the usual colours.
const std::string kCom1Config =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

const std::string kStore =
    "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype RUN\nkey Enter\nwait 1\n"
    "key Esc\nwait 0.5\n";

// Runs px730 against the sim with the script and reads back the data file it stored.
std::unique_ptr<LidContents> scanAgainst(const TempFolder& folder, const La320simProcess& sim,
                                         const std::string& script, int timeoutSeconds) {
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", script + kStore);
  const testing::RunResult r = testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + testing::shellQuote(sim.link().string()), timeoutSeconds);
  EXPECT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  auto contents = std::make_unique<LidContents>();
  std::vector<std::string> faults;
  if (!decodeLid(folder.read("RUN.lid"), *contents, faults)) {
    ADD_FAILURE() << "RUN.lid: " << (faults.empty() ? "not there" : faults[0]);
    return nullptr;
  }
  return contents;
}

int traceOf(const TraceStore& t, int quantity) {
  for (int k = 1; k <= 3; ++k) {
    if (t.quantity[static_cast<size_t>(k)] == quantity) return k;
  }
  return 0;
}

TEST(La320simSample, ADecayFittedOnTheXyDisplayGivesItsTimeConstantBack) {
  constexpr double kTau = 1.5;
  TempFolder folder("sample_decay");
  La320simProcess sim(PX730_BIN_DIR, folder / "lockin",
                      {"--sample", "decay:1.5", "--phase", "0", "--amplitude", "5e-3"});
  ASSERT_TRUE(sim.ready());
  // Run for 5 s (the output alone, at the start-up interval), then stop and store.
  const auto contents = scanAgainst(folder, sim, "wait 3.5\nkey F1\nwait 5\nkey F1\nwait 1\n", 60);
  ASSERT_TRUE(contents);
  const TraceStore& stored = contents->store;
  ASSERT_EQ(traceOf(stored, kOutput), 1);
  const int n = stored.pointCount();
  ASSERT_GE(n, 20) << "samples of the decay";

  // The stored scan on the X-Y display: X time, Y the output, every point the region; the
  // exponential fit over the decay, past the output filter's first half second.
  testing::TestScreen screen;
  Program& p = screen.p;
  p.store = stored;
  p.screen.displayFormat = 2;
  p.scan.firstOperand = 0;
  p.scan.currentTrace = 1;
  p.analysis.first = 1;
  p.analysis.last = static_cast<int16_t>(n);
  const float start = static_cast<float>(stored.sampleTicks[1] / kTicksPerSecond);
  const float end = static_cast<float>(stored.sampleTicks[n] / kTicksPerSecond);
  const FitResult fit = fitRegion(p, true, start + 0.5f, end);
  ASSERT_TRUE(fit.solved);
  ASSERT_LT(fit.a, 0);
  EXPECT_NEAR(-1.0 / fit.a, kTau, 0.02 * kTau) << "TAU fitted over " << n << " samples";
}

TEST(La320simSample, AResonanceSweptByARampOnX5PeaksAtItsCentreWithinOneSample) {
  constexpr double kCentreV = 0.5;
  TempFolder folder("sample_resonance");
  La320simProcess sim(PX730_BIN_DIR, folder / "lockin",
                      {"--sample", "resonance:X5:0.5:0.4", "--amplitude", "5e-3"});
  ASSERT_TRUE(sim.ready());
  // Select Y: |V| and phase on, the output off, X5 on. F8: X5 from 0 V (as it is) to the
  // voltage 40 quick keys reach (above 1 V), over 40 s, Single, Linear. Run (and <CR> for
  // the box that says the interval was raised: each sample measures two pairs) until the
  // ramp ends the scan.
  const std::string script =
      "wait 3.5\n"
      "key F3\nkey Up\nkey Right\nkey Up\nkey Right\nkey Up\nkey Right x6\nkey Up\nkey Enter\n"
      "wait 0.5\n"
      "key F8\nkey Enter\nkey Enter\nkey Up x40\nkey Enter\ntype 40\nkey Enter\n"
      "key Enter\nkey Enter\nwait 0.5\n"
      "key F1\nwait 1\nkey Enter\nwait 46\n";
  const auto contents = scanAgainst(folder, sim, script, 120);
  ASSERT_TRUE(contents);
  const TraceStore& t = contents->store;
  const int magnitude = traceOf(t, kMagnitude), phase = traceOf(t, kPhase),
            x5 = traceOf(t, kPortX1 + 4);
  ASSERT_TRUE(magnitude && phase && x5) << "|V|, phase and X5 recorded";
  const int n = t.pointCount();
  ASSERT_GE(n, 8) << "samples across the sweep";
  const auto value = [&t](int k, int i) { return static_cast<double>(t.trace[k][i]); };
  ASSERT_GT(value(x5, n), 2 * kCentreV) << "the sweep crossed the centre";

  // The sample of the largest |V|, and the widest step of X5 between two samples.
  int peak = 1;
  double step = 0;
  for (int i = 1; i <= n; ++i) {
    if (value(magnitude, i) > value(magnitude, peak)) peak = i;
    if (i > 1) step = std::max(step, value(x5, i) - value(x5, i - 1));
  }
  EXPECT_LE(std::fabs(value(x5, peak) - kCentreV), step)
      << "peak at X5 = " << value(x5, peak) << ", step " << step;
  EXPECT_NEAR(value(magnitude, peak), 5e-3, 5e-3 * 0.3);
  // The phase: near 0 at the start, near 180 at the end, through 90 next to the peak.
  EXPECT_LT(value(phase, 1), 45);
  EXPECT_GT(value(phase, n), 135);
  int through = 1;
  while (through < n && value(phase, through) < 90) ++through;
  EXPECT_LE(std::abs(through - peak), 1) << "phase 90 at sample " << through;
}

}  // namespace
}  // namespace px
