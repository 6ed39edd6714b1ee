// The live plot on a headless screen: the time-to-column rule for short and long windows,
// the value-to-row rule with odd values, the automatic scroll, the redraw of a window, the
// scroll keys with their acceleration and their beeps at either end, and the keypad trace
// toggles with their slots, axes and labels.
#include "display/live_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "display/axes.h"
#include "display/status_area.h"
#include "platform/kit/png_writer.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kBottom = 214, kTop = 46;  // the plot interior's rows
constexpr int kLeft = 48, kRight = 671;  // and columns

// A screen drawn without mapping (720 x 348, one colour), so that a drawing-space column is
// a device column, with the x origin start-up gives that adaptor. Dots read as 1.
struct PlotScreen : TestScreen {
  PlotScreen() : TestScreen(testing::kMorning, testing::kHercules) {
    p.screen.plotXOrigin = 48;
    p.store.freshClock = 0;
  }
  // Stores one sample with trace 1's value v.
  void record(int32_t stamp, float v) {
    TraceStore& t = p.store;
    t.sampleTicks[t.nextIndex] = stamp;
    t.trace[1][t.nextIndex] = v;
    t.nextIndex += 1;
  }
  void plotAll() {
    while (p.store.plottedUpTo != p.store.nextIndex) plotNewSample(p);
  }
  int dotsInInterior() const { return count(device(kLeft, kTop, kRight, kBottom), 1); }
  int dotsInColumn(int x) const { return count(device(x, kTop, x, kBottom), 1); }
};

// Trace 1's default scale (-0.02 .. 0.02): these values land on the top and bottom rows.
constexpr float kHigh = 0.02f, kLow = -0.02f;

TEST(TimeToX, ShiftRuleForEveryWindowLength) {
  struct Case {
    int windowIndex;
    int32_t windowStart, t;
    int columns;  // from the x origin
  } cases[] = {
      {1, 100, 100, 0},    {1, 100, 101, 4},    {1, 100, 250, 600},  // 4 columns a tick
      {2, 0, 10, 20},      {3, 0, 10, 10},      {4, 0, 10, 5},
      {10, 1000, 1127, 0}, {10, 1000, 1128, 1}, {10, 1000, 1000 + 128 * 600, 600},  // 128
      {5, 0, 3, 0},  // the right shift truncates
  };
  PlotScreen s;
  for (const Case& c : cases) {
    s.p.store.windowIndex = static_cast<int16_t>(c.windowIndex);
    s.p.store.windowStart = c.windowStart;
    EXPECT_EQ(timeToX(s.p, c.t), 48 + c.columns) << "window " << c.windowIndex << " t " << c.t;
  }
}

TEST(TimeToX, ExtremeStampsStayInRange) {
  PlotScreen s;
  s.p.store.windowIndex = 1;
  s.p.store.windowStart = std::numeric_limits<int32_t>::min();
  EXPECT_GT(timeToX(s.p, std::numeric_limits<int32_t>::max()), kRight);
  s.p.store.windowStart = std::numeric_limits<int32_t>::max();
  EXPECT_LT(timeToX(s.p, std::numeric_limits<int32_t>::min()), kLeft);
}

TEST(TraceToY, ValuesAreLimitedToThePlotRows) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float origin, span, v;
    int row;
  } cases[] = {
      {-1, 2, -1, kBottom},     {-1, 2, 1, kTop},     {-1, 2, 0, 130},  // 214 - INT(0.5 * 168)
      {-1, 2, 5, kTop},         {-1, 2, -5, kBottom}, {-1, 2, 0.999f, 47},
      {-1, 2, nan, kBottom},    {-1, 2, inf, kTop},   {-1, 2, -inf, kBottom},
      {0, 0, 0, kBottom},       {0, 0, 1, kTop},      {0, nan, 1, kBottom},  // no span
      {0, 1e-30f, 1e30f, kTop},
  };
  PlotScreen s;
  for (const Case& c : cases) {
    s.p.store.yOrigin[2] = c.origin;
    s.p.store.ySpan[2] = c.span;
    EXPECT_EQ(traceToY(s.p, 2, c.v), c.row) << c.origin << " " << c.span << " " << c.v;
  }
}

