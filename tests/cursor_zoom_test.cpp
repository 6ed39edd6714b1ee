// The cursor over the time display (its marker's column, its step that grows while keys come
// quickly, the readouts and the changed value), zoom and translate of the X-Y window, and
// autoscale in both displays.
#include "analysis/cursor_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/program.h"
#include "display/live_plot.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kLit = 1;

// A memory of 1000 points 2 ticks apart, trace 1 only, the window 0..2495 (window 5 of this
// layout) holding them all, on the 720 x 348 screen with nothing drawn: the marker's dots are the
// only pixels of the plot interior.
struct CursorRun : TestScreen {
  CursorRun() : TestScreen(testing::kMorning, testing::kHercules) {
    TraceStore& t = p.store;
    t.freshClock = 0;
    t.nextIndex = 1001;
    t.elapsedTicks = 2001;
    for (int i = 1; i <= 1000; ++i) {
      t.sampleTicks[i] = 2 * i;
      t.trace[1][i] = 0.001f * static_cast<float>(i % 17) - 0.008f;
    }
    t.windowStart = 0;
    t.windowEnd = t.windowLength = 2495;
    t.firstShown = 1;
    t.lastShown = 1000;
    t.windowIndex = 5;  // 4 ticks a column: the live plot draws the points over 500 columns
    t.shown[1] = 0;     // no dots: only the marker
  }
  // The screen column of the marker, or -1 when no column of the plot holds dots.
  int markerColumn() const {
    int found = -1;
    for (int x = 40; x <= 671; ++x) {
      if (count(device(x, 46, x, 214), kLit) > 0) {
        EXPECT_EQ(found, -1) << "a second marker column";
        found = x;
      }
    }
    return found;
  }
  // The marker's column over point i: the point's time spread over the window's 623 columns
  // from column 48, multiplied first and truncated.
  int columnOf(int i) const {
    const TraceStore& t = p.store;
    return 48 + (t.sampleTicks[i] - t.windowStart) * 623 / t.windowLength;
  }
  // The column of point i's dot: 4 ticks a column from the time axis's origin, column 48.
  int dotColumnOf(int i) const { return 48 + (p.store.sampleTicks[i] - p.store.windowStart) / 4; }
};

TEST(Cursor, TheStepGrowsToTwentyWhileKeysComeQuicklyAndTheMarkerStaysOnTheShownPoints) {
  {
    CursorRun s;
    s.p.store.firstShown = 11;  // the window's points are 11 .. 990
    s.p.store.lastShown = 990;
    struct Press {
      int tick;
      const char* key;
    };
    std::vector<Press> presses = {{20, "Home"}};
    int tick = 30;  // more than 7 ticks after Home: the first Right steps 1
    for (int n = 0; n < 25; ++n, tick += 3) presses.push_back({tick, "Right"});
    tick += 10;  // a pause
    presses.push_back({tick, "Right"});
    presses.push_back({tick + 3, "Left"});
    presses.push_back({tick + 20, "PgUp"});
    for (int n = 0; n < 3; ++n) presses.push_back({tick + 23 + 3 * n, "Right"});

    // The index after each press, from the rule: fewer than 7 ticks since the previous key
    // makes the step one larger (at most 20), else it is 1; the index stays within 11 .. 990.
    std::vector<int> expected;
    int i = (11 + 990) / 2, step = 1, last = 0;
    for (const Press& pr : presses) {
      const std::string key = pr.key;
      if (key == "Home") {
        i = 11;
      } else if (key == "PgUp") {
        i = 990;
      } else {
        step = pr.tick - last < 7 ? std::min(step + 1, 20) : 1;
        i = std::clamp(key == "Left" ? i - step : i + step, 11, 990);
      }
      last = pr.tick;
      expected.push_back(i);
    }
    std::vector<int> seen;
    int atStart = -2;
    s.when(10, [&] { atStart = s.markerColumn(); });
    for (const Press& pr : presses) {
      s.pressAt(pr.tick, pr.key);
      s.when(pr.tick + 2, [&] { seen.push_back(s.markerColumn()); });
    }
    s.pressAt(tick + 40, "Esc");
    cursorMenu(s.p);

    EXPECT_EQ(atStart, s.columnOf(500));
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t n = 0; n < seen.size(); ++n) {
      EXPECT_EQ(seen[n], s.columnOf(expected[n]))
          << "after press " << n << " (" << presses[n].key << "), index " << expected[n];
      EXPECT_NEAR(seen[n], s.dotColumnOf(expected[n]), 1) << "the marker stands on the dot";
    }
    EXPECT_EQ(*std::max_element(expected.begin(), expected.end()), 990);
    EXPECT_EQ(s.markerColumn(), -1) << "<Esc> takes the marker off";
  }
}

