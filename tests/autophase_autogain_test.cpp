// Autogain and autophase in-process: the commands they send over a fake line, with their
// waits on the BIOS tick count and the foreground-busy flag around each exchange; the range
// autogain chooses (one above the signal, a tenth of the limits with expand x10, message 8
// at the least sensitive range) and the phase autophase turns to (atan2 of the readings);
// <Esc> ending a wait early; and both against the simulated LA320 served without a wire,
// where the instrument's own state shows what they did. The expected ranges and phases are
// computed here from the full-scale table and atan2, not by the procedures.
#include "lockin/autophase_autogain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/lockin_state.h"
#include "platform/tick_service.h"
#include "sim/la320_model.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"
#include "support/simulated_line.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::FakeTransport;
using testing::SimulatedLine;
using testing::TestScreen;

constexpr double kPi = 3.14159265358979323846;

// Full scale in volts by sensitivity index 1..24: 10 nV .. 500 mV in steps of 1, 2, 5.
constexpr double kFullScaleV[25] = {0,    10e-9, 20e-9, 50e-9, 100e-9, 200e-9, 500e-9, 1e-6, 2e-6,
                                    5e-6, 10e-6, 20e-6, 50e-6, 100e-6, 200e-6, 500e-6, 1e-3, 2e-3,
                                    5e-3, 10e-3, 20e-3, 50e-3, 100e-3, 200e-3, 500e-3};

// Autogain's choice for a reading: the first j of 4..24 whose limit FS(j) (a tenth of it
// with expand x10) exceeds |reading| gives j + 1, at most 24; none leaves the range as it is.
int expectedRange(double reading, int expand, int present) {
  const double divisor = expand == 2 ? 10.0 : 1.0;
  for (int j = 4; j <= 24; ++j) {
    if (kFullScaleV[j] / divisor > std::fabs(reading)) return std::min(j + 1, 24);
  }
  return present;
}

// A wait of TimedPause: it counts floor(seconds / 0.0549) ticks and returns on the tick after.
int pauseTicks(double seconds) {
  return static_cast<int>(std::floor(seconds / 0.0549)) + 1;
}

// Autophase's wait: C / 15 + 1 seconds, C = 1 + the nearest integer to 180 (tau1 + tau2).
double autophaseWaitSeconds(double tau1, double tau2) {
  const double c = 1 + std::floor(180 * (tau1 + tau2) + 0.5);
  return c / 15 + 1;
}

std::string volts(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4E", v);
  return text;
}

using Commands = std::vector<std::string>;

// --- over a fake line ----------------------------------------------------------------------

class AutoOnFakeLine : public ::testing::Test {
 protected:
  AutoOnFakeLine() : p(s.p), line(p) {
    LockinState& l = p.lockin;
    l.sensitivity = 10;
    l.tc1 = 8;  // 3 s
    l.tc2 = 2;  // 0.1 s, digit 1 at the instrument
    l.expand = 1;
    line.onSend = [this](const std::string& c) {
      if (c.size() > 1 && c[0] == 'g') range = std::stoi(c.substr(1));
      if (c == "k19") quadrature = true;
      if (c.starts_with('p')) quadrature = false;
      if (watch) watch(c);
    };
    line.answer = [this](const std::string& c) -> std::string {
      if (c == "q") return quadrature ? quadratureReply : inPhaseReply;
      if (c == "y4") {
        if (!overloads.empty()) {
          const std::string next = overloads.front();
          overloads.pop_front();
          return next;
        }
        return range < clearsAt ? "1" : "0";
      }
      ADD_FAILURE() << "an unexpected query \"" << c << "\"";
      return "";
    };
  }

  // "y4" reports an overload while the range last sent lies below `at` (and the scripted
  // answers, taken first, have run out); "q" reads `reading`.
  void overloadBelow(int at, double reading) {
    range = p.lockin.sensitivity;
    clearsAt = at;
    inPhaseReply = volts(reading);
  }

