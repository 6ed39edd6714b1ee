// X-Y format on a headless screen, driven by keys typed while it waits: the whole sequence
// from the region to the way back (the memory in time order again, the window as it was, the
// memory's saved state untouched), the ways out of the region and the quantity choice, the
// set-up's windows and message 12, the text mode, and the data-reduction menu with the
// picture under it.
#include "xy/xy_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "display/axes.h"
#include "display/xy_plot.h"
#include "support/screen_fixture.h"
#include "xy/data_reduction.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kLit = 1;

// Keys one a tick from the given tick on; returns the tick after the last one.
int typeFrom(TestScreen& s, int tick, std::initializer_list<const char*> names) {
  for (const char* n : names) s.pressAt(tick++, n);
  return tick;
}

// A memory of 300 points 2 ticks apart on the 720 x 348 screen, three traces of their own
// (the output, X1 scattered, X2), the window 0..311 of the file layout, the main screen
// drawn again by a hook that only counts.
struct XyRun : TestScreen {
  int mainScreens = 0;
  explicit XyRun(int points = 300) : TestScreen(testing::kMorning, testing::kHercules) {
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kPortX1 + 1, kEmpty};
    t.freshClock = 0;
    t.nextIndex = static_cast<int16_t>(points + 1);
    t.elapsedTicks = 2 * points + 1;
    uint32_t r = 12345;
    for (int i = 1; i <= points; ++i) {
      r = r * 1664525u + 1013904223u;
      t.sampleTicks[i] = 2 * i;
      t.trace[1][i] = 0.01f * std::sin(0.05f * static_cast<float>(i));
      t.trace[2][i] = static_cast<float>(r >> 8) / 16777216.0f * 4.0f - 1.0f;
      t.trace[3][i] = 0.5f + 0.03f * static_cast<float>(i);
    }
    t.yOrigin[3] = 0;
    t.ySpan[3] = 10;
    p.hooks.redrawMainScreen = [this](Program&) { ++mainScreens; };
  }
};

bool sameColumns(const TraceStore& a, const TraceStore& b) {
  for (int i = 1; i <= TraceStore::kCapacity; ++i) {
    if (a.sampleTicks[i] != b.sampleTicks[i]) return false;
    for (size_t k = 1; k <= 3; ++k)
      if (std::bit_cast<uint32_t>(a.trace[k][i]) != std::bit_cast<uint32_t>(b.trace[k][i]))
        return false;
  }
  return true;
}

// The region over the whole window (Home and PgUp at the edges), X = X1 (two steps right of
// time), Y = the next array (X2), the options as they stand.
int pickWholeWindowX1VsX2(TestScreen& s, int tick) {
  return typeFrom(s, tick,
                  {"Home", "Enter", "PgUp", "Enter", "Right", "Right", "Enter", "Enter", "Enter",
                   "Enter", "Enter", "Enter"});
}

