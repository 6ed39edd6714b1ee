// Program D/A driven by keys typed on given ticks while it waits, on a headless screen with a
// fake instrument: the voltage picker's keys and their acceleration (the output following at
// once), the screens compared pixel by pixel with the same texts and gauge drawn at their
// places on a reference screen, messages 5, 4 and 11 and what follows them, <Esc> or F1 at
// each step, and the ramp a completed dialogue stores with the choices it remembers.
#include "dac/program_da.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "platform/kit/font.h"
#include "support/dac_text.h"
#include "support/fake_transport.h"
#include "support/region.h"
#include "support/screen_fixture.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::dacField;
using testing::dacSent;
using testing::TestScreen;

// The rate by which typed seconds become stored ramp ticks. The default readout in drawRampTime
// divides by 18.2048 instead, and the two must stay apart: 27310 ticks are 1500.0 s at this rate
// but read as 1500.2 s there.
constexpr double kTicksPerSecond = 18.2065;

// Adding 0.5 before the floor rounds to the nearest tick: 12.5 s is 227.58 ticks and gives 228, 10
// s is 182.07 and gives 182.
int ticksFor(double seconds) {
  return static_cast<int>(std::floor(seconds * kTicksPerSecond + 0.5));
}

// Keys typed one after the other, each some ticks after the one before.
class Schedule {
 public:
  // The first key falls on tick 2 unless told otherwise. Everything is handed to the screen before
  // programDA is called, because that call returns only when the dialogue is over.
  explicit Schedule(TestScreen& s, int first = 2) : s_(s), tick_(first) {}
  // The gap is the pause after this key, not before it. Two ticks count as quick typing for the
  // voltage picker; a gap of 12 is long enough to put its step back to 1.
  Schedule& key(const std::string& name, int gap = 2) {
    s_.pressAt(tick_, name.c_str());
    tick_ += gap;
    return *this;
  }
  Schedule& keys(const std::vector<std::string>& names) {
    for (const auto& n : names) key(n);
    return *this;
  }
  // One key per character, so "12.5" takes four keys and moves the schedule on by eight ticks.
  Schedule& type(const std::string& text) {
    for (char c : text) key(std::string(1, c));
    return *this;
  }
  // An action on the next tick (a look at the screen), two ticks before the next key.
  Schedule& then(std::function<void()> action) {
    // The screen keeps the action and runs it while the dialogue waits, so whatever a lambda
    // captures by reference must live until programDA has returned. The Schedule itself may be a
    // temporary.
    s_.when(tick_, std::move(action));
    tick_ += 2;
    return *this;
  }
  int tick() const { return tick_; }

 private:
  TestScreen& s_;
  // The tick of the next key or action, already past the gap of the last one.
  int tick_;
};

struct Dialogue {
  explicit Dialogue(CivilTime start = testing::kMorning) : s(start) {
    p.link.transportSelector = selector::kCom1;
  }
  // The D/A commands sent, as they went over the line.
  std::vector<std::string> dacCommands() const {
    std::vector<std::string> out;
    // rfind with position 0 matches at the start of the command only, so an "X" further along does
    // not make it a D/A command.
    for (const auto& sent : line.sent)
      if (sent.command.rfind("X", 0) == 0) out.push_back(sent.command);
    return out;
  }

  // The order of these members matters: p refers into s and the transport is built on the same
  // program, so s must be constructed first and destroyed last.
  TestScreen s;
  Program& p = s.p;
  testing::FakeTransport line{s.p};
};

// --- reference screens -----------------------------------------------------------------------

constexpr int kBoxLeft = 360, kBoxTop = 250, kBoxRight = 719, kBoxBottom = 347;

::testing::AssertionResult sameMenuBox(const TestScreen& a, const TestScreen& ref) {
  return testing::sameRegion(a, ref, a.device(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom));
}

