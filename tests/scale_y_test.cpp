// Scale Y on a headless screen against a fake lock-in, driven by keys typed while the menu
// waits: zoom about the centre (with the minimum span), typed limits (message 3 and the
// upper limit asked again, <Esc> and F1, a range the floats cannot hold), autoscale before
// any scan and over the shown points (flat data, values that are not finite), a hidden
// trace that only gets its stored range, and the menu's texts at their places.
#include "analysis/scale_y.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "display/axes.h"
#include "display/live_plot.h"
#include "display/status_area.h"
#include "support/fake_transport.h"
#include "support/region.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

// Trace 1 records the output (shown in slot 1) over -2 .. 6; the lock-in answers "g" with
// the sensitivity code and "f" with the frequency.
struct ScaleScreen : TestScreen {
  ScaleScreen() {
    line.answer = [this](const std::string& command) {
      const char c = command.empty() ? ' ' : command[0];
      return c == 'g' ? sensitivity : c == 'f' ? frequency : std::string("0");
    };
    p.store.yOrigin[1] = -2;
    p.store.ySpan[1] = 8;
  }
  std::string sensitivity = "11";  // 20 uV
  std::string frequency = "1.25E3";
  testing::FakeTransport line{p};

  // Key names ("Enter", "F2") are pressed; other texts are typed, a key for each character.
  // One key a tick from the next tick on, so that no run of keys overfills the key buffer.
  void keys(std::initializer_list<std::string> names) {
    int tick = ticks();
    for (const std::string& n : names) {
      const bool named = n.size() > 1 && keyFromName(n).has_value();
      for (const std::string& k : named ? std::vector<std::string>{n} : characters(n))
        pressAt(++tick, k.c_str());
    }
  }
  static std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  // Trace k records quantity q with these values at samples 1.., 2 ticks apart; every
  // sample lies in the window.
  void record(int k, int q, const std::vector<float>& values) {
    TraceStore& t = p.store;
    t.quantity[static_cast<size_t>(k)] = static_cast<int16_t>(q);
    for (size_t i = 0; i < values.size(); ++i) {
      t.sampleTicks[static_cast<int>(i) + 1] = 2 * static_cast<int32_t>(i + 1);
      t.trace[static_cast<size_t>(k)][static_cast<int>(i) + 1] = values[i];
    }
    t.nextIndex = static_cast<int16_t>(values.size() + 1);
    t.firstShown = 1;
    t.lastShown = static_cast<int16_t>(values.size());
    t.freshClock = 0;
  }
  // The main screen's plot part: frame, status header, the shown traces' axes, the points.
  void drawPlot() {
    platform.kit().FrameRect(p.screen.plotFrame);
    DrawStatusArea(p, 0);
    for (int slot = 1; slot <= 2; ++slot) {
      const int k = p.store.slotTrace[static_cast<size_t>(slot)];
      if (k < 1 || k > 3) continue;
      drawYAxis(p, slot, p.store.yOrigin[static_cast<size_t>(k)],
                p.store.ySpan[static_cast<size_t>(k)], k);
    }
    if (p.store.freshClock == 0) RedrawRange(p);
  }
  float origin(int k) const { return p.store.yOrigin[static_cast<size_t>(k)]; }
  float span(int k) const { return p.store.ySpan[static_cast<size_t>(k)]; }
};

std::vector<float> ramp(int n, float from, float to) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(from + (to - from) * static_cast<float>(i) / (n - 1));
  return v;
}

// True when the text at (x, y) looks as DrawText draws it in that style on a fresh screen.
bool showsText(const TestScreen& s, int x, int y, const std::string& text, int style) {
  TestScreen ref;
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  const TestScreen::Span r = s.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (s.fb().at(px, py) != ref.fb().at(px, py)) return false;
  return true;
}

// The limits line as the menu writes it: "Ymin=" and a 12-character exponent form with one
// digit before the point.
std::string limitText(const char* name, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%s=%12.4E", name, v);
  return text;
}

bool showsLimits(const TestScreen& s, double low, double high) {
  return showsText(s, 380, 330, limitText("Ymin", low), kStyleNormal) &&
         showsText(s, 560, 330, limitText("Ymax", high), kStyleNormal);
}