TEST(XyFormat, LeavingAPlotAgainstAnArrayPutsTheMemoryBackInTimeOrder) {
  XyRun s;
  const TraceStore before = s.p.store;
  const int afterKeys = pickWholeWindowX1VsX2(s, 1);
  bool plotted = false, sorted = false, thirdInPlace = false;
  s.when(afterKeys + 20, [&] {
    const TraceStore& t = s.p.store;
    plotted = s.p.screen.displayFormat == 2;
    sorted = std::is_sorted(&t.trace[2][1], &t.trace[2][155] + 1) &&
             !std::is_sorted(&t.sampleTicks[1], &t.sampleTicks[155] + 1);
    thirdInPlace = std::equal(&t.trace[1][1], &t.trace[1][300] + 1, &before.trace[1][1]);
  });
  s.pressAt(afterKeys + 21, "Esc");  // the plot
  s.pressAt(afterKeys + 40, "Esc");  // the next region
  xyFormat(s.p);

  // The window 0..311 was clipped to the first stamp, 2: 309 ticks from 2. Home and PgUp put
  // the edges at 2 and 2 + 309, which hold points 1 .. 155.
  EXPECT_EQ(s.p.analysis.first, 1);
  EXPECT_EQ(s.p.analysis.last, 155);
  EXPECT_TRUE(plotted);
  EXPECT_TRUE(sorted) << "X1 in order over the region, the time stamps moved with it";
  EXPECT_TRUE(thirdInPlace) << "the array that is neither X nor Y stays";
  // Back: every column as it was (the stamps whole tick counts, bit for bit), the window as
  // it was, time the X quantity again, the memory not marked changed.
  const TraceStore& t = s.p.store;
  EXPECT_TRUE(sameColumns(t, before));
  EXPECT_EQ(t.windowStart, before.windowStart);
  EXPECT_EQ(t.windowEnd, before.windowEnd);
  EXPECT_EQ(t.windowLength, before.windowLength);
  EXPECT_EQ(s.p.scan.firstOperand, 0);
  EXPECT_EQ(s.p.scan.currentTrace, 3);
  EXPECT_FALSE(s.p.analysis.sortedByX);
  EXPECT_FALSE(s.p.memory.unsaved);
  EXPECT_EQ(s.p.screen.displayFormat, 1);
  EXPECT_NE(s.p.plot.timeMapping, kProportionalMapping);
  EXPECT_EQ(s.mainScreens, 1);
}

