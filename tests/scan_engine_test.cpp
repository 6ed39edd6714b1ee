// The scan engine against a fake instrument on a virtual clock: when samples are taken and
// how they are stamped, misses while either side is busy (nested ticks included), what is
// measured for each quantity and the magnitude/phase pair with its settling waits, the
// status poll, the interval and window checks at Run, the full memory and Reset Scan.
#include "acquisition/scan_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "acquisition/scan_control.h"
#include "acquisition/time_base.h"
#include "app/main_menu.h"
#include "core/hooks.h"
#include "core/scan_flags.h"
#include "display/axes.h"
#include "display/status_area.h"
#include "display/time_window.h"
#include "link/lockin_link.h"
#include "support/event_log.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::TestScreen;

// An instrument that answers by command: "q" with the in-phase or, after "k19", the
// quadrature value; "y3" from a queue of settling answers ("0" when it is empty); anything
// else from a table ("0" when not listed). A reply can take ticks, during which the handler
// yields as it does waiting on a real line.
class FakeInstrument : public testing::FakeTransport {
 public:
  explicit FakeInstrument(Program& p) : FakeTransport(p) {
    answer = [this](const std::string& command) {
      if (command == "q") {
        char text[32];
        std::snprintf(text, sizeof text, "%.6E", quadratureOn ? quadrature : inPhase);
        return std::string(text);
      }
      if (command == "y3") {
        if (settling.empty()) return std::string("0");
        std::string r = settling.front();
        settling.pop_front();
        return r;
      }
      const auto it = answers.find(command);
      return it == answers.end() ? std::string("0") : it->second;
    };
    onSend = [this](const std::string& command) {
      if (command == "k19") quadratureOn = true;
      if (command == "k20") quadratureOn = false;
      if (onCommand) onCommand(command);
    };
  }
  std::deque<std::string> settling;
  float inPhase = 0, quadrature = 0;
  bool quadratureOn = false;
  std::function<void(const std::string&)> onCommand;

  // The commands sent while sample i was taken, in order; without the status poll's
  // (which run inside settling waits) when measurementsOnly is set.
  std::vector<std::string> sampleCommands(const Program& p, int i,
                                          bool measurementsOnly = false) const {
    static const std::set<std::string> polls = {"f",  "p", "t1", "t2", "g",  "b", "l1",
                                                "l2", "d", "e",  "a",  "y2", "y4"};
    std::vector<std::string> out;
    for (const Sent& s : sent) {
      if (s.nextIndex != i || s.elapsed < p.store.sampleTicks[i]) continue;
      if (measurementsOnly && polls.count(s.command)) continue;
      out.push_back(s.command);
    }
    return out;
  }
};