TEST(PlotNewSample, DrawsOneDotPerShownTraceAtItsPlace) {
  PlotScreen s;
  s.record(100, kHigh);
  plotNewSample(s.p);
  EXPECT_EQ(s.pixel(248, kTop), 1);  // 48 + 2 columns a tick at window 2
  EXPECT_EQ(s.dotsInInterior(), 1);
  EXPECT_EQ(s.p.store.plottedUpTo, 2);
  EXPECT_EQ(s.p.store.lastShown, 1);
  // The pen is back in the foreground colour.
  EXPECT_EQ(s.platform.kit().penColor(), s.p.screen.colorTable[2]);
}

TEST(PlotNewSample, ScrollsTwoStepsWhenAStampPassesTheRightEdge) {
  // Window 2 on this layout: 0..311 ticks, 2 columns a tick, a step of 4 ticks.
  struct Case {
    int32_t stamp;
    int32_t windowStart;  // afterwards
  } cases[] = {{309, 0}, {310, 8}, {318, 16}, {330, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    PlotScreen s;
    ASSERT_EQ(s.p.store.windowEnd, 311);
    for (int32_t stamp = 2; stamp <= 308; stamp += 2) s.record(stamp, stamp == 100 ? kHigh : kLow);
    s.plotAll();
    ASSERT_EQ(s.pixel(248, kTop), 1);
    s.record(c.stamp, kHigh);
    s.plotAll();
    const int32_t moved = c.windowStart * 2;  // columns
    EXPECT_EQ(s.p.store.windowStart, c.windowStart);
    EXPECT_EQ(s.p.store.windowEnd, 311 + c.windowStart);
    // The picture moved with the window: the marker sample and the newest dot.
    EXPECT_EQ(s.pixel(248 - moved, kTop), 1);
    if (moved > 0) {
      EXPECT_EQ(s.pixel(248, kTop), 0);
    }
    EXPECT_EQ(s.pixel(48 + 2 * (c.stamp - c.windowStart), kTop), 1);
    // Columns that scrolled in at the right edge are empty.
    for (int x = kRight - moved + 1; x <= kRight; ++x) {
      if (x != 48 + 2 * (c.stamp - c.windowStart)) {
        EXPECT_EQ(s.dotsInColumn(x), 0) << x;
      }
    }
  }
}

TEST(PlotNewSample, FirstShownAdvancesTwoSamplesAtATime) {
  PlotScreen s;
  for (int32_t stamp = 2; stamp <= 310; stamp += 2) s.record(stamp, kLow);
  s.plotAll();
  // The window moved to 8: samples 1..3 (2, 4, 6) lie before it; stepping by two from 1
  // gives 5 (stamp 10), past sample 4 (stamp 8).
  EXPECT_EQ(s.p.store.windowStart, 8);
  EXPECT_EQ(s.p.store.firstShown, 5);
  EXPECT_EQ(s.p.store.lastShown, s.p.store.nextIndex - 1);
}

TEST(PlotNewSample, AJumpInTheStampsMovesTheWindowWithoutDrawingOutside) {
  PlotScreen s;
  s.record(50, kHigh);
  s.record(1000000, kHigh);
  s.plotAll();
  const TraceStore& t = s.p.store;
  EXPECT_GE(t.windowEnd - 2, 1000000);
  EXPECT_LT(t.windowEnd - 2 - 1000000, 16);  // no further than the two-step rule goes
  EXPECT_EQ(t.windowEnd - t.windowStart, 311);
  EXPECT_EQ(s.dotsInInterior(), 1);  // only the newest sample is left
  EXPECT_EQ(s.pixel(timeToX(s.p, 1000000), kTop), 1);
}

TEST(PlotSample, OnlyStoredSamplesInsideTheInteriorAreDrawn) {
  PlotScreen s;
  s.record(-10, kHigh);  // left of the interior
  s.record(400, kHigh);  // right of it
  GraphicsKit& kit = s.platform.kit();
  kit.SetPenColor(1);
  kit.FrameRect(s.p.screen.plotFrame);
  const std::vector<uint8_t> before = s.pixels();
  for (int i = -1; i <= 4001; ++i) plotSample(s.p, i);  // stored, unstored and outside
  EXPECT_EQ(s.pixels(), before);
}

TEST(PlotSample, ProportionalRuleSpreadsTheWindowOverTheInterior) {
  struct Case {
    int32_t windowStart, windowLength, stamp;
    int x;  // -1: not drawn
  } cases[] = {{0, 623, 300, 348}, {100, 1246, 100, 48}, {100, 1246, 1346, 671},
               {0, 623, 0, 48},    {0, 0, 10, -1},       {0, -5, 10, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    PlotScreen s;
    s.p.plot.timeMapping = kProportionalMapping;
    s.p.store.windowStart = c.windowStart;
    s.p.store.windowLength = c.windowLength;
    s.record(c.stamp, kHigh);
    plotSample(s.p, 1);
    if (c.x < 0) {
      EXPECT_EQ(s.dotsInInterior(), 0);
    } else {
      EXPECT_EQ(s.pixel(c.x, kTop), 1);
      EXPECT_EQ(s.dotsInInterior(), 1);
    }
  }
}

TEST(FindShown, FirstAndLastSampleInsideTheWindow) {
  struct Case {
    int32_t start, end;
    int first, last;
  } cases[] = {{0, 50, 1, 5}, {35, 75, 4, 7}, {200, 300, 11, 10}, {1, 5, 1, 0}, {100, 100, 10, 10}};
  PlotScreen s;
  for (int32_t stamp = 10; stamp <= 100; stamp += 10) s.record(stamp, 0);
  for (const Case& c : cases) {
    s.p.store.windowStart = c.start;
    s.p.store.windowEnd = c.end;
    findFirstShown(s.p);
    findLastShown(s.p);
    EXPECT_EQ(s.p.store.firstShown, c.first) << c.start;
    EXPECT_EQ(s.p.store.lastShown, c.last) << c.start;
  }
  PlotScreen empty;
  empty.p.store.windowStart = 40;
  findFirstShown(empty.p);
  findLastShown(empty.p);
  EXPECT_EQ(empty.p.store.firstShown, 1);
  EXPECT_EQ(empty.p.store.lastShown, 0);
}

TEST(RedrawWindow, DrawsTheSamplesOfTheWindowAndItsStartTime) {
  PlotScreen s;
  for (int32_t stamp = 2; stamp <= 1000; stamp += 2) s.record(stamp, kHigh);
  s.p.store.windowStart = 364;  // 20 seconds at 18.2 ticks a second
  s.p.store.windowEnd = 364 + 311;
  redrawWindow(s.p);
  EXPECT_EQ(s.p.store.firstShown, 182);  // stamp 364
  EXPECT_EQ(s.p.store.lastShown, 337);   // stamp 674
  EXPECT_EQ(s.pixel(48, kTop), 1);
  EXPECT_EQ(s.pixel(48 + 2 * 310, kTop), 1);
  EXPECT_EQ(s.dotsInInterior(), 156);

  // The start time readout against one drawn for 20 s.
  PlotScreen reference;
  reference.p.store.windowStart = 364;
  DrawWindowTime(reference.p);
  const TestScreen::Span digits = s.textRow(54, 54 + 36, 239);
  for (int y = digits.top; y <= digits.bottom; ++y)
    for (int x = digits.left; x <= digits.right; ++x)
      ASSERT_EQ(s.fb().at(x, y), reference.fb().at(x, y)) << x << "," << y;
}

TEST(RedrawWindow, WithAFreshClockLeavesThePlotAlone) {
  PlotScreen s;
  s.p.store.freshClock = 1;
  s.p.store.firstShown = 7;
  s.p.store.lastShown = 9;
  s.platform.kit().SetPenColor(1);
  s.platform.kit().DrawDot(300, 100);
  redrawWindow(s.p);
  EXPECT_EQ(s.p.store.firstShown, 1);
  EXPECT_EQ(s.p.store.lastShown, 1);
  EXPECT_EQ(s.pixel(300, 100), 1);
}

// --- the scroll keys ---------------------------------------------------------------------

constexpr int kHome = 13, kPgUp = 15, kLeftKey = 17, kRightKey = 19;

// A stopped scan of samples every 2 ticks from 2 to lastStamp, the window at windowStart.
void stoppedScan(PlotScreen& s, int32_t lastStamp, int32_t windowStart) {
  for (int32_t stamp = 2; stamp <= lastStamp; stamp += 2) s.record(stamp, kHigh);
  TraceStore& t = s.p.store;
  t.elapsedTicks = lastStamp;
  t.windowStart = windowStart;
  t.windowEnd = windowStart + t.windowLength;
  redrawWindow(s.p);
  s.p.plot.lastArrowTick = (s.platform.biosTicks() - 100) & 0xFFFF;  // no key for a while
}

TEST(ScrollKey, LeftStopsWithBeepNearThePresent) {
  // Left is refused once windowStart + step reaches elapsedTicks - two steps (2000 - 8).
  struct Case {
    int32_t windowStart;
    bool beeps;
  } cases[] = {{1987, false}, {1988, true}, {1995, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowStart);
    PlotScreen s;
    stoppedScan(s, 2000, c.windowStart);
    const int beepsBefore = s.beeps();
    scrollKey(s.p, kLeftKey);
    EXPECT_EQ(s.beeps() - beepsBefore, c.beeps ? 1 : 0);
    EXPECT_EQ(s.p.store.windowStart, c.beeps ? c.windowStart : c.windowStart + 4);
  }
}

TEST(ScrollKey, RightStopsWithBeepAtTheFirstSample) {
  // Right is refused once windowStart - step reaches the first stamp (2).
  struct Case {
    int32_t windowStart;
    bool beeps;
  } cases[] = {{7, false}, {6, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowStart);
    PlotScreen s;
    stoppedScan(s, 2000, c.windowStart);
    const int beepsBefore = s.beeps();
    scrollKey(s.p, kRightKey);
    EXPECT_EQ(s.beeps() - beepsBefore, c.beeps ? 1 : 0);
    EXPECT_EQ(s.p.store.windowStart, c.beeps ? c.windowStart : c.windowStart - 4);
  }
}

TEST(ScrollKey, LeftMovesThePictureAndDrawsTheIncomingSamples) {
  PlotScreen s;
  stoppedScan(s, 2000, 400);
  ASSERT_EQ(s.dotsInInterior(), 156);
  scrollKey(s.p, kLeftKey);  // 4 ticks, 8 columns
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.windowStart, 404);
  EXPECT_EQ(t.windowEnd, 404 + 311);
  EXPECT_EQ(t.firstShown, 202);  // stamp 404
  EXPECT_EQ(t.lastShown, 357);   // stamp 714
  EXPECT_EQ(s.pixel(48, kTop), 1);
  EXPECT_EQ(s.pixel(48 + 2 * 310, kTop), 1);
  EXPECT_EQ(s.dotsInInterior(), 156);
  // Every other column holds a dot, as a fresh redraw of the same window draws them.
  PlotScreen fresh;
  stoppedScan(fresh, 2000, 404);
  EXPECT_EQ(s.pixels(), fresh.pixels());

  testing::TempFolder folder("live_plot");
  const std::filesystem::path shot = folder / "scrolled.png";
  std::string error;
  EXPECT_TRUE(writePng(s.fb(), shot.string(), error)) << error;
}

TEST(ScrollKey, RightMovesThePictureAndDrawsTheIncomingSamples) {
  PlotScreen s;
  stoppedScan(s, 2000, 400);
  scrollKey(s.p, kRightKey);
  EXPECT_EQ(s.p.store.windowStart, 396);
  EXPECT_EQ(s.p.store.firstShown, 198);  // stamp 396
  EXPECT_EQ(s.p.store.lastShown, 353);   // stamp 706
  PlotScreen fresh;
  stoppedScan(fresh, 2000, 396);
  EXPECT_EQ(s.pixels(), fresh.pixels());
}

// Lets n ticks of the BIOS clock pass.
void letTicksPass(TestScreen& s, int n) {
  const int start = s.ticks();
  while (s.ticks() < start + n) s.platform.PollKey();
}

TEST(ScrollKey, HeldArrowAcceleratesUpToTwentySteps) {
  PlotScreen s;
  for (int32_t stamp = 10; stamp <= 40000; stamp += 10) s.record(stamp, kLow);
  TraceStore& t = s.p.store;
  t.elapsedTicks = 40000;
  t.windowStart = 1000;
  t.windowEnd = 1000 + t.windowLength;
  s.p.plot.lastArrowTick = (s.platform.biosTicks() - 100) & 0xFFFF;
  // Keys that come at once count as held: 1, 2, ... 20 steps of 4 ticks, then 20 again.
  for (int press = 1; press <= 23; ++press) {
    const int32_t before = t.windowStart;
    scrollKey(s.p, kLeftKey);
    EXPECT_EQ(t.windowStart - before, 4 * std::min(press, 20)) << press;
  }
  letTicksPass(s, 5);  // still held
  int32_t before = t.windowStart;
  scrollKey(s.p, kRightKey);
  EXPECT_EQ(before - t.windowStart, 80);
  letTicksPass(s, 6);  // let go
  before = t.windowStart;
  scrollKey(s.p, kRightKey);
  EXPECT_EQ(before - t.windowStart, 4);
  EXPECT_EQ(s.p.plot.arrowRepeat, 1);
}

TEST(ScrollKey, HeldArrowAcrossTheWrapOfTheTickCountStartsAgain) {
  PlotScreen s;
  stoppedScan(s, 2000, 400);
  s.p.plot.arrowRepeat = 7;
  // The previous key a few ticks "after" the present: the count wrapped since.
  s.p.plot.lastArrowTick = (s.platform.biosTicks() + 3) & 0xFFFF;
  scrollKey(s.p, kLeftKey);
  EXPECT_EQ(s.p.plot.arrowRepeat, 1);
}

TEST(ScrollKey, PgUpGoesToTheStartAndHomeToThePresent) {
  PlotScreen s;
  stoppedScan(s, 2000, 800);
  scrollKey(s.p, kPgUp);
  EXPECT_EQ(s.p.store.windowStart, 0);
  EXPECT_EQ(s.p.store.windowEnd, 311);
  EXPECT_EQ(s.p.store.firstShown, 1);
  EXPECT_EQ(s.p.store.lastShown, 155);  // stamp 310
  EXPECT_EQ(s.pixel(48 + 4, kTop), 1);  // stamp 2
  scrollKey(s.p, kHome);
  EXPECT_EQ(s.p.store.windowEnd, 2000);
  EXPECT_EQ(s.p.store.lastShown, 1000);
  EXPECT_EQ(s.pixel(48 + 2 * 311, kTop), 1);  // stamp 2000 at the end of the window
}

TEST(ScrollKey, IgnoredWhileRunningOrWithAFreshClock) {
  struct Case {
    int16_t scanStopped, freshClock;
  } cases[] = {{0, 0}, {1, 1}, {0, 1}};
  for (const Case& c : cases) {
    PlotScreen s;
    stoppedScan(s, 2000, 400);
    s.p.store.scanStopped = c.scanStopped;
    s.p.store.freshClock = c.freshClock;
    const std::vector<uint8_t> before = s.pixels();
    for (int code : {kLeftKey, kRightKey, kHome, kPgUp}) scrollKey(s.p, code);
    EXPECT_EQ(s.p.store.windowStart, 400);
    EXPECT_EQ(s.pixels(), before);
    EXPECT_EQ(s.beeps(), 0);
  }
}

// --- the trace toggles ---------------------------------------------------------------------

constexpr int kBlack = 0;

// Colour screen: traces 1..3 recorded (output, X1, frequency) with 100 samples inside the
// window; trace 1 shown in slot 1 with its axis and its dots.
struct ToggleScreen : TestScreen {
  ToggleScreen() {
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kFrequency, kEmpty};
    t.freshClock = 0;
    for (int i = 1; i <= 100; ++i) {
      t.sampleTicks[i] = 2 * i + 10;
      // Each trace on a row of its own.
      for (size_t k = 1; k <= 3; ++k) t.trace[k][i] = t.yOrigin[k] + t.ySpan[k] * k / 4;
    }
    t.nextIndex = 101;
    t.lastShown = 100;
    drawYAxis(p, 1, t.yOrigin[1], t.ySpan[1], 1);
    RedrawRange(p);
  }
  int colourIn(int left, int top, int right, int bottom, int colour) const {
    return count(device(left, top, right, bottom), colour);
  }
  int plotDots(int k) const {
    return colourIn(kLeft, kTop, kRight, kBottom, p.screen.traceColor(k));
  }
  int slotPixels(int slot, int k) const {
    return slot == 1 ? colourIn(0, 46, 46, 214, p.screen.traceColor(k))
                     : colourIn(673, 46, 719, 214, p.screen.traceColor(k));
  }
  int labelBackground(int k) const { return cellBackground(140 + 100 * k, 30); }
};