// The menu box without the cells of the number field (where the entry's cursor blinks).
::testing::AssertionResult sameMenuBoxButTheField(const TestScreen& a, const TestScreen& ref) {
  // Text at y = 310 stands on its baseline, so the 14-row cell starts one baseline height above
  // it. The three spans leave out just these rows from x = 380 on, where the typed digits begin;
  // the arrow at 370 is still compared.
  const int top = 310 - fontBaseline(14), bottom = top + 13;
  for (const TestScreen::Span& span :
       {a.device(kBoxLeft, kBoxTop, kBoxRight, top - 1), a.device(kBoxLeft, top, 379, bottom),
        a.device(kBoxLeft, bottom + 1, kBoxRight, kBoxBottom)}) {
    auto same = testing::sameRegion(a, ref, span);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

// The style goes back to normal after the text, so a highlighted option does not colour whatever
// the reference draws next.
void text(TestScreen& ref, int x, int y, const std::string& t, bool highlighted = false) {
  SetTextStyle(ref.p, highlighted ? kStyleHighlight : kStyleNormal);
  DrawText(ref.p, x, y, static_cast<int>(t.size()), t);
  SetTextStyle(ref.p, kStyleNormal);
}

void drawWhich(TestScreen& ref, bool x5) {
  ClearMenuBox(ref.p);
  text(ref, 390, 290, "Which D/A?");
  text(ref, 500, 290, "X5", x5);
  text(ref, 570, 290, "X6", !x5);  // 70 pixels right of the first option
}

// The gauge from -10 V at gauge::kLeft to +10 V at gauge::kRight: v counts of 2.5 mV are
// v / 400 volts.
int column(int v) {
  // The picker reaches 4095 counts, which is 10.24 V and beyond the scale. Clamping to 4000 keeps
  // the marker at the gauge's right end there.
  const int counts = std::clamp(v, -4000, 4000);
  // Multiplying before dividing keeps the integer arithmetic from losing the fraction: 0 counts
  // give 4000/8000 of the width, the middle of the gauge, where dividing first would give 0.
  return gauge::kLeft + (counts + 4000) * (gauge::kRight - gauge::kLeft) / 8000;
}

void drawVoltage(TestScreen& ref, bool stop, int v) {
  GraphicsKit& kit = ref.platform.kit();
  ClearMenuBox(ref.p);
  // The second space after "Stop" makes both headings 18 characters long.
  text(ref, 370, 290, stop ? "Set Stop  Voltage:" : "Set Start Voltage:");
  text(ref, 370, 340, "F1 to Turn Off", true);
  text(ref, 370, 310, "V= ");
  text(ref, 405, 310, dacField(v));
  text(ref, gauge::kLowLabelX, gauge::kLabelY, "-10");
  text(ref, gauge::kHighLabelX, gauge::kLabelY, " 10");
  kit.MoveTo(gauge::kLeft, gauge::kLineY);
  kit.LineTo(gauge::kRight, gauge::kLineY);
  // Steps of 4 V put six ticks at -10, -6, -2, 2, 6 and 10 V: both ends are marked and 0 V is not.
  for (int volts = -10; volts <= 10; volts += 4) {
    kit.MoveTo(column(volts * 400), gauge::kTickTop);
    kit.LineTo(column(volts * 400), gauge::kTickBottom);
  }
  Rect marker;
  GraphicsKit::SetRect(marker, column(v) - 1, gauge::kMarkerTop, column(v) + 1,
                       gauge::kMarkerBottom);
  kit.PaintRect(marker);
}

void drawRampTime(TestScreen& ref, int presentTicks) {
  ClearMenuBox(ref.p);
  char shown[32];
  // The divisor is the readout's own rate, not kTicksPerSecond. 182 ticks give 9.997, shown as
  // 10.0 in a field six characters wide.
  std::snprintf(shown, sizeof shown, "default =%6.1f",
                static_cast<double>(static_cast<float>(presentTicks) / 18.2048f));
  text(ref, 370, 325, shown);
  text(ref, 370, 290, "Enter Ramp Time (sec):");
  text(ref, 370, 310, "\x1A");
}

// The choices as they stand while one of them waits: Repeat/Single, and (once it is asked)
// Log/Linear.
void drawModes(TestScreen& ref, const std::string& typed, bool repeat, int logShown) {
  ClearMenuBox(ref.p);
  text(ref, 370, 290, "Enter Ramp Time (sec):");
  text(ref, 370, 310, "\x1A");
  text(ref, 380, 310, typed);
  text(ref, 370, 325, "Repeat", repeat);
  text(ref, 449, 325, "Single", !repeat);  // 70 + 9 pixels right: "Repeat" has 6 characters
  // logShown is -1 while Repeat/Single is being asked, when the second row must still be blank; 1
  // highlights Log and 0 highlights Linear.
  if (logShown >= 0) {
    text(ref, 370, 340, "Log", logShown == 1);
    text(ref, 440, 340, "Linear", logShown == 0);
  }
}

std::vector<uint8_t> messagePanel(const TestScreen& s) {
  // The pixels are copied out at the moment of the call, since the panel is gone from the screen
  // by the time the test compares it.
  return testing::region(s, s.device(200, 100, 519, 200));
}

// The message panel as ShowMessage shows message n.
std::vector<uint8_t> referenceMessage(int n) {
  // ShowMessage waits for a key, so both the look and the key that ends it are scheduled
  // beforehand: the panel is copied on tick 3, while the message stands, and Enter on tick 4 lets
  // the call return.
  TestScreen ref;
  std::vector<uint8_t> panel;
  ref.when(3, [&] { panel = messagePanel(ref); });
  ref.pressAt(4, "Enter");
  ShowMessage(ref.p, n);
  return panel;
}

::testing::AssertionResult sameBlock(const RampBlock& a, const RampBlock& b) {
  // Compared field by field so that a rate that is NaN on both sides counts as unchanged; with
  // plain == it would differ from itself. A field added to RampBlock has to be added here too, or
  // a change to it goes unnoticed.
  if (a.rampActive == b.rampActive && a.rampStart == b.rampStart && a.rampStop == b.rampStop &&
      a.rampLast == b.rampLast && a.rampDelta == b.rampDelta && a.rampRepeat == b.rampRepeat &&
      a.rampLog == b.rampLog && a.rampT0 == b.rampT0 && a.rampTicks == b.rampTicks &&
      std::equal(a.rampRate.begin(), a.rampRate.end(), b.rampRate.begin(),
                 [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); }) &&
      a.rampOff == b.rampOff)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the ramp block changed";
}

// X5 ramping from 1 V to 9 V, repeated, logarithmic, over 100 ticks and half-way through its
// pass; X6 turned off.
void programmedRamps(Program& p) {
  RampBlock& r = p.store.rampBlock;
  r.rampActive[1] = 1;
  r.rampStart[1] = 400;
  r.rampStop[1] = 3600;
  r.rampLast[1] = 812;
  r.rampDelta[1] = 3200;
  r.rampRepeat[1] = 1;
  r.rampLog[1] = 1;
  r.rampT0[1] = -7;
  r.rampTicks[1] = 100;
  // The voltage grows by the factor 3600 / 400 = 9 over the pass, so the rate per tick is ln 9
  // divided by its 100 ticks.
  r.rampRate[1] = std::log(9.0f) / 100.0f;
  r.rampOff[2] = 1;
  r.rampTicks[2] = 55;
  // A stored ramp sets the divider to 20, so finding 7 afterwards shows that the dialogue did not
  // get as far as storing.
  p.scan.pollDivider = 7;
}

// --- the voltage picker -------------------------------------------------------------------------

struct PickerCase {
  const char* name;
  int start;                                    // rampStart of X5
  std::vector<std::pair<int, const char*>> at;  // keys on their ticks
  std::vector<int> values;                      // each value the output was set to
  CivilTime clock = testing::kMorning;
};

class ProgramDaPicker : public ::testing::TestWithParam<PickerCase> {};

TEST_P(ProgramDaPicker, UpAndDownMoveByAStepThatFollowsThePauseAndTheOutputFollowsAtOnce) {
  const PickerCase& c = GetParam();
  Dialogue d(c.clock);
  d.p.store.rampBlock.rampStart[1] = static_cast<int16_t>(c.start);
  // Taken before the dialogue runs, so that the count stamped on each command can be turned back
  // into a tick of the schedule.
  const uint32_t bios0 = d.p.platform.biosTicks();
  d.s.pressAt(1, "Enter");  // X5
  for (const auto& [tick, name] : c.at) d.s.pressAt(tick, name);
  // The list of keys must not be empty, as its last tick places these two. Enter accepts the start
  // voltage and Esc leaves at the stop, before the start voltage would be sent again.
  d.s.pressAt(c.at.back().first + 2, "Enter");
  d.s.pressAt(c.at.back().first + 4, "Esc");  // at the stop voltage

  programDA(d.p);

  // Only changes are listed: a key pressed when the value already stands at its limit sends
  // nothing, so a case can have more keys than values.
  std::vector<std::string> expected;
  for (int v : c.values) expected.push_back(dacSent(1, v));
  EXPECT_EQ(d.dacCommands(), expected);
  // Each change went out on the tick of its key, inside the foreground's bracket.
  std::vector<int> keyTicks;
  for (const auto& [tick, name] : c.at) keyTicks.push_back(tick);
  for (const auto& sent : d.line.sent) {
    EXPECT_EQ(sent.busy, 1) << sent.command;
    // The difference is taken modulo 65536, so it holds across the wrap of the low word: from
    // 65530 to 3 is 9 ticks.
    const int tick = static_cast<int>((sent.bios - bios0) & 0xFFFF);
    EXPECT_NE(std::find(keyTicks.begin(), keyTicks.end(), tick), keyTicks.end())
        << sent.command << " on tick " << tick << ", which had no key";
  }
  EXPECT_EQ(d.p.store.rampBlock.rampStart[1], c.start) << "<Esc> stores nothing";
}

// Keys 200 times, alternately Up and Down, one a tick: the step grows to 200 and stays there.
PickerCase largestStep() {
  PickerCase c{"TheStepGrowsTo200AtMost", 0, {}, {}};
  int v = 0;
  // The keys start on tick 2, because the test uses tick 1 to choose X5. Five keys past the 200th
  // show that the step no longer grows.
  for (int k = 1; k <= 205; ++k) {
    const bool up = k % 2 == 1;
    c.at.push_back({1 + k, up ? "Up" : "Down"});
    // Alternating directions keep the value near 0 while the step grows: 1, -1, 2, -2 and so on to
    // -100 at key 200, then 100 and -100 in turn. Keys in one direction would reach the limit of
    // 4095 long before the step reached 200.
    v += (up ? 1 : -1) * std::min(k, 200);
    c.values.push_back(v);
  }
  return c;
}

// Quick keys make the step one larger, pauses of 6 to 10 ticks one smaller, longer ones set it to
// 1, and turning round does not reset it. With keys on ticks 3, 4, 5, 11, 21 and 22 the steps are
// 1, 2, 3, 2, 1, 2. The step also grows at a limit: from -4093 the third Down is cut to -4095, the
// fourth sends nothing, and Up then moves by 5 to -4090.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramDaPicker,
    ::testing::Values(
        PickerCase{"QuickKeysGrowTheStep",
                   0,
                   {{3, "Up"}, {4, "Up"}, {5, "Up"}, {6, "Up"}, {7, "Up"}},
                   {1, 3, 6, 10, 15}},
        PickerCase{"PausesOfSixToTenTicksShrinkIt",
                   0,
                   {{3, "Up"}, {4, "Up"}, {5, "Up"}, {11, "Up"}, {21, "Up"}, {22, "Up"}},
                   {1, 3, 6, 8, 9, 11}},
        PickerCase{"ALongerPauseStartsAgainAtOne",
                   100,
                   {{3, "Down"}, {4, "Down"}, {5, "Down"}, {16, "Down"}, {17, "Up"}},
                   {99, 97, 94, 93, 95}},
        PickerCase{"TheValueStopsAtTheLowerLimit",
                   -4090,
                   {{3, "Down"}, {4, "Down"}, {5, "Down"}, {6, "Down"}, {7, "Up"}},
                   {-4091, -4093, -4095, -4090}},
        PickerCase{"TheValueStopsAtTheUpperLimit", 4094, {{3, "Up"}, {4, "Up"}}, {4095}},
        // The BIOS count's low word wraps on the 11th tick.
        PickerCase{"AcrossTheWrapOfTheBiosCount",
                   0,
                   {{8, "Up"}, {9, "Up"}, {10, "Up"}, {11, "Up"}, {12, "Up"}, {13, "Up"}},
                   {1, 3, 6, 10, 15, 21},
                   CivilTime{2026, 12, 30, 0, 59, 59, 0}},
        largestStep()),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return info.param.name; });