  // Ticks between the i-th and the j-th command sent.
  int ticksBetween(size_t i, size_t j) const {
    return biosTicksSince(line.sent[j].bios, line.sent[i].bios);
  }
  size_t indexOf(const std::string& command) const {
    const Commands c = line.commands();
    const auto it = std::find(c.begin(), c.end(), command);
    EXPECT_NE(it, c.end()) << command;
    return static_cast<size_t>(it - c.begin());
  }

  TestScreen s;
  Program& p;
  FakeTransport line;
  int range = 0, clearsAt = 0;
  bool quadrature = false;
  std::string inPhaseReply = "0", quadratureReply = "0";
  std::deque<std::string> overloads;
  std::function<void(const std::string&)> watch;
};

TEST_F(AutoOnFakeLine, AutogainReadsAtShortTimeConstantsSetsTheRangeOnceAndRestoresThem) {
  // Given 0.99 mV, just below the 1 mV range, and no overload.
  const double reading = 0.99e-3;
  overloadBelow(0, reading);
  const int chosen = expectedRange(reading, 1, 10);
  ASSERT_EQ(chosen, 17);

  Autogain(p);

  EXPECT_EQ(line.commands(), (Commands{"t1,6", "t2,0", "y4", "q", "g" + std::to_string(chosen),
                                       "y4", "t1,8", "t2,1"}));
  for (const auto& sent : line.sent) EXPECT_EQ(sent.busy, 1) << sent.command;
  for (int busy : line.busyAtRead) EXPECT_EQ(busy, 1);
  EXPECT_EQ(ticksBetween(1, 2), pauseTicks(1.0)) << "a second at the short time constant";
  EXPECT_EQ(ticksBetween(2, 7), 0) << "no other wait";

  // The state holds the new range and the time constants as before, flagged for the panel.
  const LockinState& l = p.lockin;
  EXPECT_EQ(l.sensitivity, chosen);
  EXPECT_EQ(std::string(l.sensitivityText.data(), 2), "17");
  EXPECT_EQ(l.tc1, 8);
  EXPECT_EQ(std::string(l.tc1Text.data(), 2), "8 ");
  EXPECT_EQ(l.tc2, 2);
  EXPECT_EQ(l.overload, 0);
  for (LockinField f : {kFieldSensitivity, kFieldTc1, kFieldTc2})
    EXPECT_EQ(l.changed[static_cast<size_t>(f)], 1) << "field " << f;

  // "Calculating: Please Wait" in the cleared menu box.
  TestScreen ref;
  ClearMenuBox(ref.p);
  DrawText(ref.p, 432, 300, 24, "Calculating: Please Wait");
  const Rect& box = p.screen.menuBox();
  const auto area = s.device(box.left, box.top, box.right, box.bottom);
  EXPECT_EQ(testing::region(s, area), testing::region(ref, area));
  testing::expectNormalStyle(s);
}

TEST_F(AutoOnFakeLine, AutogainChoosesOneRangeAboveTheSignal) {
  struct Case {
    double reading;
    int expand, present;
  };
  const Case cases[] = {
      {0.99 * kFullScaleV[4], 1, 12},  // the smallest limit searched
      {0.99 * kFullScaleV[9], 1, 12},
      {0.99 * kFullScaleV[16], 1, 3},
      {-0.99 * kFullScaleV[12], 1, 20},  // the size of the reading counts
      {kFullScaleV[16], 1, 10},          // a limit must exceed the reading
      {0.99 * kFullScaleV[23], 1, 10},
      {0.99 * kFullScaleV[24], 1, 10},       // at most 24
      {0.99 * kFullScaleV[16] / 10, 2, 24},  // expand x10: a tenth of the limits
      {0.99 * kFullScaleV[16] / 10, 1, 24},  // the same reading without expand
      {0.99 * kFullScaleV[24] / 10, 2, 24},
      {0.6, 1, 20},  // beyond every limit: kept
      {0.06, 2, 7},
      {3e-9, 1, 20},  // below every limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.reading << " V, expand " << c.expand << ", from " << c.present);
    line.sent.clear();
    p.lockin.sensitivity = static_cast<int16_t>(c.present);
    p.lockin.expand = static_cast<int16_t>(c.expand);
    overloadBelow(0, c.reading);
    // What the instrument reads is the reply's text.
    const int chosen =
        expectedRange(std::strtod(inPhaseReply.c_str(), nullptr), c.expand, c.present);

    Autogain(p);

    const Commands sent = line.commands();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[4], "g" + std::to_string(chosen));
    EXPECT_EQ(p.lockin.sensitivity, chosen);
  }
}