TEST(ToggleShown, SwitchingOnTakesTheFirstEmptySlotWithItsAxisAndInverseLabel) {
  ToggleScreen s;
  toggleShown(s.p, 2);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.shown[2], 1);
  EXPECT_EQ(t.shownCount, 2);
  EXPECT_EQ(t.slotTrace[2], 2);
  EXPECT_GT(s.slotPixels(2, 2), 0);
  EXPECT_EQ(s.labelBackground(2), s.p.screen.traceColor(2));
  EXPECT_EQ(s.plotDots(2), 100);
  EXPECT_EQ(s.beeps(), 0);
}

TEST(ToggleShown, SwitchingOffFreesTheSlotAndTheNextTraceTakesIt) {
  ToggleScreen s;
  toggleShown(s.p, 2);  // slots: 1 = trace 1, 2 = trace 2
  ASSERT_GT(s.slotPixels(1, 1), 0);
  ASSERT_EQ(s.plotDots(1), 100);
  toggleShown(s.p, 1);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.shown[1], 0);
  EXPECT_EQ(t.shownCount, 1);
  EXPECT_EQ(t.slotTrace[1], 4);
  EXPECT_EQ(s.slotPixels(1, 1), 0);
  EXPECT_EQ(s.labelBackground(1), kBlack);
  EXPECT_EQ(s.plotDots(1), 0);
  EXPECT_EQ(s.plotDots(2), 100);

  toggleShown(s.p, 3);  // slot 1 is empty now
  EXPECT_EQ(t.slotTrace[1], 3);
  EXPECT_EQ(t.slotTrace[2], 2);
  EXPECT_GT(s.slotPixels(1, 3), 0);
  EXPECT_GT(s.colourIn(0, 0, 197, 40, s.p.screen.traceColor(3)), 0);  // the unit label
}

