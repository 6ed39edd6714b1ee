// The drawing and computing helpers, checked on the framebuffer: box corner orders, the
// text styles, the panel, the erase helpers, scrolling, the cursor line, the axis-label
// areas, the trace labels and the value helpers.
#include "ui/screen_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/region.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::expectNormalStyle;
using testing::paintScreen;
using testing::region;
using testing::sameRegion;
using testing::TestScreen;

// Palette indices as the kit stores them in the framebuffer. The tests on a Hercules screen read a
// lit pixel as 1 instead, so of these only kBlack is compared there.
constexpr int kBlack = 0, kRed = 4, kWhite = 15, kGreen = 10, kCyan = 11;

TEST(TextStyle, EachStyleSelectsItsTextAndDrawingModes) {
  struct Case {
    int style, textMode, drawMode;
  } cases[] = {{1, kTextNormal, kDrawReplace},
               {2, kTextXor, kDrawXor},
               {0, kTextHighlight, kDrawPanel},
               {3, kTextHighlight, kDrawPanel},
               {-1, kTextHighlight, kDrawPanel}};
  // One screen serves all the cases, so the modes of one style are still set when the next is
  // chosen. Style 0, coming after style 2, has to replace both kTextXor and kDrawXor.
  TestScreen s;
  for (const Case& c : cases) {
    SetTextStyle(s.p, c.style);
    GraphicsKit::State st = s.platform.kit().saveState();
    EXPECT_EQ(st.textMode, c.textMode) << "style " << c.style;
    EXPECT_EQ(st.drawMode, c.drawMode) << "style " << c.style;
  }
  // Panel and highlight share kDrawPanel, so only the text mode tells the two styles apart.
  SetPanelStyle(s.p);
  EXPECT_EQ(s.platform.kit().saveState().textMode, kTextPanel);
  EXPECT_EQ(s.platform.kit().saveState().drawMode, kDrawPanel);
}

// A rectangle's device pixels one step inside its edges.
TestScreen::Span inner(TestScreen::Span d) {
  // Spans include both ends, so columns 10 to 20 become 11 to 19. A span needs at least three
  // pixels each way to have anything left inside.
  return {d.left + 1, d.top + 1, d.right - 1, d.bottom - 1};
}

TEST(Boxes, EraseBoxTakesLeftRightTopBottom) {
  TestScreen s;
  // White everywhere lets one test see both errors: a pixel of the box left white, or a neighbour
  // turned black.
  paintScreen(s, kWhite);
  EraseBox(s.p, 100, 50, 300, 120);
  TestScreen::Span d = s.device(100, 50, 300, 120);
  EXPECT_EQ(s.count(d, kBlack), s.size(d));
  // Each probe is one framebuffer pixel beyond a different side, in line with a corner, so a box
  // one pixel too large on that side is caught.
  for (auto [x, y] : {std::pair{d.left - 1, d.top},
                      {d.right + 1, d.top},
                      {d.left, d.top - 1},
                      {d.left, d.bottom + 1}})
    EXPECT_EQ(s.fb().at(x, y), kWhite) << x << "," << y;
}

TEST(Boxes, DrawBoxTakesLeftBottomRightTop) {
  TestScreen s;
  DrawBox(s.p, 100, 50, 300, 120);
  TestScreen::Span d = s.device(100, 50, 300, 120);
  // Probing the middle of each side keeps off the corners, where a pixel belongs to two sides and
  // could hide a missing one.
  int midX = (d.left + d.right) / 2, midY = (d.top + d.bottom) / 2;
  for (auto [x, y] : {std::pair{midX, d.top}, {midX, d.bottom}, {d.left, midY}, {d.right, midY}})
    EXPECT_EQ(s.fb().at(x, y), kWhite) << x << "," << y;
  // No white inside means that the sides are one pixel thick and that the box is not filled.
  EXPECT_EQ(s.count(inner(d), kWhite), 0);
}