// --- the screens --------------------------------------------------------------------------

TEST(ProgramDaScreens, EachStepShowsItsTextsTheGaugeAndTheChoicesAtTheirPlaces) {
  Dialogue d;
  RampBlock& r = d.p.store.rampBlock;
  r.rampStart[1] = 495;
  r.rampStop[1] = 4095;  // beyond +10 V: the marker stands at the gauge's end
  r.rampTicks[1] = 182;
  std::vector<std::string> failures;
  // Makes an action that draws the expected menu box on a fresh screen and compares it at that
  // tick. Differences are collected by name, so one run reports every step that looks wrong. Set
  // field where the number entry waits, because its blinking cursor would spoil a full comparison.
  auto look = [&](const char* what, std::function<void(TestScreen&)> draw, bool field = false) {
    return [&d, &failures, what, draw, field] {
      TestScreen ref;
      draw(ref);
      auto same = field ? sameMenuBoxButTheField(d.s, ref) : sameMenuBox(d.s, ref);
      if (!same) failures.push_back(std::string(what) + ": " + same.message());
    };
  };
  // The start moves from 495 to 496 on one Up. The two Downs at the stop are 12 ticks apart, so
  // each moves by 1, from 4095 to 4094 and 4093; closer together the second would move by 2.
  Schedule(d.s)
      .then(look("which, X5", [](TestScreen& ref) { drawWhich(ref, true); }))
      .key("Right")
      .then(look("which, X6", [](TestScreen& ref) { drawWhich(ref, false); }))
      .key("Left")
      .key("Enter")
      .then(look("start", [](TestScreen& ref) { drawVoltage(ref, false, 495); }))
      .key("Up")
      .then(look("start moved", [](TestScreen& ref) { drawVoltage(ref, false, 496); }))
      .key("Enter")
      .then(look("stop", [](TestScreen& ref) { drawVoltage(ref, true, 4095); }))
      .key("Down", 12)
      .key("Down", 12)
      .then(look("stop moved", [](TestScreen& ref) { drawVoltage(ref, true, 4093); }))
      .key("Enter")
      .then(look(
          "ramp time", [](TestScreen& ref) { drawRampTime(ref, 182); }, true))
      .type("25")
      .key("Enter")
      .then(look("repeat", [](TestScreen& ref) { drawModes(ref, "25", false, -1); }))
      .key("Enter")
      .then(look("log", [](TestScreen& ref) { drawModes(ref, "25", false, 0); }))
      .key("Esc");

  programDA(d.p);

  EXPECT_EQ(failures, std::vector<std::string>{});
  testing::expectNormalStyle(d.s);
  EXPECT_EQ(d.s.beeps(), 1) << "the beep of the accepted start voltage";
  EXPECT_EQ(d.dacCommands(), (std::vector<std::string>{dacSent(1, 496), dacSent(1, 4094),
                                                       dacSent(1, 4093), dacSent(1, 496)}))
      << "the start voltage goes out again once the stop is accepted";
}