TEST(ToggleShown, AThirdTraceBeepsAndChangesNothing) {
  ToggleScreen s;
  toggleShown(s.p, 2);
  const auto shown = s.p.store.shown;
  const auto slots = s.p.store.slotTrace;
  const std::vector<uint8_t> screen = s.pixels();
  toggleShown(s.p, 3);
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(s.p.store.shown, shown);
  EXPECT_EQ(s.p.store.slotTrace, slots);
  EXPECT_EQ(s.p.store.shownCount, 2);
  EXPECT_EQ(s.pixels(), screen);
}

TEST(ToggleShown, AnEmptyTraceCannotBeSwitchedOn) {
  ToggleScreen s;
  s.p.store.quantity[3] = kEmpty;
  const std::vector<uint8_t> screen = s.pixels();
  toggleShown(s.p, 3);
  for (int k : {0, 4, -1}) toggleShown(s.p, k);  // no such trace
  EXPECT_EQ(s.p.store.shown[3], 0);
  EXPECT_EQ(s.p.store.shownCount, 1);
  EXPECT_EQ(s.beeps(), 0);
  EXPECT_EQ(s.pixels(), screen);
}

// --- the time display on every layout --------------------------------------------------

// The layouts the dots must follow the time axis on: the default 640 x 350, the 640 x 200
// one and the 720 x 348 one. The window lengths are their column of the table (window 1, 2,
// 5); the axis origin, the plot's column 48, is device column 48 x width / 720.
struct Layout {
  const char* name;
  int adaptor;
  int width;
  int32_t windowTicks[3];
};
constexpr Layout kLayouts[] = {{"640x350", 560, 640, {138, 277, 2215}},
                               {"640x200", 528, 640, {138, 277, 2215}},
                               {"720x348", 8, 720, {155, 311, 2495}}};