// A PC with the main screen up, the fake instrument on the line and the scan engine's tick
// handler installed. The handler is wrapped so that a test can act on given ticks (before
// the engine sees them); a wait that outlives its test gets <CR> pushed, and fails.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : folder_("scan_engine"), p(s.p) {
    std::string error;
    EXPECT_TRUE(s.platform.openLog((folder_ / "run.log").string(), error)) << error;
    line_ = std::make_unique<FakeInstrument>(p);
    instrument = line_.get();
    p.link.transportSelector = selector::kCom1;
    p.hooks.idleStep = scanIdleStep;
    DrawMainScreen(p);
    DrawMenu(p);
    // As start-up leaves the scan.
    sampleSoon(p);
    p.store.windowEnd = p.store.windowLength = windowTicks(p, p.store.windowIndex);
    p.platform.ticks().install([this] { tick(); });
  }

  // Acts on the n-th tick from now.
  void after(int n, std::function<void()> action) {
    actions_[ticks_ + n].push_back(std::move(action));
  }
  // The main loop for n ticks: the idle step, then at most one key.
  void runTicks(int n) {
    const int end = ticks_ + n;
    giveUpAt_ = end + 4000;
    while (ticks_ < end) {
      runIdleStep(p);
      DispatchKey(p);
    }
  }
  // Time passing with the foreground doing nothing (no idle step, no keys read).
  void idleTicks(int n) {
    const int end = ticks_ + n;
    while (ticks_ < end) p.platform.idle();
  }
  void record(std::initializer_list<int> codes) {
    TraceStore& t = p.store;
    t.quantityTrace.fill(0);
    t.recordedCount = 0;
    p.scan.quadratureScan = 0;
    size_t k = 1;
    for (int q : codes) {
      t.quantity[k] = static_cast<int16_t>(q);
      if (q < kEmpty) {
        t.quantityTrace[static_cast<size_t>(q)] = static_cast<int16_t>(k);
        ++t.recordedCount;
      }
      if (q <= kPhase) p.scan.quadratureScan = 1;
      ++k;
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
  // The log's events of one kind ("sample", "beep"), without their time stamps.
  std::vector<std::string> logEvents(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : testing::readLogEvents(folder_ / "run.log")) {
      if (e.text.rfind(kind, 0) == 0) out.push_back(e.text);
    }
    return out;
  }
  int beeps() const { return static_cast<int>(logEvents("beep").size()); }
  int ticks() const { return ticks_; }

  // The pixels of a drawing-space rectangle.
  static std::vector<uint8_t> region(const TestScreen& screen, int left, int top, int right,
                                     int bottom) {
    const TestScreen::Span r = screen.device(left, top, right, bottom);
    std::vector<uint8_t> out;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) out.push_back(screen.fb().at(x, y));
    return out;
  }
  static std::vector<uint8_t> messagePanel(const TestScreen& screen) {
    return region(screen, 200, 100, 519, 200);
  }
  // The message panel as ShowMessage shows message n.
  static std::vector<uint8_t> referenceMessage(int n) {
    TestScreen ref;
    std::vector<uint8_t> panel;
    ref.when(3, [&] { panel = messagePanel(ref); });
    ref.pressAt(4, "Enter");
    ShowMessage(ref.p, n);
    return panel;
  }

  testing::TempFolder folder_;
  TestScreen s;
  Program& p;
  std::unique_ptr<FakeInstrument> line_;
  FakeInstrument* instrument = nullptr;
  std::function<void()> everyTick;  // runs before the engine on every tick, nested ones too

 private:
  void tick() {
    ++ticks_;
    auto it = actions_.find(ticks_);
    if (it != actions_.end()) {
      for (auto& a : it->second) a();
    }
    if (everyTick) everyTick();
    if (ticks_ > giveUpAt_) {
      if (!gaveUp_) ADD_FAILURE() << "a wait never ended";
      gaveUp_ = true;
      s.press("Enter");
    }
    onTick(p);
  }

  int ticks_ = 0;
  int giveUpAt_ = 4000;
  bool gaveUp_ = false;
  std::map<int, std::vector<std::function<void()>>> actions_;
};

// --- when samples are taken -----------------------------------------------------------------

class SampleTiming : public ScanTest, public ::testing::WithParamInterface<int> {};

TEST_P(SampleTiming, FirstSampleOnTheSecondTickThenOneEveryInterval) {
  const int rate = GetParam();
  const int32_t n = rateTicks(rate);
  record({kOutput, kEmpty, kEmpty});
  setRate(rate);
  p.store.windowIndex = static_cast<int16_t>(rate);
  runStop(p);
  const int started = ticks();
  runTicks(2 + 4 * n);

  std::vector<int32_t> expected;
  for (int i = 0; i < 5; ++i) expected.push_back(2 + i * n);
  EXPECT_EQ(stamps(), expected);
  EXPECT_EQ(p.store.elapsedTicks, ticks() - started) << "the scan clock counts every tick";
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleTiming, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(ScanTest, StopAndRunAgainContinuesTheClockWithoutTheStoppedTime) {
  record({kOutput, kEmpty, kEmpty});
  setRate(2);
  runStop(p);
  runTicks(9);
  runStop(p);
  EXPECT_EQ(p.store.scanStopped, 1);
  EXPECT_EQ(p.scan.samplingEnabled, 0);
  const int32_t stoppedAt = p.store.elapsedTicks;
  runTicks(25);
  EXPECT_EQ(p.store.elapsedTicks, stoppedAt);
  runStop(p);
  runTicks(9);

  const std::vector<int32_t> t = stamps();
  ASSERT_GE(t.size(), 7u);
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], 2 + 2 * static_cast<int32_t>(i)) << i;
}

