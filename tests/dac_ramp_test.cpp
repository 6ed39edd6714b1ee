// The D/A ramps as a running scan steps them, against a fake instrument on a virtual clock:
// the commands each sample sends, worked out from the sample stamps with the ramp formulas
// (linear: start + (now - t0) * delta / ticks, truncated toward zero; logarithmic:
// INT(start * exp(rate * (now - t0)))); where a single ramp ends the scan, how a repeated ramp
// starts each pass, what stopping the scan does to a ramp, Reset Scan, F1 at the start voltage,
// and ramp blocks no dialogue would store.
#include "dac/dac_ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/scan_control.h"
#include "acquisition/scan_engine.h"
#include "acquisition/time_base.h"
#include "app/main_menu.h"
#include "core/hooks.h"
#include "core/scan_flags.h"
#include "display/time_window.h"
#include "support/dac_text.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::dacSent;
using testing::TestScreen;

constexpr double kTicksPerSecond = 18.2065;

int ticksFor(double seconds) {
  return static_cast<int>(std::floor(seconds * kTicksPerSecond + 0.5));
}

// A ramp as Program D/A stores it.
struct Ramp {
  int channel = 1;
  int start = 0, stop = 0;
  double seconds = 10;
  bool log = false, repeat = false;

  int ticks() const { return ticksFor(seconds); }
  float rate() const {
    return std::log(static_cast<float>(stop) / static_cast<float>(start)) /
           static_cast<float>(ticks());
  }
};

void store(Program& p, const Ramp& r, int32_t clock = 0) {
  RampBlock& b = p.store.rampBlock;
  const size_t c = static_cast<size_t>(r.channel);
  b.rampActive[c] = 1;
  b.rampOff[c] = 0;
  b.rampStart[c] = b.rampLast[c] = static_cast<int16_t>(r.start);
  b.rampStop[c] = static_cast<int16_t>(r.stop);
  b.rampDelta[c] = static_cast<int16_t>(r.stop - r.start);
  b.rampRepeat[c] = r.repeat;
  b.rampLog[c] = r.log;
  b.rampT0[c] = static_cast<int16_t>(clock & 0xFFFF);
  b.rampTicks[c] = static_cast<int16_t>(r.ticks());
  b.rampRate[c] = r.log ? r.rate() : 0.0f;
}

// What the ramp step should send over the samples stamped so, one command at most per
// sample: (stamp, command).
struct Expected {
  std::vector<std::pair<int32_t, std::string>> sends;
  int32_t endStamp = -1;  // the sample at which a single ramp ended
  int passes = 1;
  int16_t t0 = 0;
};

Expected expectedSends(const Ramp& r, int16_t t0, const std::vector<int32_t>& stamps) {
  Expected e;
  e.t0 = t0;
  int last = r.start;
  const int delta = r.stop - r.start;
  for (int32_t t : stamps) {
    const auto now = static_cast<int16_t>(t & 0xFFFF);
    const int dt = static_cast<int16_t>(now - e.t0);
    int v = r.log ? static_cast<int>(static_cast<float>(r.start) *
                                     std::exp(r.rate() * static_cast<float>(dt)))
                  : r.start + dt * delta / r.ticks();
    const int beyond = delta < 0 ? r.stop - v : v - r.stop;
    if (beyond >= 0) {
      if (!r.repeat) {
        e.endStamp = t;
        break;
      }
      e.t0 = now;
      v = r.start;
      ++e.passes;
    }
    if (v != last) e.sends.push_back({t, dacSent(r.channel, v)});
    last = v;
  }
  return e;
}

// The main screen, the fake instrument on the line and the scan engine's tick handler; a test
// can act on given ticks.
class RampScan : public ::testing::Test {
 protected:
  RampScan() {
    p.link.transportSelector = selector::kCom1;
    p.hooks.idleStep = scanIdleStep;
    DrawMainScreen(p);
    DrawMenu(p);
    sampleSoon(p);
    p.store.windowEnd = p.store.windowLength = windowTicks(p, p.store.windowIndex);
    p.platform.ticks().install([this] { tick(); });
  }