// The text the cursor's readouts show for a time of ticks and a value.
std::string timeReadout(int ticks) {
  char text[64];
  std::snprintf(text, sizeof text, "X = %15.3E sec", static_cast<double>(ticks) / 18.2);
  return text;
}
std::string valueReadout(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "Y = %15.5E", static_cast<double>(v));
  return text;
}

bool showsText(const TestScreen& s, int x, int y, const std::string& text) {
  TestScreen reference(testing::kMorning, testing::kHercules);
  DrawText(reference.p, x, y, static_cast<int>(text.size()), text);
  const TestScreen::Span row = s.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  return testing::region(s, row) == testing::region(reference, row);
}

TEST(Cursor, ReadsOutTheTimeInSecondsOf18Point2TicksAndTheValue) {
  CursorRun s;
  s.p.store.trace[1][501] = -2.5e-3f;
  bool time = false, value = false, timeAfter = false;
  s.when(5, [&] {
    time = showsText(s, 446, 290, timeReadout(1000));  // point 500
    value = showsText(s, 446, 310, valueReadout(s.p.store.trace[1][500]));
  });
  s.pressAt(10, "Right");  // 7 ticks or more after the start: one point
  s.when(13, [&] {
    timeAfter =
        showsText(s, 446, 290, timeReadout(1002)) && showsText(s, 446, 310, valueReadout(-2.5e-3f));
  });
  s.pressAt(15, "Esc");
  cursorMenu(s.p);
  EXPECT_EQ(timeReadout(1000), "X =       5.495E+01 sec");
  EXPECT_TRUE(time);
  EXPECT_TRUE(value);
  EXPECT_TRUE(timeAfter);
}

TEST(Cursor, F1PutsATypedValueIntoThePointAndPlotsItAgain) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // after F1
    float value;                    // of point 500 afterwards
    bool changed;                   // the memory marked changed
  } cases[] = {
      {"a number", {"0", ".", "0", "0", "5", "Enter"}, 0.005f, true},
      {"the same number", {"-", "0", ".", "0", "0", "4", "Enter"}, -0.004f, false},
      {"nothing typed", {"Enter"}, -0.004f, false},
      {"Esc", {"7", "Esc"}, -0.004f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CursorRun s;
    TraceStore& t = s.p.store;
    t.shown[1] = 1;
    t.trace[1][500] = -0.004f;
    RedrawRange(s.p);
    const int x = timeToX(s.p, t.sampleTicks[500]);
    const int oldRow = traceToY(s.p, 1, -0.004f);
    const int newRow = traceToY(s.p, 1, c.value);
    int tick = 5;
    s.pressAt(tick++, "F1");
    for (const char* k : c.keys) s.pressAt(tick++, k);
    s.pressAt(tick + 5, "Esc");  // leaves the cursor when the entry did not
    cursorMenu(s.p);
    EXPECT_EQ(t.trace[1][500], c.value);
    EXPECT_EQ(s.p.memory.unsaved, c.changed);
    // The point stands at its new row only; the marker is gone.
    EXPECT_EQ(s.pixel(x, newRow), kLit);
    if (newRow != oldRow) {
      EXPECT_EQ(s.pixel(x, oldRow), 0);
    }
  }
}