TEST(XyFormat, AnEscapeAtAnEdgeOrARegionOfOnePointEndsItWithTheWindowAsItWas) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    int beeps;
  } cases[] = {
      {"Esc at the left edge", {"Esc"}, 0},
      {"Esc at the right edge", {"Enter", "Esc"}, 1},
      // Both edges at the first column: the region holds the first point only.
      {"one point", {"Home", "Enter", "Home", "Enter"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XyRun s;
    const TraceStore before = s.p.store;
    int tick = 1;
    for (const char* k : c.keys) s.pressAt(tick++, k);
    xyFormat(s.p);
    EXPECT_EQ(s.beeps(), c.beeps);
    EXPECT_TRUE(sameColumns(s.p.store, before));
    EXPECT_EQ(s.p.store.windowStart, before.windowStart);
    EXPECT_EQ(s.p.store.windowEnd, before.windowEnd);
    EXPECT_EQ(s.p.store.windowLength, before.windowLength);
    EXPECT_EQ(s.p.screen.displayFormat, 1);
    EXPECT_EQ(s.mainScreens, 0);
  }
}

TEST(XyFormat, FewerThanFourPointsDoNothing) {
  XyRun s(3);
  const std::vector<uint8_t> screen = s.pixels();
  xyFormat(s.p);
  EXPECT_EQ(s.pixels(), screen);
  EXPECT_EQ(s.beeps(), 0);
}

TEST(XyFormat, AbandoningTheQuantityChoiceTakesTheEdgesOffAndAsksForTheRegionAgain) {
  for (const char* abandon : {"Esc", "Home", "PgUp"}) {
    SCOPED_TRACE(abandon);
    XyRun s;
    // The edges' cursor lines stand at columns 0 and 623 (x 48 and 671) once both are picked.
    auto edgeDots = [&] {
      return s.count(s.device(48, 46, 48, 214), kLit) + s.count(s.device(671, 46, 671, 214), kLit);
    };
    int clean = -1, marked = -1, again = -1;
    s.when(2, [&] { clean = edgeDots(); });
    int tick = typeFrom(s, 3, {"Home", "Enter", "PgUp", "Enter"});
    s.when(tick + 1, [&] { marked = edgeDots(); });
    s.pressAt(tick + 2, abandon);
    s.when(tick + 12, [&] { again = edgeDots(); });
    s.pressAt(tick + 13, "Esc");
    xyFormat(s.p);
    EXPECT_GT(marked, clean);
    EXPECT_EQ(again, clean);
    EXPECT_EQ(s.beeps(), 2);  // the left edge taken, the choice abandoned
    EXPECT_EQ(s.p.scan.firstOperand, 1) << "the X choice never taken";
  }
}

// --- the set-up -----------------------------------------------------------------------------

struct SetUpRun : XyRun {
  SetUpRun() {
    p.analysis.first = 10;
    p.analysis.last = 60;
  }
  void values(int trace, float low, float high) {
    for (int i = 10; i <= 60; ++i)
      p.store.trace[static_cast<size_t>(trace)][i] =
          low + (high - low) * static_cast<float>(i - 10) / 50.0f;
  }
};

TEST(XySetUp, AxisWindowsFromTheDataInDecadesOrAsTheTraceIsScaled) {
  struct Case {
    const char* name;
    int xArray;
    float xLow, xHigh;  // the X data's extremes
    bool xLog;
    float yLow, yHigh;  // the Y data's (trace 3, scaled 0 .. 10)
    bool yLog;
    XyAxis x, y;  // the windows expected
  };
  auto decades = [](float low, float high) {
    XyAxis a;
    a.low = std::floor(std::log10(low));
    a.high = std::floor(std::log10(high)) + 1;
    a.span = a.high - a.low;
    a.log = true;
    return a;
  };
  auto linear = [](float low, float high) {
    XyAxis a;
    a.low = low;
    a.high = high;
    a.span = high - low;
    return a;
  };
  const Case cases[] = {
      // From 0.5 to 20: decades -1 .. 2 (three, not short); from 2 to 9 one decade.
      {"log X 0.5 .. 20, log Y 2 .. 9", 2, 0.5f, 20, true, 2, 9, true, decades(0.5f, 20),
       decades(2, 9)},
      // A linear Y axis takes the trace's own scale (0 .. 10), not the data's.
      {"linear", 2, -3, 5, false, 2, 9, false, linear(-3, 5), linear(0, 10)},
      // All X equal: half to one and a half times the value.
      {"X all equal", 2, 4, 4, false, 2, 9, false, linear(2, 6), linear(0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpRun s;
    s.values(c.xArray, c.xLow, c.xHigh);
    s.values(3, c.yLow, c.yHigh);
    s.p.scan.firstOperand = static_cast<int16_t>(c.xArray);
    s.p.scan.currentTrace = 3;
    s.p.analysis.x.log = c.xLog;
    s.p.analysis.y.log = c.yLog;
    xySetUp(s.p);
    const AnalysisState& a = s.p.analysis;
    EXPECT_EQ(a.pointCount, 51);
    for (auto [got, want] : {std::pair{a.x, c.x}, std::pair{a.y, c.y}}) {
      EXPECT_FLOAT_EQ(got.low, want.low);
      EXPECT_FLOAT_EQ(got.high, want.high);
      EXPECT_FLOAT_EQ(got.span, want.span);
      EXPECT_EQ(got.log, want.log);
    }
    EXPECT_EQ(s.p.screen.displayFormat, 2);
    EXPECT_EQ(s.beeps(), 0);
  }
}

TEST(XySetUp, ALogAxisOverAValueAtOrBelowZeroTurnsLinearWithMessage12) {
  for (float lowest : {0.0f, -1.5f}) {
    SCOPED_TRACE(lowest);
    SetUpRun s;
    s.values(3, lowest, 4);
    s.p.scan.firstOperand = 0;
    s.p.scan.currentTrace = 3;
    s.p.analysis.y.log = true;
    // The message on its panel while it waits for <CR>.
    TestScreen reference(testing::kMorning, testing::kHercules);
    DrawPanel(reference.p);
    SetPanelStyle(reference.p);
    const MessageEntry& m = messageEntry(12);
    DrawText(reference.p, 360 - 9 * m.length / 2, 140, m.length, m.text);
    bool shown = false;
    s.when(5, [&] {
      const TestScreen::Span row = s.textRow(206, 513, 140);
      shown = region(s, row) == region(reference, row);
    });
    s.pressAt(6, "Enter");
    xySetUp(s.p);
    EXPECT_EQ(std::string(m.text.substr(0, 24)), "Changing to Linear Axes!");
    EXPECT_TRUE(shown);
    EXPECT_EQ(s.beeps(), 1);
    EXPECT_FALSE(s.p.analysis.y.log);
    EXPECT_FLOAT_EQ(s.p.analysis.y.low, 0);  // the trace's own scale, 0 .. 10
    EXPECT_FLOAT_EQ(s.p.analysis.y.high, 10);
  }
}

// --- the text mode ------------------------------------------------------------------------------

TEST(XyTextMode, TypedTextAndTheCursorKeysPlaceCharactersWithinTheScreen) {
  TestScreen s(testing::kMorning, testing::kHercules);
  s.p.screen.displayFormat = 2;
  typeFrom(s, 1,
           {"A", "B",    "Backspace", "Enter", "H",  "K",  "Down", "Down", "Left", "M",  "PgDn",
            "Z", "PgUp", "Up",        "Up",    "Up", "Up", "Up",   "Up",   "Up",   "Up", "Q"});
  int tick = 30;
  for (int n = 0; n < 26; ++n) s.pressAt(tick++, "Right");
  s.pressAt(tick++, "W");
  s.pressAt(tick + 1, "Esc");
  xyTextMode(s.p);

  // A at the start; B typed and taken back; <CR> goes 15 rows down in the same column; H and
  // K are letters, not cursor keys; two Downs and a Left put M 4 rows lower over K; PgDn goes
  // to row 343; PgUp back to the start, where eight Ups stop at row 0; 26 Rights stop at
  // x 710.
  TestScreen reference(testing::kMorning, testing::kHercules);
  DrawText(reference.p, 500, 14, 1, "A");
  DrawText(reference.p, 509, 29, 2, "HK");
  DrawText(reference.p, 518, 33, 1, "M");
  DrawText(reference.p, 527, 343, 1, "Z");
  DrawText(reference.p, 500, 0, 1, "Q");
  DrawText(reference.p, 710, 0, 1, "W");
  EXPECT_EQ(s.pixels(), reference.pixels());
}

TEST(XyTextMode, TheCursorBlinksEveryFourTicks) {
  TestScreen s(testing::kMorning, testing::kHercules);
  s.p.screen.displayFormat = 2;
  std::vector<int> lit;
  for (int tick = 1; tick <= 40; ++tick) {
    s.when(tick, [&] { lit.push_back(s.count(s.device(500, 0, 508, 20), kLit)); });
  }
  s.pressAt(41, "Esc");
  xyTextMode(s.p);
  ASSERT_EQ(lit.size(), 40u);
  std::vector<int> changes;
  for (size_t i = 1; i < lit.size(); ++i) {
    if (lit[i] != lit[i - 1]) changes.push_back(static_cast<int>(i));
  }
  ASSERT_GE(changes.size(), 8u);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 4);
  EXPECT_EQ(s.count(s.device(500, 0, 508, 20), kLit), 0) << "<Esc> takes the cursor off";
}

// --- the data-reduction menu --------------------------------------------------------------------

// The X-Y display of trace 3 against X1 over points 10..60, set up and waiting in text mode.
struct MenuRun : SetUpRun {
  MenuRun() {
    p.scan.firstOperand = 2;
    p.scan.currentTrace = 3;
    xySetUp(p);
  }
};

TEST(XyDataReductionMenu, ShowsItsItemsOverThePlotAndPutsThePictureBack) {
  MenuRun s;
  TestScreen reference(testing::kMorning, testing::kHercules);
  reference.p.screen.displayFormat = 2;
  ClearMenuBox(reference.p);
  DrawText(reference.p, 220, 120, 16, "F1        Smooth");
  DrawText(reference.p, 220, 135, 13, "F2        Fit");
  DrawText(reference.p, 220, 150, 20, "F3        Calculator");
  DrawText(reference.p, 220, 165, 19, "F4        Autoscale");
  DrawText(reference.p, 220, 180, 24, "<Alt>     Zoom/Translate");
  DrawText(reference.p, 265, 180, 3, "\x1B\x12\x1A");
  const TestScreen::Span box = s.device(203, 103, 516, 197);
  const TestScreen::Span plot = s.device(0, 19, 719, 347);
  std::vector<uint8_t> beforeMenu, withMenu, afterMenu;
  s.when(2, [&] { beforeMenu = region(s, plot); });
  s.pressAt(3, "F1");
  s.when(6, [&] { withMenu = region(s, box); });
  s.pressAt(7, "x");  // no key of the menu
  s.pressAt(8, "Esc");
  s.when(11, [&] { afterMenu = region(s, plot); });
  s.pressAt(12, "Esc");
  xyTextMode(s.p);
  EXPECT_EQ(withMenu, region(reference, box));
  EXPECT_EQ(afterMenu, beforeMenu);
}

TEST(XyDataReductionMenu, ZoomTranslateAndAutoscaleRedrawThePlotWhichStaysWhenTheMenuCloses) {
  struct Case {
    const char* key;
    bool xAxis;
    float low, high;  // the axis window expected from X1 over -1 .. 3 (span 4), Y 0 .. 10
  } cases[] = {
      {"Left", true, -1 + 0.8f, 3 + 0.8f},    // translate: both ends up 20 % of the span
      {"Alt+4", true, -1 + 0.8f, 3 - 0.8f},   // zoom in: narrower by 20 % at each end
      {"Alt+8", false, 0 - 2.0f, 10 + 2.0f},  // zoom out the Y axis
      {"Up", false, 0 - 2.0f, 10 - 2.0f},     // translate down
      // Autoscale of the Y array: its data 2 .. 9 with a margin of 20 % of the spread.
      {"F4", false, 2 - 0.2f * 7, 9 + 0.2f * 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MenuRun s;
    s.values(2, -1, 3);
    s.values(3, 2, 9);
    xySetUp(s.p);
    ASSERT_FLOAT_EQ(s.p.analysis.x.span, 4);
    const TestScreen::Span plot = s.device(0, 19, 719, 347);
    std::vector<uint8_t> afterMenu, savedUnderMenu;
    s.pressAt(3, "F1");
    s.pressAt(5, c.key);
    // What the menu keeps as the picture under it, for the tools that put it back (the fit).
    s.when(7, [&] { savedUnderMenu = s.p.screen.messageSave.pixels; });
    s.pressAt(8, "Esc");
    s.when(11, [&] { afterMenu = region(s, plot); });
    s.pressAt(12, "Esc");
    xyTextMode(s.p);
    const XyAxis& a = c.xAxis ? s.p.analysis.x : s.p.analysis.y;
    EXPECT_NEAR(a.low, c.low, 1e-5);
    EXPECT_NEAR(a.high, c.high, 1e-5);
    EXPECT_NEAR(a.span, c.high - c.low, 1e-5);
    // Under the closed menu the plot as it is now drawn, not the picture from before.
    MenuRun fresh;
    fresh.values(2, -1, 3);
    fresh.values(3, 2, 9);
    xySetUp(fresh.p);
    fresh.p.analysis = s.p.analysis;
    drawXyPlot(fresh.p);
    EXPECT_EQ(afterMenu, region(fresh, plot));
    SaveMessageArea(fresh.p);
    EXPECT_EQ(savedUnderMenu, fresh.p.screen.messageSave.pixels);
  }
}

}  // namespace
}  // namespace px