TEST(Panel, FillsWithThePenAndFramesInContrastThenNormalStyle) {
  TestScreen s;
  s.platform.kit().SetPenColor(kRed);
  s.platform.kit().PaintRect(Rect{300, 120, 400, 160});  // something under the panel
  // The pen must go back from red before the panel is drawn, because the panel is filled with the
  // current pen.
  PenToForeground(s.p);
  // The XOR style is set on purpose: DrawPanel must fill solidly whatever style it finds, and must
  // leave the normal style rather than put this one back.
  SetTextStyle(s.p, kStyleXor);
  DrawPanel(s.p);
  TestScreen::Span topRow = s.device(200, 100, 519, 100);
  EXPECT_EQ(s.count(topRow, kWhite), s.size(topRow));
  EXPECT_EQ(s.pixel(202, 150), kWhite);
  // This point lies inside the red block (300 to 400 across, 120 to 160 down), so white here shows
  // that the fill covers instead of combining.
  EXPECT_EQ(s.pixel(360, 150), kWhite) << "a solid fill over what was there";
  // The frame sits inside the fill, 4 columns in from the sides at 200 and 519. Only a contrast
  // with the pen is asked for, not a particular colour.
  for (auto [x, y] : {std::pair{204, 150}, {515, 150}, {360, 102}, {360, 198}})
    EXPECT_NE(s.pixel(x, y), kWhite) << "frame at " << x << "," << y;
  EXPECT_EQ(s.pixel(198, 150), kBlack);
  EXPECT_EQ(s.pixel(360, 202), kBlack);
  expectNormalStyle(s);
}

TEST(EraseHelpers, EachClearsItsAreaAndOutlinesItWhereItShould) {
  struct Case {
    const char* name;
    void (*clear)(Program&);
    int displayFormat;
    Rect area;
    bool framed;
  } cases[] = {
      {"ClearScreen", ClearScreen, 1, {0, 0, 719, 347}, false},
      {"ClearPlot", ClearPlot, 1, {48, 46, 671, 214}, false},
      {"ClearMenuBox (time display)", ClearMenuBox, 1, {360, 250, 719, 347}, true},
      {"ClearMenuBox (X-Y display)", ClearMenuBox, 2, {203, 103, 516, 197}, true},
      {"ClearPanelBox", ClearPanelBox, 1, {0, 250, 360, 347}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen s;
    // The format is set before the call because ClearMenuBox picks its area by it: the lower right
    // part for format 1, a box in the middle for format 2.
    s.p.screen.displayFormat = static_cast<int16_t>(c.displayFormat);
    // Red differs from both the cleared black and the white outline, so untouched pixels cannot be
    // taken for either.
    paintScreen(s, kRed);
    c.clear(s.p);
    const Rect& a = c.area;
    TestScreen::Span d = s.device(a.left, a.top, a.right, a.bottom);
    // Only the interior is counted, because the edge pixels are white when the area is framed.
    // They are checked separately below.
    EXPECT_EQ(s.count(inner(d), kBlack), s.size(inner(d)));
    int edge = c.framed ? kWhite : kBlack;
    int midX = (d.left + d.right) / 2, midY = (d.top + d.bottom) / 2;
    EXPECT_EQ(s.fb().at(d.left, midY), edge);
    EXPECT_EQ(s.fb().at(midX, d.bottom), edge);
    // An area that starts at column 0 has no pixel to its left. ClearPanelBox therefore skips this
    // check but still makes the one above its top row.
    if (d.left > 0) {
      EXPECT_EQ(s.fb().at(d.left - 1, midY), kRed);
    }
    if (d.top > 0) {
      EXPECT_EQ(s.fb().at(midX, d.top - 1), kRed);
    }
  }
}

TEST(ScrollPlot, MovesThePlotInteriorEightPixelsAStepInsideItsClip) {
  struct Case {
    // The expected column is 300 + 8 * n * direction: two steps left give 284, three steps right
    // give 324.
    int n, direction, lineX;
  } cases[] = {{2, -1, 284}, {3, +1, 324}, {1, -1, 292}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " direction " << c.direction);
    TestScreen s(testing::kMorning, testing::kHercules);
    GraphicsKit& kit = s.platform.kit();
    // The frame stands on columns 47 and 672, just outside the interior, so a scroll area one
    // column too wide would carry it along.
    kit.FrameRect(s.p.screen.plotFrame);
    kit.MoveTo(300, 46);
    kit.LineTo(300, 214);
    kit.MoveTo(20, 100);  // beside the plot, outside the interior
    kit.LineTo(40, 100);
    ScrollPlot(s.p, c.n, c.direction);
    // Both ends of the line are looked at, so rows 46 to 214 must all be within the scrolled
    // height.
    EXPECT_EQ(s.pixel(c.lineX, 46), 1);
    EXPECT_EQ(s.pixel(c.lineX, 214), 1);
    // The old column must come out empty: the picture is moved, not copied.
    EXPECT_EQ(s.pixel(300, 130), kBlack);
    EXPECT_EQ(s.pixel(47, 130), 1) << "the frame is outside the scrolled area";
    EXPECT_EQ(s.pixel(672, 130), 1);
    EXPECT_EQ(s.pixel(30, 100), 1);
    kit.DrawDot(10, 10);  // the clip is the whole screen again
    EXPECT_EQ(s.pixel(10, 10), 1);
  }
}