TEST_F(ScanTest, ASampleDueWhileTheForegroundIsBusyIsMissedAndTheIntervalGoesOn) {
  record({kOutput, kEmpty, kEmpty});
  setRate(3);  // 4 ticks
  // The foreground holds the link on the tick that makes the clock 10.
  everyTick = [this] { p.scan.foregroundBusy = p.store.elapsedTicks == 9 ? 1 : 0; };
  runStop(p);
  runTicks(20);
  everyTick = nullptr;

  const std::vector<int32_t> t = stamps();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 4), (std::vector<int32_t>{2, 6, 14, 18}));
  for (const auto& sent : instrument->sent) {
    EXPECT_NE(sent.elapsed, 10) << "nothing is sent on the missed tick: " << sent.command;
  }
  EXPECT_EQ(p.scan.sampleMissed, 0) << "the next sample clears the miss";
}

TEST_F(ScanTest, TicksWhileTheHandlerWaitsForAReplyAreCountedAndTheMissedSampleComesSoon) {
  record({kOutput, kEmpty, kEmpty});
  setRate(2);
  instrument->replyTicks["q"] = 3;  // each reading takes three ticks
  runStop(p);
  const int started = ticks();
  runTicks(20);

  // Sample at 2; the reading runs over ticks 3-5 and 4 is missed; two ticks after the
  // reading the next sample comes, at 7, and so on.
  const std::vector<int32_t> t = stamps();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 4), (std::vector<int32_t>{2, 7, 12, 17}));
  EXPECT_EQ(p.store.elapsedTicks, ticks() - started);
}

// --- what is measured -------------------------------------------------------------------------

struct MeasureCase {
  std::vector<int> codes;
  std::vector<std::string> commands;  // of one sample
  std::string logged;                 // the sample's log line, after "sample 1 2"
};

class Measuring : public ScanTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(Measuring, TraceThreeFirstOneCommandEachAndALogLinePerSample) {
  const MeasureCase& c = GetParam();
  TraceStore& t = p.store;
  for (size_t k = 1; k <= 3; ++k) t.quantity[k] = static_cast<int16_t>(c.codes[k - 1]);
  t.recordedCount = 2;
  instrument->inPhase = 1.5e-3f;
  instrument->answers = {{"f", "1.25E3"}, {"x3", "2.25"}, {"x6", "-0.5"}};
  setRate(2);
  runStop(p);
  runTicks(5);

  ASSERT_GE(t.nextIndex, 3);
  EXPECT_EQ(instrument->sampleCommands(p, 1), c.commands);
  const std::vector<std::string> logged = logEvents("sample");
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[0], "sample 1 2" + c.logged);
  EXPECT_EQ(logged[1], "sample 2 4" + c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Quantities, Measuring,
    ::testing::Values(
        MeasureCase{{kOutput, kFrequency, kPortX1 + 2}, {"x3", "f", "q"}, " 0.0015 1250 2.25"},
        MeasureCase{{kPortX6, kEmpty, kOutput}, {"q", "x6"}, " -0.5 - 0.0015"},
        // A derived trace is not measured and keeps its column.
        MeasureCase{{kTemp1, kOutput, kEmpty}, {"q"}, " 0 0.0015 -"}));