// --- messages -----------------------------------------------------------------------------------

class ProgramDaDeltaV : public ::testing::TestWithParam<int> {};

TEST_P(ProgramDaDeltaV, StartAndStopCloserThanATenthOfAVoltShowMessage5AndStartAgain) {
  const int delta = GetParam();
  // 40 counts of 2.5 mV are exactly 0.1 V and are accepted; 39 counts, 97.5 mV, are refused in
  // either direction.
  const bool refused = std::abs(delta) < 40;
  Dialogue d;
  RampBlock& r = d.p.store.rampBlock;
  r.rampStart[1] = 1000;
  r.rampStop[1] = static_cast<int16_t>(1000 + delta);
  const RampBlock before = r;
  std::vector<uint8_t> panel;
  bool askedAgain = false, rampTimeAsked = false;
  Schedule keys(d.s);
  // Three Enters take X5, the start and the stop as they stand. No picker key is pressed, so any
  // D/A command in this test comes from accepting the stop voltage.
  keys.keys({"Enter", "Enter", "Enter"});
  if (refused) {
    // The first Enter after the look closes the message; only then can the choice of output be on
    // the screen again for the second look.
    keys.then([&] { panel = messagePanel(d.s); }).key("Enter").then([&] {
      TestScreen ref;
      drawWhich(ref, true);
      askedAgain = sameMenuBox(d.s, ref);
    });
  } else {
    keys.then([&] {
      TestScreen ref;
      drawRampTime(ref, 0);
      rampTimeAsked = sameMenuBoxButTheField(d.s, ref);
    });
  }
  keys.key("Esc");

  programDA(d.p);

  EXPECT_TRUE(sameBlock(r, before));
  if (refused) {
    EXPECT_EQ(panel, referenceMessage(msg::kDeltaVTooSmall));
    EXPECT_TRUE(askedAgain) << "the dialogue starts again at the choice of output";
    // One beep for the accepted start voltage and one for the message. The start voltage is not
    // sent again, as the stop was never accepted.
    EXPECT_EQ(d.s.beeps(), 2);
    EXPECT_EQ(d.dacCommands(), std::vector<std::string>{});
  } else {
    EXPECT_TRUE(rampTimeAsked);
    EXPECT_EQ(d.s.beeps(), 1);
    EXPECT_EQ(d.dacCommands(), std::vector<std::string>{dacSent(1, 1000)});
  }
}