  void after(int n, std::function<void()> action) { actions_[ticks_ + n].push_back(action); }
  void pressAfter(int n, const char* name) {
    after(n, [this, name] { s.press(name); });
  }
  // The main loop for n ticks.
  void runTicks(int n) {
    const int end = ticks_ + n;
    while (ticks_ < end) {
      runIdleStep(p);
      DispatchKey(p);
    }
  }
  // The main loop until the scan stops (at most limit ticks).
  void runUntilStopped(int limit = 2000) {
    const int end = ticks_ + limit;
    while (p.store.scanStopped == 0 && ticks_ < end) {
      runIdleStep(p);
      DispatchKey(p);
    }
  }
  void setRate(int i) {
    p.store.rateIndex = static_cast<int16_t>(i);
    p.store.ticksPerSample = rateTicks(i);
  }
  std::vector<int32_t> stamps() const {
    std::vector<int32_t> out;
    for (int i = 1; i < p.store.nextIndex; ++i) out.push_back(p.store.sampleTicks[i]);
    return out;
  }
  // The D/A commands of one output sent so far: (scan clock, command).
  std::vector<std::pair<int32_t, std::string>> dacSends(int channel) const {
    const std::string head = channel == 1 ? "X5," : "X6,";
    std::vector<std::pair<int32_t, std::string>> out;
    for (const auto& sent : line.sent)
      if (sent.command.rfind(head, 0) == 0) out.push_back({sent.elapsed, sent.command});
    return out;
  }
  std::vector<testing::FakeTransport::Sent> allDacSends() const {
    std::vector<testing::FakeTransport::Sent> out;
    for (const auto& sent : line.sent)
      if (sent.command.rfind("X", 0) == 0) out.push_back(sent);
    return out;
  }

  TestScreen s;
  Program& p = s.p;
  testing::FakeTransport line{s.p};

 private:
  void tick() {
    ++ticks_;
    auto it = actions_.find(ticks_);
    if (it != actions_.end()) {
      for (auto& a : it->second) a();
    }
    onTick(p);
  }
  int ticks_ = 0;
  std::map<int, std::vector<std::function<void()>>> actions_;
};

// --- the command --------------------------------------------------------------------------

TEST(DacCommand, EachOutputHasItsTemplateFilledWithTheValue) {
  struct Case {
    int channel;
    int16_t v;
    std::string text;
  } cases[] = {{1, 495, "X5,  1.238$"}, {2, -4095, "X6,-10.238$"}, {2, 0, "X6,   .000$"}};
  for (const Case& c : cases) {
    const DacCommand command = dacCommand(c.channel, c.v);
    EXPECT_EQ(std::string(command.data(), command.size()), c.text);
  }
}

// --- single ramps ---------------------------------------------------------------------------

struct PassCase {
  const char* name;
  Ramp ramp;
  int rateIndex;
  int32_t clockAtRun = 0;  // the scan clock when the ramp is stored and the scan runs
};

class SingleRamp : public RampScan, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SingleRamp, SendsEachNewCountOnceAtItsSampleAndEndsTheScanAtOrPastItsStop) {
  const PassCase& c = GetParam();
  const Ramp& r = c.ramp;
  setRate(c.rateIndex);
  if (c.clockAtRun != 0) {
    p.store.freshClock = 0;
    setScanClock(p, c.clockAtRun);
  }
  store(p, r, c.clockAtRun);
  runStop(p);
  const int beepsAtRun = s.beeps();
  runUntilStopped();