constexpr int kWindows[3] = {1, 2, 5};

struct LayoutScreen : TestScreen {
  LayoutScreen(const Layout& l, int w, int32_t length)
      : TestScreen(testing::kMorning, l.adaptor), origin(48 * l.width / 720) {
    TraceStore& t = p.store;
    t.freshClock = 0;
    t.windowIndex = static_cast<int16_t>(w);
    t.windowLength = length;
    t.windowStart = 0;
    t.windowEnd = length;
  }
  void record(int32_t stamp, float v) {
    TraceStore& t = p.store;
    t.sampleTicks[t.nextIndex] = stamp;
    t.trace[1][t.nextIndex] = v;
    t.nextIndex += 1;
  }
  // The device pixels of the plot interior up to the column of the window's end (a sample
  // just past it may stand in the interior's last columns after a scroll, and a redraw
  // leaves it out).
  std::vector<uint8_t> interior() const {
    const Span r = device(kLeft, kTop, kRight, kBottom);
    const int w = p.store.windowIndex;
    const int32_t length = p.store.windowLength;
    const int end = origin + (w <= 3 ? length << (3 - w) : length >> (w - 3));
    std::vector<uint8_t> out;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= std::min<int>(r.right, end); ++x) out.push_back(fb().at(x, y));
    return out;
  }
  // The device columns of the interior that hold a dot.
  std::vector<int> dotColumns() const {
    const Span r = device(kLeft, kTop, kRight, kBottom);
    std::vector<int> columns;
    for (int x = r.left; x <= r.right; ++x) {
      const Span column{x, r.top, x, r.bottom};
      if (count(column, 0) < size(column)) columns.push_back(x);
    }
    return columns;
  }
  int origin;  // device column of t = windowStart
};