INSTANTIATE_TEST_SUITE_P(Deltas, ProgramDaDeltaV, ::testing::Values(39, -39, 0, 40, -40),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may hold letters, digits and underscores only, so the sign
                           // is spelt out: -39 becomes "Minus39Counts".
                           return (info.param < 0 ? "Minus" : "Plus") +
                                  std::to_string(std::abs(info.param)) + "Counts";
                         });

struct Entry {
  std::string typed;
  bool refused;
};

struct RampTimeCase {
  const char* name;
  int16_t presentTicks;
  std::vector<Entry> entries;
  double acceptedSeconds;  // < 0: the present ramp time is kept
};

class ProgramDaRampTime : public ::testing::TestWithParam<RampTimeCase> {};

TEST_P(ProgramDaRampTime, ATimeOutsideOneToFifteenHundredSecondsShowsMessage4AndIsAskedAgain) {
  const RampTimeCase& c = GetParam();
  Dialogue d;
  RampBlock& r = d.p.store.rampBlock;
  // A stop 2 V above the default start keeps message 5 out of the way.
  r.rampStop[1] = 800;
  r.rampTicks[1] = c.presentTicks;
  std::vector<std::vector<uint8_t>> panels;
  Schedule keys(d.s);
  keys.keys({"Enter", "Enter", "Enter"});
  for (const Entry& e : c.entries) {
    keys.type(e.typed).key("Enter");
    // After a refusal the panel is copied, Enter closes the message, and the next text goes into
    // an empty entry: "0.5" followed by "10" is taken as 10 s.
    if (e.refused) keys.then([&] { panels.push_back(messagePanel(d.s)); }).key("Enter");
  }
  keys.keys({"Enter", "Enter"});  // Single, Linear

  programDA(d.p);

  const int refusals = static_cast<int>(
      std::count_if(c.entries.begin(), c.entries.end(), [](const Entry& e) { return e.refused; }));
  ASSERT_EQ(static_cast<int>(panels.size()), refusals);
  for (const auto& panel : panels) EXPECT_EQ(panel, referenceMessage(msg::kRampTimeRange));
  // The first beep belongs to the accepted start voltage, the others to the messages.
  EXPECT_EQ(d.s.beeps(), 1 + refusals);
  EXPECT_EQ(r.rampActive[1], 1) << "the ramp was stored";
  EXPECT_EQ(r.rampTicks[1], c.acceptedSeconds < 0 ? c.presentTicks : ticksFor(c.acceptedSeconds));
}