TEST_F(AutoOnFakeLine, AutogainMovesUpAfterEachOverloadEvenOnceTheRangeIsSet) {
  // Given an input that overloads every range below 19 (10 mV) and a reading of 0.1 mV,
  // which the search puts at 15 (500 uV): the overloads there take it on to 19 again.
  p.lockin.sensitivity = 17;
  overloadBelow(19, 1e-4);
  const int chosen = expectedRange(1e-4, 1, 19);
  ASSERT_EQ(chosen, 15);

  Autogain(p);

  EXPECT_EQ(line.commands(),
            (Commands{"t1,6", "t2,0", "y4",  "g18", "y4",  "g19", "y4",  "q",  "g15",  "y4",
                      "g16",  "y4",   "g17", "y4",  "g18", "y4",  "g19", "y4", "t1,8", "t2,1"}));
  // A second after each step up, none after the range is set.
  for (size_t i = 0; i + 1 < line.sent.size(); ++i) {
    const std::string& c = line.sent[i].command;
    const bool stepUp = c[0] == 'g' && i != indexOf("q") + 1;
    const bool waits = c == "t2,0" || stepUp;
    EXPECT_EQ(ticksBetween(i, i + 1), waits ? pauseTicks(1.0) : 0)
        << "after " << c << " (" << i << ")";
  }
  EXPECT_EQ(p.lockin.sensitivity, 19);
  EXPECT_EQ(s.beeps(), 0);
}

TEST_F(AutoOnFakeLine, AutogainOverloadedAtTheLeastSensitiveRangeShowsMessage8AndRestores) {
  p.lockin.sensitivity = 23;
  p.lockin.tc1 = 3;  // 10 ms
  p.lockin.tc2 = 3;  // 1 s, digit 2
  overloadBelow(25, 0.9);
  // The message box is up once "y4" has answered at 24: look at it, then <CR>.
  Framebuffer shown;
  watch = [&](const std::string& c) {
    if (c == "y4" && range == 24) {
      s.when(s.ticks() + 5, [&] { shown = s.fb(); });
      s.pressAt(s.ticks() + 6, "Enter");
    }
  };

  Autogain(p);

  EXPECT_EQ(line.commands(), (Commands{"t1,6", "t2,0", "y4", "g24", "y4", "t1,3", "t2,2"}));
  EXPECT_EQ(p.lockin.sensitivity, 24);
  EXPECT_EQ(p.lockin.overload, 1);
  EXPECT_EQ(p.lockin.tc1, 3);
  EXPECT_EQ(p.lockin.tc2, 3);
  EXPECT_EQ(s.beeps(), 1);

  TestScreen ref;
  Framebuffer expected;
  ref.when(5, [&] { expected = ref.fb(); });
  ref.pressAt(6, "Enter");
  ShowMessage(ref.p, 8);
  ASSERT_FALSE(expected.pixels.empty());
  ASSERT_FALSE(shown.pixels.empty()) << "the message box never waited";
  const auto panel = s.device(200, 100, 519, 200);
  std::vector<uint8_t> got, want;
  for (int y = panel.top; y <= panel.bottom; ++y)
    for (int x = panel.left; x <= panel.right; ++x) {
      got.push_back(shown.at(x, y));
      want.push_back(expected.at(x, y));
    }
  EXPECT_EQ(got, want) << "message 8, \"Input Level too High!\"";
}