TEST(Cursor, AWindowWithoutPointsBeepsAndLeaves) {
  CursorRun s;
  s.p.store.firstShown = 12;
  s.p.store.lastShown = 11;
  cursorMenu(s.p);
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(s.markerColumn(), -1);
}

// --- zoom and translate --------------------------------------------------------------------------

TEST(ZoomTranslate, EachKeyMovesOneEndOrBothByAFifthOfTheSpan) {
  // A fifth of the span: X 2 .. 7 (span 5) moves by 1, Y -1 .. 3 (span 4) by 0.8.
  struct Case {
    const char* key;
    int xArray;  // 0: time
    float xLow, xHigh, yLow, yHigh;
  } cases[] = {
      {"Alt+2", 1, 2, 7, -1 + 0.8f, 3 - 0.8f},  // Y narrower
      {"Alt+8", 1, 2, 7, -1 - 0.8f, 3 + 0.8f},  // Y wider
      {"Alt+4", 1, 3, 6, -1, 3},                // X narrower
      {"Alt+6", 1, 1, 8, -1, 3},                // X wider
      {"Up", 1, 2, 7, -1 - 0.8f, 3 - 0.8f},     // the Y window down
      {"Down", 1, 2, 7, -1 + 0.8f, 3 + 0.8f},   // up
      {"Left", 1, 3, 8, -1, 3},                 // the X window up by 20 % of its span
      {"Right", 1, 1, 6, -1, 3},                // down
      {"Alt+6", 0, 1, 8, -1, 3},                // time: a low end above 0 moves as any
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << ", X array " << c.xArray);
    TestScreen s(testing::kMorning, testing::kHercules);
    s.p.screen.displayFormat = 2;
    s.p.scan.firstOperand = static_cast<int16_t>(c.xArray);
    s.p.scan.currentTrace = 2;
    AnalysisState& a = s.p.analysis;
    a.x = {2, 7, 5, false};
    a.y = {-1, 3, 4, false};
    const uint32_t drawn = a.plotsDrawn;
    const KeyStroke k = testing::key(c.key);
    EXPECT_TRUE(zoomTranslateKey(s.p, pollByte(k)));
    EXPECT_FLOAT_EQ(a.x.low, c.xLow);
    EXPECT_FLOAT_EQ(a.x.high, c.xHigh);
    EXPECT_FLOAT_EQ(a.x.span, c.xHigh - c.xLow);
    EXPECT_NEAR(a.y.low, c.yLow, 1e-6);
    EXPECT_NEAR(a.y.high, c.yHigh, 1e-6);
    EXPECT_EQ(a.plotsDrawn, drawn + 1);
  }
  TestScreen s;
  for (const char* other : {"F1", "Home", "a", "Enter"}) {
    EXPECT_FALSE(zoomTranslateKey(s.p, pollByte(testing::key(other)))) << other;
  }
}

TEST(ZoomTranslate, TheTimeAxisNeverStartsBelowZeroLinearOrLogarithmic) {
  for (bool log : {false, true}) {
    SCOPED_TRACE(log ? "logarithmic" : "linear");
    TestScreen s(testing::kMorning, testing::kHercules);
    s.p.screen.displayFormat = 2;
    s.p.scan.firstOperand = 0;
    AnalysisState& a = s.p.analysis;
    a.x = {0.5f, 10.5f, 10, log};
    for (const char* key : {"Alt+6", "Right", "Alt+6", "Right", "Right", "Alt+6"}) {
      zoomTranslateKey(s.p, pollByte(testing::key(key)));
      EXPECT_GE(a.x.low, 0) << key;
      EXPECT_FLOAT_EQ(a.x.span, a.x.high - a.x.low) << key;
    }
    EXPECT_EQ(a.x.low, 0);
  }
}