// One second is refused and 1.01 s accepted although both round to 18 ticks, so the limit applies
// to the seconds typed and not to the ticks. The upper limit is included: 1500 s gives 27310
// ticks. An empty entry keeps the present time, but is refused where that is still 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, ProgramDaRampTime,
    ::testing::Values(
        RampTimeCase{"HalfASecond", 0, {{"0.5", true}, {"10", false}}, 10.0},
        RampTimeCase{"OneSecondIsNotEnough", 0, {{"1", true}, {"1.01", false}}, 1.01},
        RampTimeCase{"FifteenHundredSecondsIsTheLongest", 0, {{"1500", false}}, 1500.0},
        RampTimeCase{"AboveFifteenHundred", 0, {{"1500.5", true}, {"20", false}}, 20.0},
        RampTimeCase{"Negative", 0, {{"-5", true}, {"3", false}}, 3.0},
        RampTimeCase{"NothingTypedWithoutARampTimeYet", 0, {{"", true}, {"10", false}}, 10.0},
        // The default reads 1500.2 s (by its readout's rate), yet it is the ramp time there is.
        RampTimeCase{"NothingTypedKeepsThePresentRampTime", 27310, {{"", false}}, -1},
        RampTimeCase{"ATypedTimeReplacesIt", 27310, {{"12.5", false}}, 12.5}),
    [](const ::testing::TestParamInfo<RampTimeCase>& info) { return info.param.name; });

struct LogCase {
  const char* name;
  int start, stop;
  bool refused;
};

class ProgramDaLogRamp : public ::testing::TestWithParam<LogCase> {};

TEST_P(ProgramDaLogRamp, AVoltageAtOrBelowZeroShowsMessage11AndTheChoicesAreAskedAgain) {
  const LogCase& c = GetParam();
  Dialogue d;
  RampBlock& r = d.p.store.rampBlock;
  r.rampStart[1] = static_cast<int16_t>(c.start);
  r.rampStop[1] = static_cast<int16_t>(c.stop);
  std::vector<uint8_t> panel;
  bool askedAgain = false;
  Schedule keys(d.s);
  // X5, both voltages as they stand, 10 s, Single, then Left to move from Linear to Log. Without a
  // refusal the last Enter completes the dialogue.
  keys.keys({"Enter", "Enter", "Enter"}).type("10").keys({"Enter", "Enter", "Left", "Enter"});
  if (c.refused) {
    keys.then([&] { panel = messagePanel(d.s); })
        .key("Enter")
        .then([&] {
          TestScreen ref;
          // The typed time is still shown and Log is still highlighted: the refusal goes back to
          // the choices, not to the ramp time.
          drawModes(ref, "10", false, 1);
          askedAgain = sameMenuBox(d.s, ref);
        })
        .keys({"Enter", "Right", "Enter"});  // Single, then Linear
  }

  programDA(d.p);

  EXPECT_EQ(r.rampActive[1], 1);
  EXPECT_EQ(r.rampTicks[1], ticksFor(10.0));
  if (c.refused) {
    EXPECT_EQ(panel, referenceMessage(msg::kLogScanNeedsPositive));
    EXPECT_TRUE(askedAgain) << "Repeat/Single again, the last choices shown";
    EXPECT_EQ(r.rampLog[1], 0) << "stored as the linear ramp chosen after the message";
    EXPECT_EQ(d.s.beeps(), 2);
  } else {
    EXPECT_EQ(r.rampLog[1], 1);
    // The cast makes this a float division; 1 / 4000 in integers would be 0 and its logarithm
    // minus infinity. A falling ramp has a negative rate: ln(1 / 4000) / 182 is about -0.046 a
    // tick. The 182 ticks are the 10 s typed.
    EXPECT_FLOAT_EQ(r.rampRate[1], std::log(static_cast<float>(c.stop) / c.start) / 182.0f);
    EXPECT_EQ(d.s.beeps(), 1);
  }
}