TEST_F(AutoOnFakeLine, AutophaseTurnsThePhaseByTheAngleOfTheTwoReadings) {
  struct Case {
    double inPhase, quadrature, startDeg;
  };
  const double c30 = 1e-3 * std::cos(30 * kPi / 180), s30 = 1e-3 * std::sin(30 * kPi / 180);
  const Case cases[] = {
      {1e-3, 0, 0},       // wholly in phase: unchanged
      {1e-3, 0, -45.5},   //
      {-1e-3, 0, 10},     // in antiphase: 180 degrees more
      {c30, s30, 0},      // 30 degrees
      {c30, -s30, 90},    // -30 degrees
      {1e-3, 1e-3, 170},  // 215, not brought back into a range
      {0, -2e-6, -45.5},  // -90 degrees
      {0, 0, 12.5},       // nothing to go by: atan2(0, 0) is 0
  };
  p.lockin.tc1 = 5;  // 0.1 s
  p.lockin.tc2 = 1;  // none
  const int settle = pauseTicks(autophaseWaitSeconds(0.1, 0));
  ASSERT_EQ(settle, 42);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.inPhase << ", " << c.quadrature << " from " << c.startDeg);
    line.sent.clear();
    p.lockin.phase = static_cast<float>(c.startDeg);
    p.lockin.changed.fill(0);
    inPhaseReply = volts(c.inPhase);
    quadratureReply = volts(c.quadrature);
    quadrature = false;
    const double x1 = std::strtod(inPhaseReply.c_str(), nullptr);
    const double x2 = std::strtod(quadratureReply.c_str(), nullptr);
    const double expected = c.startDeg + std::atan2(x2, x1) * 180 / kPi;
    const uint32_t start = s.platform.biosTicks();

    Autophase(p);

    const Commands sent = line.commands();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(Commands(sent.begin(), sent.end() - 1), (Commands{"q", "k19", "y4", "q"}));
    // The phase goes out with one decimal, cut from the two of its field.
    ASSERT_EQ(sent[4][0], 'p');
    EXPECT_NEAR(std::strtod(sent[4].c_str() + 1, nullptr), expected, 0.1) << sent[4];
    EXPECT_NEAR(p.lockin.phase, expected, 1e-3);
    EXPECT_EQ(p.lockin.changed[kFieldPhase], 0) << "the panel's phase is not redrawn here";
    for (const auto& out : line.sent) EXPECT_EQ(out.busy, 1) << out.command;
    // Waits: W before the first reading, 0.25 s after "k19", W before the second.
    EXPECT_EQ(biosTicksSince(line.sent[0].bios, start), settle);
    EXPECT_EQ(ticksBetween(1, 2), pauseTicks(0.25));
    EXPECT_EQ(ticksBetween(2, 3), settle);
  }
  // Nothing was drawn at the panel's phase value.
  const auto phaseValue = s.textRow(222, 222 + 6 * 9 - 1, 294);
  EXPECT_EQ(s.count(phaseValue, p.screen.colorTable[1]), TestScreen::size(phaseValue));
}

TEST_F(AutoOnFakeLine, AutophaseRunsAutogainFirstOnAnOverloadAndAgainAfterTheQuadratureOne) {
  struct Case {
    int16_t overloadIndicator;
    std::deque<std::string> overloads;  // the first answers of "y4"
    Commands expected;
  };
  const Commands autogain = {"t1,6", "t2,0", "y4", "q", "g17", "y4", "t1,5", "t2,0"};
  const auto with = [&](Commands before, const Commands& after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const Case cases[] = {
      {1, {}, with(autogain, {"q", "k19", "y4", "q", "p30.0"})},
      {0, {"1"}, with(with({"q", "k19", "y4"}, autogain), {"q", "p30.0"})},
      {0, {}, {"q", "k19", "y4", "q", "p30.0"}},
  };
  p.lockin.tc1 = 5;
  p.lockin.tc2 = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "indicator " << c.overloadIndicator << ", "
                                      << c.overloads.size() << " overloads after k19");
    line.sent.clear();
    p.lockin.sensitivity = 10;
    p.lockin.phase = 0;
    p.lockin.overload = c.overloadIndicator;
    overloadBelow(0, 0.866e-3);  // 1 mV at 30 degrees
    quadratureReply = volts(0.5e-3);
    quadrature = false;
    overloads = c.overloads;

    Autophase(p);

    EXPECT_EQ(line.commands(), c.expected);
    EXPECT_EQ(p.lockin.overload, 0);
  }
}