TEST(ZoomTranslate, ZoomingInStopsAtAMillionthOfTheLowEnd) {
  TestScreen s(testing::kMorning, testing::kHercules);
  s.p.screen.displayFormat = 2;
  s.p.scan.firstOperand = 1;
  AnalysisState& a = s.p.analysis;
  a.x = {1.0e6f, 1.0e6f + 2, 2, false};
  for (int n = 0; n < 4; ++n) zoomTranslateKey(s.p, 4);
  // Each press: low + 0.2 span; the span would be 0.6 of what it was, but not below
  // 1e-6 x low.
  float low = 1.0e6f, high = 1.0e6f + 2, span = 2;
  for (int n = 0; n < 4; ++n) {
    const float d = std::fabs(0.2f * span);
    low += d;
    high -= d;
    span = high - low;
    if (1.0e-6f * low > span) {
      span = 1.0e-6f * low;
      high = low + span;
    }
  }
  EXPECT_FLOAT_EQ(a.x.low, low);
  EXPECT_FLOAT_EQ(a.x.span, span);
  EXPECT_GE(a.x.span, 1.0e-6f * a.x.low);
}

// --- autoscale ---------------------------------------------------------------------------------

TEST(Autoscale, FitsTheAxisToTheDataWithAFifthOfTheSpreadEachSide) {
  struct Case {
    const char* name;
    bool xy;
    bool log;
    float from, to;  // the values of the range, evenly from .. to
    float low, span, high;
  } cases[] = {
      // Values between 1 and 3: 0.6 .. 3.4.
      {"time display", false, false, 1, 3, 1 - 0.2f * 2, 3.4f - 0.6f, 3 + 0.2f * 2},
      {"X-Y, the Y array", true, false, 1, 3, 1 - 0.2f * 2, 3.4f - 0.6f, 3 + 0.2f * 2},
      // Flat data: a window a millionth of the value wide around it.
      {"flat", true, false, 5, 5, 5 - 2.5e-6f, 5e-6f, (5 - 2.5e-6f) + 5e-6f},
      // A logarithmic axis: whole decades, decade(0.5) = -1 to decade(20) + 1 = 2.
      {"log", true, true, 0.5f, 20, -1, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CursorRun s;
    TraceStore& t = s.p.store;
    for (int i = 1; i <= 1000; ++i) t.trace[2][i] = 1000;  // outside the range: not counted
    for (int i = 100; i <= 200; ++i)
      t.trace[2][i] = c.from + (c.to - c.from) * static_cast<float>(i - 100) / 100.0f;
    t.quantity[2] = kPortX1;
    t.firstShown = 100;
    t.lastShown = 200;
    s.p.analysis.first = 100;
    s.p.analysis.last = 200;
    s.p.screen.displayFormat = c.xy ? 2 : 1;
    s.p.scan.firstOperand = 1;
    s.p.scan.currentTrace = 2;
    s.p.analysis.y.log = c.log;
    autoscale(s.p);
    EXPECT_FLOAT_EQ(c.xy ? s.p.analysis.y.low : t.yOrigin[2], c.low);
    EXPECT_FLOAT_EQ(c.xy ? s.p.analysis.y.span : t.ySpan[2], c.span);
    if (c.xy) {
      EXPECT_FLOAT_EQ(s.p.analysis.y.high, c.high);
    } else {
      EXPECT_EQ(s.p.analysis.first, 100);
    }
    EXPECT_EQ(s.beeps(), 0);
  }
}

TEST(Autoscale, TheTimeAxisHasNoMarginAndALogAxisOverZeroOnlyBeeps) {
  CursorRun s;
  TraceStore& t = s.p.store;
  s.p.screen.displayFormat = 2;
  s.p.analysis.first = 100;
  s.p.analysis.last = 200;
  s.p.scan.firstOperand = 0;
  autoscale(s.p, 0);
  EXPECT_FLOAT_EQ(s.p.analysis.x.low, static_cast<float>(t.sampleTicks[100]) / 18.2065f);
  EXPECT_FLOAT_EQ(s.p.analysis.x.high, static_cast<float>(t.sampleTicks[200]) / 18.2065f);

  s.p.scan.currentTrace = 1;
  t.trace[1][150] = 0;
  s.p.analysis.y = {-1, 1, 2, true};
  const uint32_t drawn = s.p.analysis.plotsDrawn;
  autoscale(s.p, 1);
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_FLOAT_EQ(s.p.analysis.y.low, -1);
  EXPECT_FLOAT_EQ(s.p.analysis.y.high, 1);
  EXPECT_EQ(s.p.analysis.plotsDrawn, drawn);
}

// --- the window arithmetic, without the display ------------------------------------------------

TEST(WindowArithmetic, ZoomAndTranslateMoveTheEndsByAFifthOfTheSpan) {
  struct Case {
    const char* what;
    XyAxis axis;
    int direction;
    bool zoom, floorAtZero;
    bool moves;
    float low, high, span;  // when it moves
  } cases[] = {
      {"zoom in", {2, 7, 5, false}, +1, true, false, true, 3, 6, 3},
      {"zoom out", {2, 7, 5, true}, -1, true, false, true, 1, 8, 7},
      {"translate down", {2, 7, 5, false}, -1, false, false, true, 1, 6, 5},
      {"translate a time axis below 0",
       {0.5f, 5.5f, 5, false},
       -1,
       false,
       true,
       true,
       0,
       4.5f,
       4.5f},
      {"translate an array below 0",
       {0.5f, 5.5f, 5, false},
       -1,
       false,
       false,
       true,
       -0.5f,
       4.5f,
       5},
      {"a window of no length at 0", {0, 0, 0, false}, +1, true, false, false, 0, 0, 0},
      {"beyond single precision", {-3e38f, 3e38f, 6e38f, false}, -1, true, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<XyAxis> w = zoomedWindow(c.axis, c.direction, c.zoom, c.floorAtZero);
    ASSERT_EQ(w.has_value(), c.moves);
    if (!w) continue;
    EXPECT_FLOAT_EQ(w->low, c.low);
    EXPECT_FLOAT_EQ(w->high, c.high);
    EXPECT_FLOAT_EQ(w->span, c.span);
    EXPECT_EQ(w->log, c.axis.log);
  }
  // Zooming in below a millionth of the low end stops at that width.
  const std::optional<XyAxis> narrow =
      zoomedWindow({1000, 1000.001f, 0.001f, false}, +1, true, false);
  ASSERT_TRUE(narrow.has_value());
  EXPECT_NEAR(narrow->span, 1.0e-3f, 1e-6f);
  EXPECT_FLOAT_EQ(narrow->high, narrow->low + narrow->span);
}

TEST(WindowArithmetic, AutoscaleFitsTheValuesWithTheirMarginOrDecades) {
  struct Case {
    const char* what;
    float minimum, maximum;
    bool log, margin;
    bool fits;
    float low, high;  // when it fits
  } cases[] = {
      {"linear with a fifth each side", 1, 6, false, true, true, 0, 7},
      {"the time axis without margin", 1, 6, false, false, true, 1, 6},
      {"logarithmic by decades", 0.5f, 20, true, true, true, -1, 2},
      {"logarithmic over zero", 0, 20, true, true, false, 0, 0},
      {"one value: a millionth round it", 3, 3, false, true, true, 3 - 1.5e-6f, 3 + 1.5e-6f},
      {"beyond single precision", -3e38f, 3e38f, false, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<XyAxis> w = autoscaledWindow(c.minimum, c.maximum, c.log, c.margin);
    ASSERT_EQ(w.has_value(), c.fits);
    if (!w) continue;
    EXPECT_NEAR(w->low, c.low, 1e-6f);
    EXPECT_NEAR(w->high, c.high, 1e-6f);
    EXPECT_NEAR(w->span, c.high - c.low, 1e-6f);
    EXPECT_EQ(w->log, c.log);
  }
}

}  // namespace
}  // namespace px