TEST_F(ScanTest, MagnitudeAndPhaseComeFromOnePairOfReadingsPerSample) {
  record({kMagnitude, kPhase, kEmpty});
  p.lockin.tc1 = 3;  // 10 ms: a settling wait of 3 ticks
  p.lockin.tc2 = 1;
  p.lockin.phase = 10;
  setRate(5);  // 21 ticks: long enough for the pair
  p.store.windowIndex = 5;
  instrument->inPhase = 3e-3f;
  instrument->quadrature = 4e-3f;
  instrument->settling = {"1", "1", "0"};
  int32_t firstSampleDoneAt = -1;
  everyTick = [&] {
    if (firstSampleDoneAt < 0 && p.store.nextIndex == 2) firstSampleDoneAt = p.store.elapsedTicks;
  };
  runStop(p);
  runTicks(40);
  everyTick = nullptr;

  ASSERT_GE(p.store.nextIndex, 3);
  EXPECT_EQ(p.scan.settleTicks, 3);
  EXPECT_EQ(instrument->sampleCommands(p, 1, true),
            (std::vector<std::string>{"q", "k19", "y3", "y3", "y3", "q", "k20", "y3"}));
  for (int i = 1; i < p.store.nextIndex; ++i) {
    EXPECT_NEAR(p.store.trace[1][i], 5e-3, 1e-8) << i;
    EXPECT_NEAR(p.store.trace[2][i], 53.1301 + 10, 1e-3) << i;
  }
  int pairs = 0;
  for (const auto& sent : instrument->sent) pairs += sent.command == "k19";
  EXPECT_EQ(pairs, p.store.nextIndex - 1) << "one pair per sample";

  // Each switch is followed by the settling wait: from the last "y3" to the quadrature
  // reading, and from the last "y3" to the end of the sample.
  const auto& sent = instrument->sent;
  std::vector<int32_t> lastY3;
  int32_t quadratureReadAt = -1;
  for (size_t j = 1; j < sent.size() && sent[j].nextIndex == 1; ++j) {
    if (sent[j - 1].command == "y3" && sent[j].command != "y3")
      lastY3.push_back(sent[j - 1].elapsed);
    if (sent[j].command == "q") quadratureReadAt = sent[j].elapsed;
  }
  ASSERT_EQ(lastY3.size(), 2u);
  EXPECT_EQ(quadratureReadAt - lastY3[0], 3);
  EXPECT_EQ(firstSampleDoneAt - lastY3[1], 3);
}

struct SettlingKeys {
  const char* name;
  const char* after;              // the switch whose settling wait the keys come in
  std::vector<const char*> keys;  // typed during that wait
  bool aborts;
  std::vector<std::string> commands;  // of the first sample's measurement
};

void PrintTo(const SettlingKeys& c, std::ostream* os) {
  *os << c.name;
}

class SettlingWait : public ScanTest, public ::testing::WithParamInterface<SettlingKeys> {};