// The stored floats against the range computed here: the origin to a millionth of the
// range's size, the span to a millionth of itself plus what the origin's rounding leaves.
void expectRange(const ScaleScreen& s, int k, double origin, double span) {
  EXPECT_NEAR(s.origin(k), origin, 1e-6 * std::max(std::fabs(origin), std::fabs(span)));
  EXPECT_NEAR(s.span(k), span, 1e-6 * std::fabs(span) + 1e-7 * std::fabs(origin));
}

// --- zoom -------------------------------------------------------------------------------------

struct ZoomCase {
  const char* name;
  float origin, span;
  std::vector<const char*> keys;  // each Up or Down
};

TEST(ScaleYZoom, EachKeyMovesBothEndsByAFifthOfTheSpanAboutTheCentre) {
  const ZoomCase cases[] = {
      {"one Up widens by 40 %", -2, 8, {"Up"}},
      {"Down then Up gives 0.84, not the old span", -2, 8, {"Down", "Up"}},
      {"a negative range", -7.5f, 0.5f, {"Down", "Down", "Up"}},
      // 0.6 x 0.012 is below a millionth of the origin: the span stays at that.
      {"large values keep a millionth of the origin", 1e4f, 0.012f, {"Down", "Down"}},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleScreen s;
    s.record(1, kOutput, ramp(20, c.origin, c.origin + c.span));
    s.p.store.yOrigin[1] = c.origin;
    s.p.store.ySpan[1] = c.span;
    double origin = c.origin, span = c.span;
    for (const char* k : c.keys) {
      s.press(k);
      const double d = (std::string(k) == "Up" ? 0.2 : -0.2) * std::fabs(span);
      origin -= d;
      span = std::max(span + 2 * d, 1e-6 * origin);
    }
    s.press("Esc");
    scaleY(s.p);
    expectRange(s, 1, origin, span);
    testing::expectNormalStyle(s);
  }
}

TEST(ScaleYZoom, FiveDownPressesLeaveThreeFifthsToTheFifthAboutAFixedCentreAndRedraw) {
  ScaleScreen s;
  s.record(1, kOutput, ramp(60, -3, 7));
  s.drawPlot();
  bool limitsAfterEach = true;
  double expectedSpan = 8;
  for (int n = 1; n <= 5; ++n) {
    s.pressAt(2 * n, "Down");
    expectedSpan *= 0.6;
    const double span = expectedSpan;
    s.when(2 * n + 1, [&s, &limitsAfterEach, span] {
      limitsAfterEach = limitsAfterEach && showsLimits(s, 2 - span / 2, 2 + span / 2);
    });
  }
  s.pressAt(12, "Esc");
  scaleY(s.p);

  expectRange(s, 1, 2 - 8 * std::pow(0.6, 5) / 2, 8 * std::pow(0.6, 5));
  EXPECT_TRUE(limitsAfterEach) << "the limits are shown after every key";
  // The plot and the slot's axis are those of the new range.
  ScaleScreen ref;
  ref.record(1, kOutput, ramp(60, -3, 7));
  ref.p.store.yOrigin[1] = s.origin(1);
  ref.p.store.ySpan[1] = s.span(1);
  ref.drawPlot();
  EXPECT_TRUE(testing::sameRegion(s, ref, s.device(0, 0, 719, 249)));
  EXPECT_EQ(s.beeps(), 0);
}

// --- typed limits ----------------------------------------------------------------------------

struct EntryCase {
  const char* name;
  std::initializer_list<std::string> keys;  // key names and typed texts
  bool changes;
  double low, high;  // the limits typed (or kept) when it changes
};