// The limit lies between 0 and one count: a single count, 2.5 mV, is enough at either end, and the
// ramp may fall as well as rise.
INSTANTIATE_TEST_SUITE_P(Voltages, ProgramDaLogRamp,
                         ::testing::Values(LogCase{"StartAtZero", 0, 800, true},
                                           LogCase{"StopAtZero", 800, 0, true},
                                           LogCase{"NegativeStart", -400, 800, true},
                                           LogCase{"FallingFromTenVoltsToOneCount", 4000, 1, false},
                                           LogCase{"RisingFromOneCount", 1, 800, false}),
                         [](const ::testing::TestParamInfo<LogCase>& info) {
                           return info.param.name;
                         });

// --- leaving ------------------------------------------------------------------------------------

struct LeaveCase {
  const char* name;
  std::vector<std::string> keys;
};

class ProgramDaLeaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ProgramDaLeaving, EscAtAnyStepOrF1AtTheRampTimeLeavesTheRampAsItWas) {
  Dialogue d;
  programmedRamps(d.p);
  const RampBlock before = d.p.store.rampBlock;
  // Differs from the rampT0 of -7 set above, so a dialogue that stored its start time by mistake
  // would show in the comparison.
  d.p.store.elapsedTicks = 300;
  Schedule(d.s).keys(GetParam().keys);

  programDA(d.p);

  EXPECT_TRUE(sameBlock(d.p.store.rampBlock, before));
  EXPECT_EQ(d.p.scan.pollDivider, 7);
  testing::expectNormalStyle(d.s);
}

std::vector<std::string> refusedLogRampThenEsc() {
  // The start voltage 28 quick keys down, from 1 V to -6 counts; Single; Log refused.
  std::vector<std::string> k = {"Enter"};
  // The steps 1 to 28 add up to 406 counts, which takes the start from 400 to -6, just below what
  // a logarithmic ramp accepts.
  for (int n = 0; n < 28; ++n) k.push_back("Down");
  // The first four Enters take the start, the stop, the present ramp time and Repeat/Single as it
  // stands. Left and Enter choose Log, the next Enter closes the message, and Esc leaves from the
  // choices asked again.
  for (const char* n : {"Enter", "Enter", "Enter", "Enter", "Left", "Enter", "Enter", "Esc"})
    k.push_back(n);
  return k;
}