  const Expected e = expectedSends(r, static_cast<int16_t>(c.clockAtRun & 0xFFFF), stamps());
  ASSERT_GE(e.endStamp, 0) << "the ramp did not end within the run";
  EXPECT_EQ(dacSends(r.channel), e.sends);
  EXPECT_EQ(dacSends(3 - r.channel).size(), 0u) << "the other output is left alone";
  // The scan ended with the sample at or past the stop, which was stored; nothing came after.
  EXPECT_EQ(p.store.sampleTicks[p.store.nextIndex - 1], e.endStamp);
  EXPECT_EQ(p.store.scanStopped, 1);
  EXPECT_EQ(p.scan.samplingEnabled, 0);
  EXPECT_EQ(p.store.rampBlock.rampActive[static_cast<size_t>(r.channel)], 0);
  EXPECT_EQ(s.beeps(), beepsAtRun + 1) << "a beep at the ramp's end";
  for (const auto& sent : allDacSends()) {
    EXPECT_NE(sent.command, dacSent(r.channel, r.stop)) << "the stop voltage is not sent";
    EXPECT_EQ(sent.busy, 0) << "sent by the tick handler";
  }
  runTicks(10);
  EXPECT_EQ(p.store.sampleTicks[p.store.nextIndex - 1], e.endStamp) << "the scan stays stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, SingleRamp,
    ::testing::Values(
        PassCase{"ZeroToTenVoltsOverTenSecondsEveryTick", {1, 0, 4000, 10.0}, 1},
        PassCase{"ZeroToTenVoltsOverTenSecondsAtTenHertz", {1, 0, 4000, 10.0}, 2},
        // 40 counts over 182 ticks: most samples find the same count and send nothing.
        PassCase{"SlowRampSendsOnlyWhenTheCountChanges", {2, 0, 40, 10.0}, 1},
        PassCase{"FallingRampEndsPastItsStop", {2, 2000, -2000, 3.0}, 3},
        PassCase{"AcrossTheScanClocksLowWordWrap", {1, -1000, 1000, 4.0}, 1, 65500},
        PassCase{"LogarithmicRampFollowsStartTimesExpOfRateTimesT", {1, 100, 4000, 5.0, true}, 1},
        PassCase{"FallingLogarithmicRamp", {2, 4000, 40, 5.0, true}, 2}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// --- repeated ramps ---------------------------------------------------------------------------

class RepeatedRamp : public RampScan, public ::testing::WithParamInterface<bool> {};

TEST_P(RepeatedRamp, JumpsBackToItsStartAtTheSampleThatReachesItsStopAndBeginsANewPass) {
  const Ramp r{1, 400, 1200, 1.1, GetParam(), true};
  setRate(1);
  store(p, r);
  runStop(p);
  runTicks(75);

  const Expected e = expectedSends(r, 0, stamps());
  EXPECT_GE(e.passes, 3);
  EXPECT_EQ(dacSends(1), e.sends);
  EXPECT_EQ(p.store.scanStopped, 0) << "a repeated ramp never ends the scan";
  EXPECT_EQ(p.store.rampBlock.rampT0[1], e.t0) << "the last pass began at its jump";
  EXPECT_EQ(p.store.rampBlock.rampActive[1], 1);
}

INSTANTIATE_TEST_SUITE_P(LinearAndLog, RepeatedRamp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Logarithmic" : "Linear";
                         });

// --- stopping, running, resetting -------------------------------------------------------------

TEST_F(RampScan, StoppingTheScanFreezesTheRampAndRunContinuesItOnTheSameClock) {
  const Ramp r{1, 0, 4000, 10.0};
  setRate(1);
  store(p, r);
  runStop(p);
  runTicks(30);
  runStop(p);
  const size_t samplesWhenStopped = stamps().size();
  const size_t sentWhenStopped = dacSends(1).size();
  const int16_t lastWhenStopped = p.store.rampBlock.rampLast[1];
  runTicks(40);
  EXPECT_EQ(dacSends(1).size(), sentWhenStopped) << "nothing while stopped";
  // Nor a step that finds the scan stopped (a sample inside an aborted settling wait).
  EXPECT_FALSE(rampStep(p));
  EXPECT_EQ(dacSends(1).size(), sentWhenStopped);
  EXPECT_EQ(p.store.rampBlock.rampLast[1], lastWhenStopped);

  runStop(p);
  runTicks(30);
  // The clock skipped the stopped time, and the ramp goes on from where it stood.
  const std::vector<int32_t> t = stamps();
  ASSERT_GT(t.size(), samplesWhenStopped + 10);
  EXPECT_LE(t[samplesWhenStopped] - t[samplesWhenStopped - 1], 2);
  const Expected e = expectedSends(r, 0, t);
  EXPECT_EQ(e.endStamp, -1);
  EXPECT_EQ(dacSends(1), e.sends);
}

TEST_F(RampScan, ResetScanSendsEachProgrammedRampBackToItsStartAndLeavesTheOthersAlone) {
  // A fresh program: neither output was ever programmed.
  resetScan(p);
  EXPECT_TRUE(allDacSends().empty());
  EXPECT_EQ(p.store.rampBlock.rampActive[1], 0);
  EXPECT_EQ(p.store.rampBlock.rampActive[2], 0);

  // X5 ended its single ramp; X6 was turned off.
  RampBlock& b = p.store.rampBlock;
  store(p, Ramp{1, 800, 2000, 10.0});
  b.rampActive[1] = 0;
  b.rampLast[1] = 1990;
  b.rampT0[1] = 123;
  store(p, Ramp{2, -400, 400, 5.0});
  b.rampActive[2] = 0;
  b.rampOff[2] = 1;
  b.rampLast[2] = 17;
  resetScan(p);

  const auto sent = allDacSends();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, dacSent(1, 800));
  EXPECT_EQ(sent[0].busy, 1) << "sent inside the foreground's bracket";
  EXPECT_EQ(b.rampActive[1], 1);
  EXPECT_EQ(b.rampLast[1], 800);
  EXPECT_EQ(b.rampT0[1], 0);
  EXPECT_EQ(b.rampActive[2], 0);
  EXPECT_EQ(b.rampLast[2], 17);