TEST(TimeToX, OnEveryLayoutTheShiftRuleCountsDeviceColumnsFromTheAxisOrigin) {
  for (const Layout& l : kLayouts) {
    for (int n = 0; n < 3; ++n) {
      const int w = kWindows[n];
      SCOPED_TRACE(::testing::Message() << l.name << " window " << w);
      LayoutScreen s(l, w, l.windowTicks[n]);
      s.p.store.windowStart = 1000;
      for (int32_t dt : {0, 1, 7, 33, l.windowTicks[n] / 2, l.windowTicks[n] - 3}) {
        s.p.store.nextIndex = 1;
        s.record(1000 + dt, kHigh);
        ClearPlot(s.p);
        plotSample(s.p, 1);
        // 2^(3-w) columns a tick; the long windows truncate.
        const int columns = w <= 3 ? dt << (3 - w) : dt >> (w - 3);
        EXPECT_EQ(s.dotColumns(), std::vector<int>{s.origin + columns}) << "dt " << dt;
      }
    }
  }
}

TEST(PlotNewSample, OnEveryLayoutTheScrolledPlotIsTheRedrawnPlot) {
  for (const Layout& l : kLayouts) {
    for (int n = 0; n < 3; ++n) {
      const int w = kWindows[n];
      SCOPED_TRACE(::testing::Message() << l.name << " window " << w);
      LayoutScreen s(l, w, l.windowTicks[n]);
      // Three windows' worth of samples every 2 ticks, on rows all over the plot.
      const int32_t last = 3 * l.windowTicks[n];
      for (int32_t stamp = 2; stamp <= last; stamp += 2) {
        s.record(stamp, 0.02f * std::sin(0.05f * static_cast<float>(stamp)));
        while (s.p.store.plottedUpTo != s.p.store.nextIndex) plotNewSample(s.p);
      }
      ASSERT_GT(s.p.store.windowStart, 0) << "the plot has scrolled";
      const std::vector<uint8_t> scrolled = s.interior();
      findFirstShown(s.p);  // the scroll steps it two samples at a time
      RedrawRange(s.p);
      EXPECT_EQ(s.interior(), scrolled);

      // The arrow keys move the picture by whole steps of the same columns.
      TraceStore& t = s.p.store;
      t.scanStopped = 1;
      t.elapsedTicks = last;
      for (int code : {kRightKey, kRightKey, kRightKey, kLeftKey}) {
        const int32_t before = t.windowStart;
        scrollKey(s.p, code);
        ASSERT_NE(t.windowStart, before);
        const std::vector<uint8_t> moved = s.interior();
        findFirstShown(s.p);
        findLastShown(s.p);
        RedrawRange(s.p);
        EXPECT_EQ(s.interior(), moved) << "after key " << code << ", window at " << t.windowStart;
      }
    }
  }
}

}  // namespace
}  // namespace px