TEST_F(AutoOnFakeLine, EscEndsOnlyTheWaitItIsPressedIn) {
  // Autogain with one step up: Esc in the first wait, the one after the step runs full.
  overloadBelow(11, 1e-3);
  s.pressAt(s.ticks() + 4, "Esc");
  Autogain(p);
  ASSERT_EQ(line.commands(),
            (Commands{"t1,6", "t2,0", "y4", "g11", "y4", "q", "g18", "y4", "t1,8", "t2,1"}));
  EXPECT_LE(ticksBetween(1, 2), 5);
  EXPECT_EQ(ticksBetween(3, 4), pauseTicks(1.0));

  // Autophase: Esc in the wait after "k19"; the settling waits run full.
  line.sent.clear();
  p.lockin.tc1 = 5;
  p.lockin.tc2 = 1;
  inPhaseReply = volts(1e-3);
  const int settle = pauseTicks(autophaseWaitSeconds(0.1, 0));
  watch = [&](const std::string& c) {
    if (c == "k19") s.pressAt(s.ticks() + 1, "Esc");
  };
  Autophase(p);
  ASSERT_EQ(line.commands(), (Commands{"q", "k19", "y4", "q", "p0.0"}));
  EXPECT_LE(ticksBetween(1, 2), 2);
  EXPECT_EQ(ticksBetween(2, 3), settle);
}

// --- against the simulated LA320 ------------------------------------------------------------

class AutoAgainstTheModel : public ::testing::Test {
 protected:
  AutoAgainstTheModel() : p(s.p), line(p, model) {}

  // The instrument's front panel, and the program's copy of it as the poll leaves it.
  void given(double amplitudeV, double signalDeg, int sensitivity, int expandDigit, int tc1,
             int tc2Digit, double referenceDeg) {
    model.signal().amplitudeV = amplitudeV;
    model.signal().phaseDeg = signalDeg;
    sim::FrontPanel& f = model.panel();
    f.sensitivity = sensitivity;
    f.expand = expandDigit;
    f.phaseDeg = referenceDeg;
    // The output settles on the signal at the shortest time constant first (a time
    // constant changed afterwards does not move it).
    f.tc1 = 1;
    f.tc2 = 0;
    model.handleLine("", now());
    TimedPause(p, 0.2f);
    model.handleLine("", now());
    f.tc1 = tc1;
    f.tc2 = tc2Digit;
    LockinState& l = p.lockin;
    l.sensitivity = static_cast<int16_t>(sensitivity);
    l.expand = static_cast<int16_t>(expandDigit + 1);
    l.tc1 = static_cast<int16_t>(tc1);
    l.tc2 = static_cast<int16_t>(tc2Digit + 1);
    l.phase = static_cast<float>(referenceDeg);
    l.overload = 0;
  }
  double now() const { return s.platform.clock().now(); }
  double output() {
    return std::strtod(model.handleLine("q", now()).value_or("").c_str(), nullptr);
  }

  sim::La320Model model{sim::SignalSettings{}};
  TestScreen s;
  Program& p;
  SimulatedLine line;
};

TEST_F(AutoAgainstTheModel, AutogainTakesTheRangeAboveTheSignalAndPutsTheTimeConstantsBack) {
  struct Case {
    double amplitudeV;
    int from, expandDigit;
  };
  const Case cases[] = {
      {0.98e-3, 24, 0},        // just below 1 mV, from the least sensitive range
      {0.98e-3, 10, 0},        // from an overloaded range
      {0.98e-3 / 10, 24, 1},   // expand x10: the limits a tenth
      {0.98e-3 / 10, 24, 0},   // the same signal without expand
      {0.98 * 500e-3, 20, 0},  // just below the least sensitive range: stays at 24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.amplitudeV << " V from " << c.from << ", expand digit " << c.expandDigit);
    given(c.amplitudeV, 0, c.from, c.expandDigit, 8, 1, 0);
    const int chosen = expectedRange(c.amplitudeV, c.expandDigit + 1, c.from);

    Autogain(p);

    EXPECT_EQ(model.panel().sensitivity, chosen);
    EXPECT_EQ(p.lockin.sensitivity, chosen);
    EXPECT_EQ(model.panel().tc1, 8);
    EXPECT_EQ(model.panel().tc2, 1);
    EXPECT_EQ(model.handleLine("y4", now()), "0");
  }
}