  // The next Run starts the ramp over from the reset clock.
  setRate(1);
  runStop(p);
  runTicks(6);
  ASSERT_GE(dacSends(1).size(), 2u);
  EXPECT_EQ(dacSends(1)[1], (std::pair<int32_t, std::string>{2, dacSent(1, 800 + 2 * 1200 / 182)}));
}

TEST_F(RampScan, F1AtTheStartVoltageTurnsTheRampOffAndResetScanThenLeavesThatOutputAlone) {
  setRate(1);
  store(p, Ramp{1, 0, 4000, 10.0});
  store(p, Ramp{2, 400, 1200, 10.0});
  runStop(p);
  // Program D/A opens while the scan runs: X5, then F1 at its start voltage.
  pressAfter(10, "F8");
  pressAfter(14, "Enter");
  pressAfter(18, "F1");
  runTicks(24);
  EXPECT_EQ(p.store.scanStopped, 0) << "the scan ran on through the dialogue";
  EXPECT_EQ(p.store.rampBlock.rampActive[1], 0);
  EXPECT_EQ(p.store.rampBlock.rampOff[1], 1);
  const size_t x5 = dacSends(1).size(), x6 = dacSends(2).size();
  ASSERT_GT(x5, 5u) << "X5 ramped until F1";
  runTicks(20);
  EXPECT_EQ(dacSends(1).size(), x5) << "X5 stands still";
  EXPECT_GT(dacSends(2).size(), x6) << "X6 ramps on";

  s.press("F9");
  runTicks(4);
  EXPECT_EQ(dacSends(1).size(), x5) << "Reset Scan leaves X5 alone";
  EXPECT_EQ(dacSends(2).back().second, dacSent(2, 400)) << "and returns X6 to its start";
  EXPECT_EQ(p.store.rampBlock.rampActive[1], 0);
  EXPECT_EQ(p.store.rampBlock.rampActive[2], 1);
}

// --- ramp blocks no dialogue stores (a damaged data file) ----------------------------------------

struct OddCase {
  const char* name;
  bool log;
  int16_t ticks;
  float rate;
  int start, stop;
  std::vector<std::string> sends;  // what the ramp sends in its first ten samples
  bool ends;
};

class OddRampBlock : public RampScan, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddRampBlock, NeverDividesByZeroNorOverflowsAValue) {
  const OddCase& c = GetParam();
  RampBlock& b = p.store.rampBlock;
  b.rampActive[1] = 1;
  b.rampStart[1] = b.rampLast[1] = static_cast<int16_t>(c.start);
  b.rampStop[1] = static_cast<int16_t>(c.stop);
  b.rampDelta[1] = static_cast<int16_t>(c.stop - c.start);
  b.rampLog[1] = c.log;
  b.rampTicks[1] = c.ticks;
  b.rampRate[1] = c.rate;
  setRate(1);
  runStop(p);
  runTicks(11);
  std::vector<std::string> sent;
  for (const auto& [clock, command] : dacSends(1)) sent.push_back(command);
  EXPECT_EQ(sent, c.sends);
  EXPECT_EQ(p.store.scanStopped, c.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, OddRampBlock,
    ::testing::Values(
        OddCase{"LinearWithoutRampTimeSendsNothing", false, 0, 0.0f, 0, 4000, {}, false},
        OddCase{"HugeRateIsHeldAtTheOutputsLimit", true, 100, 1e30f, 100, 4095, {}, true},
        OddCase{"HugeFallingRateGoesToZero", true, 100, -1e30f, 100, 4000, {"X5,.000"}, false},
        OddCase{"RateNotANumberSendsNothing",
                true,
                100,
                std::numeric_limits<float>::quiet_NaN(),
                100,
                4000,
                {},
                false}),
    [](const ::testing::TestParamInfo<OddCase>& info) { return info.param.name; });

}  // namespace
}  // namespace px