// The cases go one question deeper each time. Some change a voltage or type a digit first, since a
// value altered on the way must not reach the ramp block either.
INSTANTIATE_TEST_SUITE_P(
    Steps, ProgramDaLeaving,
    ::testing::Values(LeaveCase{"EscAtTheChoiceOfOutput", {"Right", "Esc"}},
                      LeaveCase{"EscAtTheStartVoltage", {"Enter", "Up", "Esc"}},
                      LeaveCase{"EscAtTheStopVoltage", {"Enter", "Enter", "Down", "Esc"}},
                      LeaveCase{"EscAtTheRampTime", {"Enter", "Enter", "Enter", "2", "Esc"}},
                      LeaveCase{"F1AtTheRampTime", {"Enter", "Enter", "Enter", "F1", "Enter"}},
                      LeaveCase{"EscAtRepeatOrSingle", {"Enter", "Enter", "Enter", "Enter", "Esc"}},
                      LeaveCase{"EscAtLogOrLinear",
                                {"Enter", "Enter", "Enter", "Enter", "Right", "Enter", "Esc"}},
                      LeaveCase{"EscAfterALogRampWasRefused", refusedLogRampThenEsc()}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

class ProgramDaTurnOff : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ProgramDaTurnOff, F1AtAVoltageTurnsTheRampOffAtOnceAndLeaves) {
  Dialogue d;
  programmedRamps(d.p);
  // The expected block is a copy with two fields changed, so the test also shows that the
  // voltages, the rate and X6 are left alone, even after an Up has moved the start on the output.
  RampBlock expected = d.p.store.rampBlock;
  expected.rampActive[1] = 0;
  expected.rampOff[1] = 1;
  Schedule(d.s).keys(GetParam().keys);

  programDA(d.p);

  EXPECT_TRUE(sameBlock(d.p.store.rampBlock, expected));
  EXPECT_EQ(d.p.scan.pollDivider, 7);
}

INSTANTIATE_TEST_SUITE_P(Voltages, ProgramDaTurnOff,
                         ::testing::Values(LeaveCase{"AtTheStart", {"Enter", "Up", "F1"}},
                                           LeaveCase{"AtTheStop", {"Enter", "Enter", "F1"}}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                           return info.param.name;
                         });

// --- storing ------------------------------------------------------------------------------------

TEST(ProgramDaStores, ACompletedDialogueStoresTheRampAndItsChoicesAreOfferedNextTime) {
  Dialogue d;
  Program& p = d.p;
  RampBlock& r = p.store.rampBlock;
  // The start time is kept in 16 signed bits, so a count above 65535 shows that its low word is
  // taken.
  p.store.elapsedTicks = 70000;  // low word 4464
  // X6; the start 10 quick keys up from 0, the stop 30 from 0; 12.5 s; Repeat; Log.
  Schedule first(d.s);
  first.keys({"Right", "Enter"});
  for (int n = 0; n < 10; ++n) first.key("Up");
  first.key("Enter");
  // The step starts again at 1 for the stop voltage, although the last Up of the start is only
  // four ticks back. The sums are therefore 1 + ... + 10 = 55 and 1 + ... + 30 = 465.
  for (int n = 0; n < 30; ++n) first.key("Up");
  first.key("Enter").type("12.5").keys({"Enter", "Left", "Enter", "Left", "Enter"});

  programDA(p);

  const int start = 10 * 11 / 2, stop = 30 * 31 / 2;
  // A default block to hold X5 against: storing a ramp for X6 must not touch the other output.
  const RampBlock fresh;
  EXPECT_EQ(r.rampActive[2], 1);
  EXPECT_EQ(r.rampOff[2], 0);
  EXPECT_EQ(r.rampStart[2], start);
  EXPECT_EQ(r.rampLast[2], start);
  EXPECT_EQ(r.rampStop[2], stop);
  EXPECT_EQ(r.rampDelta[2], stop - start);
  EXPECT_EQ(r.rampRepeat[2], 1);
  EXPECT_EQ(r.rampLog[2], 1);
  EXPECT_EQ(r.rampT0[2], 70000 - 65536);
  EXPECT_EQ(r.rampTicks[2], ticksFor(12.5));
  EXPECT_FLOAT_EQ(r.rampRate[2], std::log(static_cast<float>(stop) / start) / ticksFor(12.5));
  EXPECT_EQ(r.rampActive[1], fresh.rampActive[1]);
  EXPECT_EQ(r.rampTicks[1], fresh.rampTicks[1]);
  EXPECT_EQ(p.scan.pollDivider, 20);
  std::vector<std::string> sent;
  for (int k = 1; k <= 10; ++k) sent.push_back(dacSent(2, k * (k + 1) / 2));
  for (int k = 1; k <= 30; ++k) sent.push_back(dacSent(2, k * (k + 1) / 2));
  // Once the stop is accepted the output goes back from 465 to the start of 55, where the ramp
  // begins.
  sent.push_back(dacSent(2, start));
  EXPECT_EQ(d.dacCommands(), sent);

  // Again: X6, Repeat and Log come up chosen, the voltages and the time as stored.
  const int background = p.screen.colorTable[1], foreground = p.screen.colorTable[2];
  std::vector<int> cells;
  p.store.elapsedTicks = 100;
  // The screen's clock has run on through the first dialogue, so this schedule counts from the
  // present tick; the default first tick already lies in the past.
  Schedule second(d.s, d.s.ticks() + 2);
  // A highlighted option has the foreground colour behind its text. The first two looks show X5
  // plain and X6 chosen; the four Enters then take the output, both voltages and the time, which
  // leaves Repeat and Log to be looked at before each is accepted.
  second.then([&] { cells.push_back(d.s.cellBackground(500, 290)); })
      .then([&] { cells.push_back(d.s.cellBackground(570, 290)); })
      .keys({"Enter", "Enter", "Enter", "Enter"})
      .then([&] { cells.push_back(d.s.cellBackground(370, 325)); })
      .key("Enter")
      .then([&] { cells.push_back(d.s.cellBackground(370, 340)); })
      .key("Enter");

  programDA(p);

  EXPECT_EQ(cells, (std::vector<int>{background, foreground, foreground, foreground}));
  EXPECT_EQ(r.rampStart[2], start);
  EXPECT_EQ(r.rampStop[2], stop);
  EXPECT_EQ(r.rampTicks[2], ticksFor(12.5));
  EXPECT_EQ(r.rampRepeat[2], 1);
  EXPECT_EQ(r.rampLog[2], 1);
  // The new elapsed time shows that the second dialogue really stored a ramp; the other fields
  // would read the same if it had not.
  EXPECT_EQ(r.rampT0[2], 100);
  EXPECT_EQ(d.dacCommands().back(), dacSent(2, start));
  EXPECT_EQ(d.dacCommands().size(), sent.size() + 1) << "only the start voltage, again";
}

}  // namespace
}  // namespace px