TEST(CursorLine, DotsEveryThirdRowOfTheFormatAndDrawingAgainRemovesIt) {
  struct Case {
    int displayFormat, top, bottom;
  } cases[] = {{1, 46, 214}, {2, 20, 300}, {3, 20, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "display format " << c.displayFormat);
    TestScreen s(testing::kMorning, testing::kHercules);
    s.p.screen.displayFormat = static_cast<int16_t>(c.displayFormat);
    DrawCursorLine(s.p, 100);
    for (int y = 0; y < 348; ++y) {
      // Format 1 has dots on rows 46, 49 and so on to 214, which is 168 / 3 + 1 = 57. Formats 2
      // and 3 have 280 / 3 + 1 = 94, the last on row 299, so row 300 stays dark.
      bool dot = y >= c.top && y <= c.bottom && (y - c.top) % 3 == 0;
      // The position 100 counts from the plot's left column 48, hence column 148.
      ASSERT_EQ(s.pixel(148, y), dot ? 1 : 0) << "row " << y;
    }
    // Counting over the whole screen shows that no other column was touched.
    EXPECT_EQ(s.count(s.device(0, 0, 719, 347), 1), (c.bottom - c.top) / 3 + 1);
    EXPECT_EQ(s.platform.kit().saveState().drawMode, kDrawReplace);
    DrawCursorLine(s.p, 100);
    EXPECT_EQ(s.count(s.device(0, 0, 719, 347), 1), 0);
  }
}