TEST_P(SettlingWait, F1StopsTheScanAndStoresNothingOfTheHalfMeasuredSampleOtherKeysAreLost) {
  const SettlingKeys& c = GetParam();
  // The output (trace 3) is measured before the pair (trace 1).
  record({kMagnitude, kEmpty, kOutput});
  p.lockin.tc1 = 5;  // 100 ms: 19 ticks
  p.lockin.tc2 = 1;
  setRate(7);  // 100 ticks: long enough for the pair
  p.store.windowIndex = 7;
  instrument->inPhase = 3e-3f;
  instrument->quadrature = 4e-3f;
  bool typed = false;
  instrument->onCommand = [&](const std::string& command) {
    if (command != c.after || typed) return;
    typed = true;
    for (const char* k : c.keys) s.press(k);
  };
  runStop(p);
  // The foreground's drawing state while the handler runs: the handler must leave it so.
  GraphicsKit& kit = p.platform.kit();
  kit.SetPenColor(12);
  kit.SetTextMode(kTextXor);
  kit.SetDrawMode(kDrawXor);
  const GraphicsKit::State before = kit.saveState();
  while (p.store.nextIndex < 2 && p.store.scanStopped == 0 && ticks() < 400) p.platform.idle();
  const GraphicsKit::State after = kit.saveState();
  SetTextStyle(p, kStyleNormal);
  PenToForeground(p);

  EXPECT_TRUE(p.platform.keyBuffer().empty());
  EXPECT_EQ(after.pen, before.pen);
  EXPECT_EQ(after.textMode, before.textMode);
  EXPECT_EQ(after.drawMode, before.drawMode);
  EXPECT_EQ(instrument->sampleCommands(p, 1, true), c.commands);
  if (c.aborts) {
    EXPECT_EQ(p.store.scanStopped, 1);
    EXPECT_EQ(p.scan.samplingEnabled, 0);
    EXPECT_EQ(p.store.nextIndex, 1) << "no sample of half-measured readings, for any trace";
    EXPECT_TRUE(logEvents("sample").empty());
    EXPECT_EQ(beeps(), 2) << "Run, then the abort";
    // "Stop" is highlighted, drawn as the foreground draws it.
    TestScreen ref;
    DrawRunStop(ref.p, true);
    EXPECT_EQ(region(s, 384, 258, 464, 270), region(ref, 384, 258, 464, 270));

    // Run again: the index is taken by a whole measurement.
    instrument->onCommand = nullptr;
    runStop(p);
    while (p.store.nextIndex < 2 && ticks() < 800) p.platform.idle();
  } else {
    EXPECT_EQ(p.store.scanStopped, 0);
    // The wait goes on polling.
    EXPECT_NE(instrument->sampleCommands(p, 1)[4], "q") << "a poll step inside the first wait";
  }
  ASSERT_EQ(p.store.nextIndex, 2);
  EXPECT_NEAR(p.store.trace[1][1], 5e-3, 1e-8) << "the magnitude of both readings";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettlingWait,
    ::testing::Values(
        SettlingKeys{"other keys",
                     "k19",
                     {"a", "Left", "Enter"},
                     false,
                     {"q", "q", "k19", "y3", "q", "k20", "y3"}},
        // Half-way: the instrument's phase is put back.
        SettlingKeys{"F1 after k19", "k19", {"F1"}, true, {"q", "q", "k19", "y3", "k20"}},
        SettlingKeys{"F1 after a key", "k19", {"x", "F1"}, true, {"q", "q", "k19", "y3", "k20"}},
        SettlingKeys{
            "F1 after k20", "k20", {"F1"}, true, {"q", "q", "k19", "y3", "q", "k20", "y3"}}));

// --- the status poll --------------------------------------------------------------------------