TEST_F(AutoAgainstTheModel, AutogainOnAnInputBeyondEveryRangeShowsMessage8) {
  given(0.8, 0, 22, 0, 7, 1, 0);
  line.onSend = [this](const std::string& c) {
    if (c == "y4" && model.panel().sensitivity == 24) s.pressAt(s.ticks() + 3, "Enter");
  };

  Autogain(p);

  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(model.panel().sensitivity, 24);
  EXPECT_EQ(p.lockin.sensitivity, 24);
  EXPECT_EQ(p.lockin.overload, 1);
  EXPECT_EQ(model.panel().tc1, 7) << "the time constants restored after the message";
  EXPECT_EQ(model.panel().tc2, 1);
}

TEST_F(AutoAgainstTheModel, AutophaseTurnsTheReferenceOntoTheSignal) {
  struct Case {
    double signalDeg, referenceDeg;
  };
  const Case cases[] = {
      {30, 0},     // turned by 30 degrees
      {200, 20},   // in antiphase: 180 degrees more
      {-120, 45},  //
      {10, 10},    // already in phase
  };
  const double amplitude = 1e-3;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "signal at " << c.signalDeg << ", reference at " << c.referenceDeg);
    given(amplitude, c.signalDeg, 19, 0, 5, 0, c.referenceDeg);
    const double d = (c.signalDeg - c.referenceDeg) * kPi / 180;
    const double turn = std::atan2(amplitude * std::sin(d), amplitude * std::cos(d)) * 180 / kPi;

    Autophase(p);

    // In antiphase the quadrature reading is only the rest of the settling, of either
    // sign: the turn is 180 or -180 degrees, the same reference.
    double off = p.lockin.phase - c.referenceDeg - turn;
    if (std::fabs(std::fabs(turn) - 180) < 1) off = std::remainder(off, 360.0);
    EXPECT_NEAR(off, 0.0, 1.0);
    EXPECT_FALSE(model.quadrature()) << "the phase command ends the quadrature state";
    EXPECT_NEAR(std::remainder(model.panel().phaseDeg - c.signalDeg, 360.0), 0.0, 1.0);
    TimedPause(p, 2.0f);
    EXPECT_NEAR(output(), amplitude, 0.001 * amplitude) << "the whole signal in phase";
  }
}

TEST_F(AutoAgainstTheModel, AutophaseRangesAnOverloadedInputBeforeReadingIt) {
  struct Case {
    double signalDeg;
    int sensitivity;
    int16_t overloadIndicator;
  };
  const Case cases[] = {
      // 5 mV at 60 degrees on the 10 uV range with low reserve: both readings would hold at
      // its headroom of 1 mV and give 45 degrees; autogain first takes the range above the
      // in-phase 2.5 mV.
      {60, 10, 1},
      // 5 mV at 80 degrees on the 2 mV range: the in-phase reading fits, the quadrature
      // one overloads and is ranged after "k19".
      {80, 17, 0},
  };
  const double amplitude = 5e-3;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "signal at " << c.signalDeg);
    given(amplitude, c.signalDeg, c.sensitivity, 0, 5, 0, 0);
    model.panel().dynamicReserve = 0;
    p.lockin.overload = c.overloadIndicator;
    const double rad = c.signalDeg * kPi / 180;
    const double ranged =
        c.overloadIndicator == 1 ? amplitude * std::cos(rad) : amplitude * std::sin(rad);
    const int chosen = expectedRange(ranged, 1, c.sensitivity);

    Autophase(p);

    EXPECT_EQ(model.panel().sensitivity, chosen);
    EXPECT_NEAR(p.lockin.phase, c.signalDeg, 1.0);
    EXPECT_EQ(model.panel().tc1, 5);
    EXPECT_EQ(model.panel().tc2, 0);
  }
}

}  // namespace
}  // namespace px