TEST(EraseSlotLabels, ErasesExactlyTheAreasOfTheDisplayFormatAndSlot) {
  struct Case {
    int displayFormat, slot;
    std::vector<Rect> areas;  // left, top, right, bottom
  } cases[] = {
      {1, 2, {{673, 0, 719, 220}, {531, 0, 719, 40}}},
      {1, 1, {{0, 0, 46, 220}, {0, 0, 197, 40}}},
      {2, 1, {{0, 0, 46, 347}, {0, 310, 170, 347}, {0, 0, 200, 16}}},
      {2, 2, {{0, 0, 46, 347}, {0, 310, 170, 347}, {0, 0, 200, 16}}},
      {3, 2, {{47, 301, 719, 320}, {300, 321, 719, 347}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "format " << c.displayFormat << " slot " << c.slot);
    TestScreen s;
    s.p.screen.displayFormat = static_cast<int16_t>(c.displayFormat);
    paintScreen(s, kWhite);
    EraseSlotLabels(s.p, c.slot);
    int wrong = 0;
    for (int y = 0; y < s.fb().height; ++y)
      for (int x = 0; x < s.fb().width; ++x) {
        bool inside = false;
        for (const Rect& r : c.areas) {
          TestScreen::Span d = s.device(r.left, r.top, r.right, r.bottom);
          // Areas may overlap, as the two of format 1 slot 2 do in the corner from (673, 0) to
          // (719, 40), so membership is collected with an OR.
          inside |= x >= d.left && x <= d.right && y >= d.top && y <= d.bottom;
        }
        // A pixel counts as wrong in both directions: inside but not erased, or outside but
        // erased. Summing first gives one failure per case instead of one per pixel.
        wrong += (s.fb().at(x, y) == kBlack) != inside;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ValueToPixel, ClampsToTheSpanAndTruncates) {
  // A NaN fails every ordered comparison, so a plain clamp could let it through. The table wants
  // the origin for it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    // The result is origin + trunc(t * span), with t = (v - low) / range held to 0..1. A negative
    // span runs up the screen: 214 - 168 = 46, the plot's top row. There -50.4 becomes -50 and
    // gives 164, where rounding down would give 163.
    int origin, span;
    float v, low, range;
    int pixel;
  } cases[] = {
      {48, 623, 0.5f, 0.0f, 1.0f, 359},     // 311.5 truncated
      {48, 623, 2.0f, 0.0f, 1.0f, 671},     // above the range: the far edge
      {48, 623, -3.0f, 0.0f, 1.0f, 48},     // below: the origin
      {214, -168, 0.3f, 0.0f, 1.0f, 164},   // -50.4 truncates toward zero
      {214, -168, 1.0f, -1.0f, 4.0f, 130},  // t = 0.5
      {100, 50, 1.0f, 1.0f, 0.0f, 100},     // zero range at the low value
      {100, 50, 2.0f, 1.0f, 0.0f, 150},     // zero range above it
      {100, 50, nan, 0.0f, 1.0f, 100},      // a NaN value stays on the screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValueToPixel(c.origin, c.span, c.v, c.low, c.range), c.pixel)
        << c.origin << " " << c.span << " " << c.v << " " << c.low << " " << c.range;
}

TEST(TraceRange, MinimumAndMaximumOverTheIndicesAndSecondsForTheTimeColumn) {
  TestScreen s;
  TraceStore& t = s.p.store;
  const float values[] = {3.0f, -1.0f, 7.0f, 2.0f, 7.5f};
  for (int i = 1; i <= 5; ++i) t.trace[2][i] = values[i - 1];
  t.sampleTicks[1] = 10;
  t.sampleTicks[2] = 0;
  // 36413 ticks come out as 2000 seconds, or 18.2065 ticks a second. The smallest tick sits in the
  // middle, so the range must be searched, not taken from the two ends.
  t.sampleTicks[3] = 36413;
  struct Case {
    int trace, first, last;
    float minimum, maximum;
  } cases[] = {
      {2, 1, 5, -1.0f, 7.5f},   {2, 3, 4, 2.0f, 7.0f},  {2, 4, 4, 2.0f, 2.0f},
      {0, 1, 3, 0.0f, 2000.0f}, {2, 0, 2, -1.0f, 3.0f},  // index 0 is not read
  };
  for (const Case& c : cases) {
    // 99 is not an expected result, so an output that is left unwritten fails.
    float lo = 99, hi = 99;
    TraceRange(s.p, c.trace, c.first, c.last, lo, hi);
    EXPECT_FLOAT_EQ(lo, c.minimum) << c.trace << " " << c.first << ".." << c.last;
    EXPECT_FLOAT_EQ(hi, c.maximum) << c.trace << " " << c.first << ".." << c.last;
  }
  float lo = 0, hi = 0;
  TraceRange(s.p, 1, 3990, 4500, lo, hi);  // beyond the memory: read up to 4000 only
  EXPECT_FLOAT_EQ(hi, 0.0f);

  // The stored samples end just before nextIndex, so 11 gives the inclusive range 1 to 10.
  t.nextIndex = 11;
  int first = 0, last = 0;
  FullRange(s.p, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 10);
}

}  // namespace
}  // namespace px