TEST_F(ScanTest, PollSendsTheThirteenQueriesInTurnAndStoresWhatChanged) {
  instrument->answers = {{"f", "1.2345E3"}, {"p", "-12.5"}, {"t1", "7"}, {"t2", "2"}, {"g", "15"},
                         {"b", "1"},        {"l1", "0"},    {"l2", "1"}, {"d", "2"},  {"e", "1"},
                         {"a", "1"},        {"y2", "1"},    {"y4", "1"}};
  idleTicks(26);  // no scan runs

  EXPECT_EQ(instrument->commands(), (std::vector<std::string>{"f", "y4", "y2", "a", "e", "d", "l2",
                                                              "l1", "b", "g", "t2", "t1", "p"}));
  const LockinState& l = p.lockin;
  EXPECT_EQ(std::string(l.frequencyText.begin(), l.frequencyText.end()), "1.2345E3  ");
  EXPECT_EQ(std::string(l.phaseText.begin(), l.phaseText.end()), "-12.5     ");
  EXPECT_EQ(std::string(l.tc1Text.begin(), l.tc1Text.end()), "7 ");
  EXPECT_EQ(std::string(l.sensitivityText.begin(), l.sensitivityText.end()), "15");
  EXPECT_EQ(l.tc2, 3);
  EXPECT_EQ(l.bandpass, 1);
  EXPECT_EQ(l.lineFilter, 0);
  EXPECT_EQ(l.lineFilter2, 1);
  EXPECT_EQ(l.dynamicReserve, 3);
  EXPECT_EQ(l.expand, 2);
  EXPECT_EQ(l.rel, 2);
  EXPECT_EQ(l.unlocked, 1);
  EXPECT_EQ(l.overload, 1);
  // Line filter was already out: no flag for it.
  std::array<int16_t, kLockinFieldCount> flagged{};
  flagged.fill(1);
  flagged[kFieldLineFilter] = 0;
  EXPECT_EQ(l.changed, flagged);

  // The same answers again change nothing; two changes at the instrument flag two fields.
  p.lockin.changed.fill(0);
  instrument->answers["g"] = "16";
  instrument->answers["l1"] = "1";
  instrument->answers["f"] = "1.2345E3X";  // beyond the compared characters
  idleTicks(26);
  flagged.fill(0);
  flagged[kFieldSensitivity] = 1;
  flagged[kFieldLineFilter] = 1;
  EXPECT_EQ(l.changed, flagged);
  EXPECT_EQ(l.lineFilter, 1);

  // Nothing is polled while the foreground holds the link.
  const size_t sent = instrument->sent.size();
  p.scan.foregroundBusy = 1;
  idleTicks(10);
  p.scan.foregroundBusy = 0;
  EXPECT_EQ(instrument->sent.size(), sent);
}

TEST_F(ScanTest, DuringAScanThePollComesEveryTwoTicksPerRecordedQuantity) {
  record({kPortX1, kPortX1 + 1, kPortX1 + 2});
  setRate(1);
  runStop(p);
  const size_t before = instrument->sent.size();
  runTicks(60);
  int polls = 0;
  for (size_t j = before; j < instrument->sent.size(); ++j)
    polls += instrument->sent[j].command[0] != 'x';
  EXPECT_EQ(polls, 10);
  runStop(p);
  EXPECT_EQ(p.scan.pollDivider, 2);
}

// --- the checks at Run ----------------------------------------------------------------------

struct IntervalCase {
  int tc1, tc2;
  int settleTicks;
};

// The rate a pair scan needs: an interval that covers the whole pair, two settling waits
// each as long as the instrument's settling report (at most settleTicks) and the program's
// wait of settleTicks, and a tick for each half's exchanges; the first of the table's
// intervals that long, else the last.
int pairRateIndex(int settleTicks) {
  constexpr int kIntervals[11] = {0, 1, 2, 4, 10, 21, 45, 100, 200, 450, 2048};
  const int needed = 2 * (settleTicks + settleTicks) + 2;
  for (int i = 1; i <= 9; ++i) {
    if (kIntervals[i] >= needed) return i;
  }
  return 10;
}

class IntervalCheck : public ScanTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalCheck, RunRaisesTheRateToCoverTheSettlingWaitAndTheWindowFollows) {
  const IntervalCase& c = GetParam();
  const int rateIndex = pairRateIndex(c.settleTicks);  // after Run, from rate 2
  record({kMagnitude, kEmpty, kEmpty});
  p.lockin.tc1 = static_cast<int16_t>(c.tc1);
  p.lockin.tc2 = static_cast<int16_t>(c.tc2);
  setRate(2);
  const bool raised = rateIndex != 2;
  // Something under the box, to be seen again after it.
  DrawText(p, 210, 150, 20, "under the box here  ");
  const std::vector<uint8_t> under = messagePanel(s);
  std::vector<uint8_t> box;
  int16_t samplesDuringBox = -1;
  if (raised) {
    after(6, [&] {
      box = messagePanel(s);
      samplesDuringBox = p.store.nextIndex;
      s.press("Enter");
    });
  }
  runStop(p);