TEST(ScaleYEntry, TypedLimitsSetOriginAndSpan) {
  const EntryCase cases[] = {
      {"both typed", {"F2", "1", "Enter", "5", "Enter"}, true, 1, 5},
      {"a blank lower limit keeps it", {"F2", "Enter", "5", "Enter"}, true, -2, 5},
      {"a blank upper limit keeps it", {"F2", "0", "Enter", "Enter"}, true, 0, 6},
      {"with exponents", {"F2", "-2.5e-3", "Enter", "1E-3", "Enter"}, true, -2.5e-3, 1e-3},
      // 10000.001 is 10000.0009765625 in a float: the span widens to a millionth of 10000.
      {"close large limits", {"F2", "10000", "Enter", "10000.001", "Enter"}, true, 1e4, 10000.001},
      {"<Esc> at the lower limit", {"F2", "3", "Esc"}, false, 0, 0},
      // F1 as the first key of a field, then <CR>.
      {"F1 at the upper limit", {"F2", "1", "Enter", "F1", "Enter"}, false, 0, 0},
      {"<Esc> in the menu", {"Esc"}, false, 0, 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleScreen s;
    s.record(1, kOutput, ramp(20, 0, 1));
    s.keys(c.keys);
    scaleY(s.p);
    if (c.changes) {
      const double span = std::max(c.high - c.low, 1e-6 * c.low);
      expectRange(s, 1, c.low, span);
    } else {
      EXPECT_EQ(s.origin(1), -2);
      EXPECT_EQ(s.span(1), 8);
    }
    EXPECT_EQ(s.beeps(), 0);
    testing::expectNormalStyle(s);
  }
}

TEST(ScaleYEntry, LimitsNotAboveEachOtherShowMessageThreeAndTheUpperLimitIsAskedAgain) {
  for (const char* upper : {"2", "1.5"}) {  // equal to the lower limit 2, and below it
    SCOPED_TRACE(upper);
    ScaleScreen s;
    s.record(1, kOutput, ramp(20, 0, 1));
    s.p.store.scanStopped = 0;
    s.p.scan.samplingEnabled = 0xFF;
    bool prompt = false, message = false, askedAgain = false;
    s.pressAt(2, "F2");
    s.when(4, [&] {
      prompt = showsText(s, 370, 270, "Enter Y min: ", kStyleNormal) &&
               showsText(s, 370, 285, "\x1A", kStyleNormal);
    });
    s.when(5, [&] { s.typeText("2"); });
    s.pressAt(6, "Enter");
    s.when(8, [&] { s.typeText(upper); });
    s.pressAt(10, "Enter");
    s.when(14, [&] {
      // The message panel with message 3, centred.
      TestScreen ref;
      DrawPanel(ref.p);
      SetPanelStyle(ref.p);
      DrawText(ref.p, 360 - 9 * 19 / 2, 140, 19, "Ymin must be < Ymax");
      DrawText(ref.p, 297, 180, 14, "<CR> to Resume");
      message = testing::sameRegion(s, ref, s.device(200, 100, 519, 200));
    });
    s.pressAt(16, "Enter");
    s.when(19, [&] { askedAgain = showsText(s, 370, 270, "Enter Y max: ", kStyleNormal); });
    s.when(20, [&] { s.typeText("3"); });
    s.pressAt(21, "Enter");
    scaleY(s.p);

    EXPECT_TRUE(prompt);
    EXPECT_TRUE(message);
    EXPECT_TRUE(askedAgain);
    expectRange(s, 1, 2, 1);
    EXPECT_EQ(s.beeps(), 1) << "the message's beep";
    EXPECT_EQ(s.p.store.scanStopped, 1) << "the message box stops the scan";
    EXPECT_EQ(s.p.scan.samplingEnabled, 0);
  }
}

TEST(ScaleYEntry, LimitsWhoseSpanNoFloatHoldsAreRefusedWithABeep) {
  for (const char* lower : {"-3e38", "-Inf"}) {
    SCOPED_TRACE(lower);
    ScaleScreen s;
    s.record(1, kOutput, ramp(20, 0, 1));
    s.drawPlot();
    s.press("F2");
    s.typeText(lower);
    s.press("Enter");
    s.typeText("3e38");
    s.press("Enter");
    scaleY(s.p);
    EXPECT_EQ(s.origin(1), -2);
    EXPECT_EQ(s.span(1), 8);
    EXPECT_EQ(s.beeps(), 1);
  }
}

// --- autoscale -------------------------------------------------------------------------------

TEST(ScaleYAutoscale, BeforeAnyScanGivesTheQuantitysDefaultRange) {
  // The full-scale sensitivity of code 11 is 20 uV (10 nV, 20 nV, 50 nV, 100 nV, ...).
  const double fullScale = 20e-6;
  auto frequencySpan = [](double f) {
    f = std::max(f, 100.0);
    return std::pow(10.0, std::trunc(std::log10(f) + 0.001) + 1);
  };
  struct Case {
    int code;
    const char* frequency;
    double origin, span;
    const char* command;  // the reading it takes
  } cases[] = {
      {kOutput, "", -fullScale, 2 * fullScale, "g"},
      {kMagnitude, "", 0, 2 * fullScale, "g"},
      {kPhase, "", -90, 180, nullptr},
      {kFrequency, "50", 0, frequencySpan(50), "f"},
      {kFrequency, "1.25E3", 0, frequencySpan(1250), "f"},
      {kFrequency, "999.9", 0, frequencySpan(999.9), "f"},
      {kPortX1 + 2, "", -10.4, 20.8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.frequency);
    ScaleScreen s;
    s.frequency = c.frequency;
    s.p.store.quantity[1] = static_cast<int16_t>(c.code);
    ASSERT_EQ(s.p.store.freshClock, 1);
    s.drawPlot();
    const std::vector<uint8_t> plot = testing::region(s, s.device(48, 46, 671, 214));
    s.press("F1");
    scaleY(s.p);
    expectRange(s, 1, c.origin, c.span);
    EXPECT_EQ(s.line.commands(),
              c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{});
    EXPECT_EQ(testing::region(s, s.device(48, 46, 671, 214)), plot)
        << "nothing is plotted before a scan";
  }
}

TEST(ScaleYAutoscale, FitsTheShownPointsWithAFifthOfTheirSpreadAtEachEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> values;
    int firstShown, lastShown;
    bool changes;
  } cases[] = {
      {"values from 1 to 3", ramp(30, 1, 3), 1, 30, true},
      {"only the shown points count", {100, 1, 2, 3, -100}, 2, 4, true},
      {"values that are not finite take no part", {2, nan, 1, inf, 3, -inf}, 1, 6, true},
      {"flat data", {5, 5, 5}, 1, 3, true},
      {"flat data at zero", {0, 0}, 1, 2, true},
      {"values near the float's limit", {-1e38f, 1e38f}, 1, 2, true},
      {"flat data near the float's limit", {3e38f, 3e38f}, 1, 2, true},
      {"a range beyond the float's limit", {-3e38f, 3e38f}, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleScreen s;
    s.record(2, kPortX1, c.values);
    s.p.store.firstShown = static_cast<int16_t>(c.firstShown);
    s.p.store.lastShown = static_cast<int16_t>(c.lastShown);
    s.p.store.yOrigin[2] = 4;
    s.p.store.ySpan[2] = 2;
    s.keys({"Right", "Enter", "F1"});  // trace 2 of the two that hold data
    scaleY(s.p);

    double lo = INFINITY, hi = -INFINITY;
    for (int i = c.firstShown; i <= c.lastShown; ++i) {
      const double v = c.values[static_cast<size_t>(i - 1)];
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    const double m = std::max({std::fabs(lo), std::fabs(hi), 1e-8});
    double low = lo - 0.2 * (hi - lo), span = 1.4 * (hi - lo);
    if ((hi - lo) / m <= 1e-6) {
      span = 1e-6 * m;
      low = (hi + lo) / 2 - span / 2;
    }
    if (c.changes) {
      expectRange(s, 2, low, span);
      EXPECT_EQ(s.p.scan.currentTrace, 2);
      EXPECT_EQ(s.p.analysis.first, c.firstShown);
      EXPECT_EQ(s.p.analysis.last, c.lastShown);
      EXPECT_EQ(s.beeps(), 1) << "the chooser's beep";
    } else {
      EXPECT_EQ(s.origin(2), 4);
      EXPECT_EQ(s.span(2), 2);
      EXPECT_EQ(s.beeps(), 2) << "the chooser's and the refusal's";
    }
    EXPECT_TRUE(std::isfinite(s.origin(2)) && std::isfinite(s.span(2)));
  }
}

TEST(ScaleYAutoscale, FromOneToThreeGivesPointSixToThreePointFour) {
  ScaleScreen s;
  s.record(1, kOutput, {1, 3, 2, 1.5f});
  s.drawPlot();
  s.press("F1");
  scaleY(s.p);
  expectRange(s, 1, 0.6, 2.8);
  // The axis of slot 1 is drawn again for the new range.
  TestScreen ref;
  ref.p.store.quantity[1] = kOutput;
  drawYAxis(ref.p, 1, s.origin(1), s.span(1), 1);
  EXPECT_TRUE(testing::sameRegion(s, ref, s.device(0, 0, 46, 220)));
}

TEST(ScaleYAutoscale, WithNoStoredPointInTheWindowBeepsAndKeepsTheRange) {
  ScaleScreen s;
  s.record(1, kPhase, {10, 20});
  s.p.store.firstShown = 3;  // the window lies after the last sample
  s.p.store.lastShown = 2;
  const float origin = s.origin(1), span = s.span(1);
  s.press("F1");
  scaleY(s.p);
  EXPECT_EQ(s.origin(1), origin);
  EXPECT_EQ(s.span(1), span);
  EXPECT_EQ(s.beeps(), 1);
}

// --- hidden traces, the menu's look --------------------------------------------------------

TEST(ScaleY, AHiddenTraceChangesOnlyItsStoredRangeAndShowsItWhenSwitchedOn) {
  ScaleScreen s;
  s.record(1, kOutput, ramp(40, -1, 5));
  TraceStore& t = s.p.store;
  t.quantity[2] = kPortX1;
  for (int i = 1; i <= 40; ++i) t.trace[2][i] = static_cast<float>(i);
  t.yOrigin[2] = 0;
  t.ySpan[2] = 50;
  s.drawPlot();
  const std::vector<uint8_t> above = testing::region(s, s.device(0, 0, 719, 249));
  const std::vector<uint8_t> lowerLeft = testing::region(s, s.device(0, 250, 359, 347));

  s.keys({"Right", "Enter", "Down", "Down", "Esc"});
  scaleY(s.p);

  expectRange(s, 2, 0 + 10 + 6, 50 * 0.36);  // 0.2 x 50 and then 0.2 x 30 at each end
  EXPECT_EQ(s.origin(1), -2);
  EXPECT_EQ(s.span(1), 8);
  EXPECT_EQ(testing::region(s, s.device(0, 0, 719, 249)), above) << "plot, axes and header";
  EXPECT_EQ(testing::region(s, s.device(0, 250, 359, 347)), lowerLeft);

  toggleShown(s.p, 2);  // into slot 2, with its new range
  TestScreen ref;
  ref.p.store.quantity[2] = kPortX1;
  drawYAxis(ref.p, 2, s.origin(2), s.span(2), 2);
  EXPECT_TRUE(testing::sameRegion(s, ref, s.device(673, 0, 719, 220)));
}

TEST(ScaleY, TheMenuShowsItsTextsTheLimitsAndThePrompt) {
  ScaleScreen s;
  s.record(1, kOutput, ramp(20, 0, 1));
  s.record(3, kPhase, ramp(20, -40, 40));
  s.p.store.yOrigin[3] = -90;
  s.p.store.ySpan[3] = 180;
  const int foreground = s.p.screen.colorTable[2];
  bool chooser = false, menu = false, lines = false, limits = false, prompt = false;
  s.when(3, [&] { chooser = showsText(s, 427, 290, "Select Array to be Scaled", kStyleNormal); });
  s.pressAt(4, "Left");  // from trace 1 back round to trace 3
  s.pressAt(5, "Enter");
  s.when(8, [&] {
    const std::string label(labelOf(kPhase).substr(0, static_cast<size_t>(labelLength(kPhase))));
    menu = showsText(s, 560, 267, "Scaling ", kStyleHighlight) &&
           showsText(s, 632, 267, label, kStyleHighlight) &&
           showsText(s, 370, 270, "F1  Autoscale", kStyleNormal) &&
           showsText(s, 370, 290, "F2  Enter Value", kStyleNormal) &&
           showsText(s, 560, 290, "\x12", kStyleNormal) &&
           showsText(s, 587, 290, "Zoom", kStyleNormal);
    lines = s.pixel(545, 255) == foreground && s.pixel(400, 300) == foreground &&
            s.pixel(700, 274) == foreground;
    limits = showsLimits(s, -90, 90);
  });
  s.pressAt(9, "F2");
  s.when(12, [&] {
    prompt = showsText(s, 370, 270, "Enter Y min: ", kStyleNormal) &&
             showsText(s, 370, 285, "\x1A", kStyleNormal);
  });
  s.pressAt(13, "Esc");
  scaleY(s.p);

  EXPECT_TRUE(chooser);
  EXPECT_TRUE(menu);
  EXPECT_TRUE(lines);
  EXPECT_TRUE(limits);
  EXPECT_TRUE(prompt);
  EXPECT_EQ(s.origin(3), -90);
  EXPECT_EQ(s.span(3), 180);
  testing::expectNormalStyle(s);
}

}  // namespace
}  // namespace px