  EXPECT_EQ(p.scan.settleTicks, c.settleTicks);
  EXPECT_EQ(p.store.rateIndex, rateIndex);
  EXPECT_EQ(p.store.ticksPerSample, rateTicks(rateIndex));
  EXPECT_EQ(p.scan.samplingEnabled, 0xFF);
  EXPECT_EQ(p.store.scanStopped, 0);
  if (raised) {
    EXPECT_EQ(p.store.windowIndex, rateIndex);
    EXPECT_EQ(p.store.windowLength, windowTicks(p, rateIndex));
    EXPECT_EQ(samplesDuringBox, 1) << "no sample while the box is up";
    // The four lines, centred, on the panel; afterwards the screen under it is back.
    TestScreen ref;
    DrawPanel(ref.p);
    SetPanelStyle(ref.p);
    const char* lines[] = {"X-Axis Rescaled for Current", "Time Constant",
                           "F2-F9 Disabled During Scan", "<CR> to Resume"};
    const int rows[] = {125, 140, 160, 180};
    for (int n = 0; n < 4; ++n) {
      const int count = static_cast<int>(std::string(lines[n]).size());
      DrawText(ref.p, 360 - 9 * count / 2, rows[n], count, lines[n]);
    }
    EXPECT_EQ(box, messagePanel(ref));
    EXPECT_EQ(messagePanel(s), under);
  } else {
    EXPECT_EQ(p.store.windowIndex, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(TimeConstants, IntervalCheck,
                         ::testing::Values(IntervalCase{1, 1, 1},         // 1 ms
                                           IntervalCase{3, 1, 3},         // 10 ms
                                           IntervalCase{5, 1, 19},        // 100 ms
                                           IntervalCase{7, 1, 181},       // 1 s
                                           IntervalCase{5, 3, 199},       // 0.1 s + 1 s
                                           IntervalCase{11, 3, 18181}));  // 100 s + 1 s

TEST_F(ScanTest, RunWithARateTooSlowForTheWindowRescalesItWithMessageSix) {
  struct Case {
    int rateIndex, windowIndex, windowAfter;
    bool message;
  };
  for (const Case& c : {Case{3, 2, 2, false}, Case{6, 2, 6, true}, Case{10, 8, 10, true}}) {
    SCOPED_TRACE(::testing::Message() << "rate " << c.rateIndex << ", window " << c.windowIndex);
    record({kOutput, kEmpty, kEmpty});
    setRate(c.rateIndex);
    p.store.windowIndex = static_cast<int16_t>(c.windowIndex);
    const int beepsBefore = beeps();
    std::vector<uint8_t> shown;
    if (c.message) {
      after(6, [this, &shown] {
        shown = messagePanel(s);
        s.press("Enter");
      });
    }
    runStop(p);
    EXPECT_EQ(p.store.windowIndex, c.windowAfter);
    EXPECT_EQ(p.store.windowLength, windowTicks(p, c.windowAfter));
    EXPECT_EQ(p.store.scanStopped, 0);
    EXPECT_EQ(p.scan.samplingEnabled, 0xFF);
    EXPECT_EQ(beeps() - beepsBefore, c.message ? 2 : 1);
    if (c.message) {
      EXPECT_EQ(shown, referenceMessage(6));
    }
    runStop(p);
  }
}

// --- full memory and Reset Scan ---------------------------------------------------------------

TEST_F(ScanTest, TheMemoryFillsAtTheFourThousandthSampleAndResetScanStartsAgainFromZero) {
  record({kOutput, kEmpty, kEmpty});
  setRate(1);
  runStop(p);
  runTicks(3990);
  // The handler stops sampling by itself; the idle step then stops the scan.
  idleTicks(20);
  TraceStore& t = p.store;
  EXPECT_EQ(t.nextIndex, 4001);
  EXPECT_EQ(t.memoryFull, 1);
  EXPECT_EQ(t.sampleTicks[4000], 4001);
  EXPECT_EQ(t.elapsedTicks, 4001) << "the clock stops with the 4000th sample";
  EXPECT_EQ(p.scan.samplingEnabled, 0);
  EXPECT_EQ(t.scanStopped, 0);
  runTicks(1);
  EXPECT_EQ(t.scanStopped, 1);
  EXPECT_EQ(p.scan.samplingEnabled, 0);
  EXPECT_EQ(s.cellBackground(215, 13), kHighlightColor) << "\"  Full  \" highlighted";
  EXPECT_EQ(beeps(), 2) << "Run, then the full memory";
  const std::vector<std::string> logged = logEvents("sample");
  ASSERT_EQ(logged.size(), 4000u);
  EXPECT_EQ(logged.back().rfind("sample 4000 4001 ", 0), 0u) << logged.back();

  // Run is refused with message 7 and the scan stays stopped.
  std::vector<uint8_t> shown;
  s.press("F1");
  after(8, [&] {
    shown = messagePanel(s);
    s.press("Enter");
  });
  runTicks(12);
  EXPECT_EQ(shown, referenceMessage(7));
  EXPECT_EQ(t.scanStopped, 1);
  EXPECT_EQ(t.nextIndex, 4001);

  // F9 clears the memory; the next Run stamps its first sample 2 again.
  s.press("F9");
  runTicks(3);
  EXPECT_EQ(t.nextIndex, 1);
  EXPECT_EQ(t.memoryFull, 0);
  EXPECT_EQ(t.freshClock, 1);
  EXPECT_EQ(t.elapsedTicks, 0);
  EXPECT_EQ(t.sampleTicks[4000], 0);
  EXPECT_EQ(s.cellBackground(215, 13), p.screen.colorTable[1]) << "\"Not Full\" in normal text";
  runStop(p);
  runTicks(4);
  ASSERT_GE(t.nextIndex, 2);
  EXPECT_EQ(t.sampleTicks[1], 2);
}

TEST_F(ScanTest, ResetScanEmptiesDerivedTracesAndTheirAxesButKeepsTheRecordedOnes) {
  TraceStore& t = p.store;
  record({kOutput, kTemp1, kPortX1});
  t.shown = {0, 1, 1, 0, 0};
  t.slotTrace = {0, 1, 2};
  t.shownCount = 2;
  drawYAxis(p, 2, 0, 10, 2);
  for (int i = 1; i <= 10; ++i) {
    t.sampleTicks[i] = 2 * i;
    t.trace[2][i] = 1;
  }
  t.nextIndex = 11;
  t.freshClock = 0;
  t.elapsedTicks = 20;
  const int background = p.screen.colorTable[1];
  const TestScreen::Span slot2 = s.device(673, 0, 719, 220);
  ASSERT_LT(s.count(slot2, background), TestScreen::size(slot2)) << "the axis was drawn";

  resetScan(p);

  EXPECT_EQ(t.quantity[1], kOutput);
  EXPECT_EQ(t.quantity[2], kEmpty);
  EXPECT_EQ(t.quantity[3], kPortX1);
  EXPECT_EQ(t.shown[1], 1);
  EXPECT_EQ(t.shown[2], 0);
  EXPECT_EQ(t.slotTrace[1], 1);
  EXPECT_EQ(t.slotTrace[2], 4);
  EXPECT_EQ(t.shownCount, 1);
  EXPECT_EQ(s.count(slot2, background), TestScreen::size(slot2)) << "its axis is gone";
  EXPECT_EQ(t.trace[2][5], 0);
  EXPECT_EQ(t.sampleTicks[5], 0);
  EXPECT_EQ(t.windowStart, 0);
  EXPECT_EQ(t.windowEnd, windowTicks(p, t.windowIndex));
  EXPECT_EQ(p.scan.foregroundBusy, 0);
}

}  // namespace
}  // namespace px
