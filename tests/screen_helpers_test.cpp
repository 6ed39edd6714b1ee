// The drawing and computing helpers, checked on the framebuffer: box corner orders, the
// text styles, the panel, the erase helpers, scrolling, the cursor line, the axis-label
// areas, the main screen's fixed parts and the value helpers.
#include "shell/screen_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kBlack = 0, kRed = 4, kWhite = 15, kGreen = 10, kCyan = 11;

// Two screens show the same pixels over a device span.
bool sameRegion(const TestScreen& a, const TestScreen& b, TestScreen::Span s) {
  for (int y = s.top; y <= s.bottom; ++y)
    for (int x = s.left; x <= s.right; ++x)
      if (a.fb().at(x, y) != b.fb().at(x, y)) return false;
  return true;
}

void paintScreen(TestScreen& s, int colour) {
  GraphicsKit& kit = s.platform.kit();
  kit.SetPenColor(colour);
  kit.PaintRect(s.p.screen.screenRect);
  PenToForeground(s.p);
}

void expectNormalStyle(TestScreen& s) {
  GraphicsKit::State st = s.platform.kit().saveState();
  EXPECT_EQ(st.textMode, kTextNormal);
  EXPECT_EQ(st.drawMode, kDrawReplace);
  EXPECT_EQ(st.pen, s.p.screen.colorTable[2]);
}

TEST(TextStyle, EachStyleSelectsItsTextAndDrawingModes) {
  struct Case {
    int style, textMode, drawMode;
  } cases[] = {{1, kTextNormal, kDrawReplace},
               {2, kTextXor, kDrawXor},
               {0, kTextHighlight, kDrawPanel},
               {3, kTextHighlight, kDrawPanel},
               {-1, kTextHighlight, kDrawPanel}};
  TestScreen s;
  for (const Case& c : cases) {
    SetTextStyle(s.p, c.style);
    GraphicsKit::State st = s.platform.kit().saveState();
    EXPECT_EQ(st.textMode, c.textMode) << "style " << c.style;
    EXPECT_EQ(st.drawMode, c.drawMode) << "style " << c.style;
  }
  SetPanelStyle(s.p);
  EXPECT_EQ(s.platform.kit().saveState().textMode, kTextPanel);
  EXPECT_EQ(s.platform.kit().saveState().drawMode, kDrawPanel);
}

// A rectangle's device pixels one step inside its edges.
TestScreen::Span inner(TestScreen::Span d) {
  return {d.left + 1, d.top + 1, d.right - 1, d.bottom - 1};
}

TEST(Boxes, EraseBoxTakesLeftRightTopBottom) {
  TestScreen s;
  paintScreen(s, kWhite);
  EraseBox(s.p, 100, 300, 50, 120);
  TestScreen::Span d = s.device(100, 50, 300, 120);
  EXPECT_EQ(s.count(d, kBlack), s.size(d));
  for (auto [x, y] : {std::pair{d.left - 1, d.top},
                      {d.right + 1, d.top},
                      {d.left, d.top - 1},
                      {d.left, d.bottom + 1}})
    EXPECT_EQ(s.fb().at(x, y), kWhite) << x << "," << y;
}

TEST(Boxes, DrawBoxTakesLeftBottomRightTop) {
  TestScreen s;
  DrawBox(s.p, 100, 120, 300, 50);
  TestScreen::Span d = s.device(100, 50, 300, 120);
  int midX = (d.left + d.right) / 2, midY = (d.top + d.bottom) / 2;
  for (auto [x, y] : {std::pair{midX, d.top}, {midX, d.bottom}, {d.left, midY}, {d.right, midY}})
    EXPECT_EQ(s.fb().at(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(s.count(inner(d), kWhite), 0);
}

TEST(Panel, FillsWithThePenAndFramesInContrastThenNormalStyle) {
  TestScreen s;
  s.platform.kit().SetPenColor(kRed);
  s.platform.kit().PaintRect(Rect{300, 120, 400, 160});  // something under the panel
  PenToForeground(s.p);
  SetTextStyle(s.p, kStyleXor);
  DrawPanel(s.p);
  TestScreen::Span topRow = s.device(200, 100, 519, 100);
  EXPECT_EQ(s.count(topRow, kWhite), s.size(topRow));
  EXPECT_EQ(s.pixel(202, 150), kWhite);
  EXPECT_EQ(s.pixel(360, 150), kWhite) << "a solid fill over what was there";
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
      {"RedrawRange", RedrawRange, 1, {48, 46, 671, 214}, false},
      {"ClearMenuBox (time display)", ClearMenuBox, 1, {360, 250, 719, 347}, true},
      {"ClearMenuBox (X-Y display)", ClearMenuBox, 2, {203, 103, 516, 197}, true},
      {"ClearPanelBox", ClearPanelBox, 1, {0, 250, 360, 347}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen s;
    s.p.screen.displayFormat = static_cast<int16_t>(c.displayFormat);
    paintScreen(s, kRed);
    c.clear(s.p);
    const Rect& a = c.area;
    TestScreen::Span d = s.device(a.left, a.top, a.right, a.bottom);
    EXPECT_EQ(s.count(inner(d), kBlack), s.size(inner(d)));
    int edge = c.framed ? kWhite : kBlack;
    int midX = (d.left + d.right) / 2, midY = (d.top + d.bottom) / 2;
    EXPECT_EQ(s.fb().at(d.left, midY), edge);
    EXPECT_EQ(s.fb().at(midX, d.bottom), edge);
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
    int n, direction, lineX;
  } cases[] = {{2, -1, 284}, {3, +1, 324}, {1, -1, 292}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " direction " << c.direction);
    TestScreen s(testing::kMorning, testing::kHercules);
    GraphicsKit& kit = s.platform.kit();
    kit.FrameRect(s.p.screen.plotFrame);
    kit.MoveTo(300, 46);
    kit.LineTo(300, 214);
    kit.MoveTo(20, 100);  // beside the plot, outside the interior
    kit.LineTo(40, 100);
    ScrollPlot(s.p, c.n, c.direction);
    EXPECT_EQ(s.pixel(c.lineX, 46), 1);
    EXPECT_EQ(s.pixel(c.lineX, 214), 1);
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
      bool dot = y >= c.top && y <= c.bottom && (y - c.top) % 3 == 0;
      ASSERT_EQ(s.pixel(148, y), dot ? 1 : 0) << "row " << y;
    }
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
          inside |= x >= d.left && x <= d.right && y >= d.top && y <= d.bottom;
        }
        wrong += (s.fb().at(x, y) == kBlack) != inside;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RunStop, RunIsHighlightedInTheHighlightColourWhileAScanRuns) {
  struct Case {
    bool stopped;
    int runCell, stopCell;
  } cases[] = {{false, kHighlightColor, kBlack}, {true, kBlack, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopped ? "stopped" : "running");
    TestScreen s;
    DrawRunStop(s.p, c.stopped);
    for (int x : {384, 402}) EXPECT_EQ(s.cellBackground(x, 270), c.runCell);
    for (int x : {429, 456}) EXPECT_EQ(s.cellBackground(x, 270), c.stopCell);
    // The letters themselves: normal text in the pen colour, inverse text in the background.
    EXPECT_GT(s.count(s.textRow(384, 410, 270), c.stopped ? kWhite : kBlack), 0);
    EXPECT_GT(s.count(s.textRow(429, 464, 270), c.stopped ? kBlack : kWhite), 0);
    expectNormalStyle(s);
  }
}

TEST(MemoryIndicator, FullBeepsAndShowsInTheHighlightColour) {
  struct Case {
    bool full;
    int cell, beeps;
  } cases[] = {{true, kHighlightColor, 1}, {false, kBlack, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full ? "full" : "not full");
    TestScreen s;
    DrawMemoryIndicator(s.p, c.full);
    EXPECT_EQ(s.beeps(), c.beeps);
    for (int cell = 0; cell < 8; ++cell)
      EXPECT_EQ(s.cellBackground(215 + 9 * cell, 13), c.cell) << "cell " << cell;
    EXPECT_GT(s.count(s.textRow(215, 286, 13), c.full ? kBlack : kWhite), 0);
    expectNormalStyle(s);
  }
}

TEST(Logo, BoxInTheHighlightColourWithReadableTextOnEveryDisplay) {
  struct Case {
    int adaptor;
    int box;           // the box's colour as stored
    bool inverseText;  // a one-colour display shows the name as inverse text
  } cases[] = {{testing::kEga, kHighlightColor, false}, {testing::kHercules, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adaptor " << c.adaptor);
    TestScreen s(testing::kMorning, c.adaptor);
    DrawLogo(s.p);
    EXPECT_EQ(s.pixel(1, 251), c.box);
    EXPECT_EQ(s.pixel(133, 277), c.box);
    EXPECT_EQ(s.pixel(134, 277), kBlack);
    EXPECT_NE(s.pixel(60, 254), c.box) << "the frame stands out on the box";
    TestScreen::Span text = s.textRow(29, 109, 268);
    if (c.inverseText) {
      EXPECT_GT(s.count(text, kBlack), 0);
    } else {
      EXPECT_EQ(s.count(text, kBlack), 0);
      EXPECT_GT(s.count(text, kWhite), 0);
    }
    expectNormalStyle(s);
  }
}

TEST(StatusArea, CompleteDrawsHeaderLogoMarkersLabelsAndIndicator) {
  TestScreen s;
  s.p.store.quantity[2] = kPortX1;  // holds data, not shown
  DrawStatusArea(s.p, 0);
  EXPECT_EQ(s.pixel(1, 251), kHighlightColor);
  EXPECT_GT(s.count(s.textRow(27, 53, 239), kWhite), 0) << "t =";
  for (auto [x, y] : {std::pair{198, 10},
                      {530, 10},
                      {305, 0},
                      {305, 35},
                      {305, 18},
                      {310, 10},
                      {420, 10},
                      {198, 30}})
    EXPECT_EQ(s.pixel(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(s.pixel(305, 10), kBlack);
  EXPECT_EQ(s.pixel(500, 10), kBlack);

  // Trace 1 is shown: its label is inverse in its colour. Trace 2 is drawn normally in
  // its colour; trace 3 is empty and has only its marker.
  EXPECT_EQ(s.cellBackground(240, 30), kGreen);
  EXPECT_EQ(s.cellBackground(340, 30), kBlack);
  EXPECT_GT(s.count(s.textRow(340, 357, 30), kCyan), 0);
  EXPECT_EQ(s.leftmostOther(s.textRow(440, 500, 30), kBlack), -1);

  TestScreen reference;
  for (int k = 1; k <= 3; ++k) {
    const std::string marker{static_cast<char>('0' + k), '\x1A'};
    DrawText(reference.p, 120 + 100 * k, 30, 2, marker);
    EXPECT_TRUE(sameRegion(s, reference, s.textRow(120 + 100 * k, 137 + 100 * k, 30)))
        << "marker of trace " << k;
  }
  DrawText(reference.p, 215, 13, 8, "Not Full");
  EXPECT_TRUE(sameRegion(s, reference, s.textRow(215, 286, 13)));
  expectNormalStyle(s);
}

TEST(StatusArea, PartialKeepsTheFixedPartsAndRedrawsTheLabelRow) {
  TestScreen s;
  paintScreen(s, kRed);
  DrawStatusArea(s.p, 1);
  EXPECT_EQ(s.pixel(1, 251), kRed) << "no logo";
  EXPECT_EQ(s.pixel(198, 10), kRed) << "no header box";
  EXPECT_EQ(s.pixel(205, 22), kBlack) << "label row erased";
  EXPECT_EQ(s.pixel(500, 34), kBlack);
  EXPECT_EQ(s.pixel(501, 34), kRed);
  EXPECT_EQ(s.cellBackground(240, 30), kGreen);
  EXPECT_EQ(s.cellBackground(215, 13), kBlack) << "the indicator is drawn";
}

TEST(TimeReadout, FourDigitsOfTheStartTime) {
  struct Case {
    int n;
    const char* shown;
  } cases[] = {{0, "0000"},     {7, "0007"},     {1234, "1234"}, {9999, "9999"},
               {10000, "0000"}, {12345, "2345"}, {-5, "0000"}};
  for (const Case& c : cases) {
    TestScreen s, reference;
    DrawTimeDigits(s.p, c.n);
    DrawText(reference.p, 54, 239, 4, c.shown);
    EXPECT_TRUE(sameRegion(s, reference, s.device(0, 220, 200, 245))) << c.n;
  }
  struct WindowCase {
    int32_t windowStart;
    const char* shown;
  } windows[] = {{1820, "0100"}, {1819, "0099"}, {0, "0000"}};
  for (const WindowCase& c : windows) {
    TestScreen s, reference;
    s.p.store.windowStart = c.windowStart;
    DrawWindowTime(s.p);
    DrawText(reference.p, 54, 239, 4, c.shown);
    EXPECT_TRUE(sameRegion(s, reference, s.device(0, 220, 200, 245))) << c.windowStart;
  }
}

TEST(ValueToPixel, ClampsToTheSpanAndTruncates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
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
  t.sampleTicks[3] = 36413;
  struct Case {
    int trace, first, last;
    float minimum, maximum;
  } cases[] = {
      {2, 1, 5, -1.0f, 7.5f},   {2, 3, 4, 2.0f, 7.0f},  {2, 4, 4, 2.0f, 2.0f},
      {0, 1, 3, 0.0f, 2000.0f}, {2, 0, 2, -1.0f, 3.0f},  // index 0 is not read
  };
  for (const Case& c : cases) {
    float lo = 99, hi = 99;
    TraceRange(s.p, c.trace, c.first, c.last, lo, hi);
    EXPECT_FLOAT_EQ(lo, c.minimum) << c.trace << " " << c.first << ".." << c.last;
    EXPECT_FLOAT_EQ(hi, c.maximum) << c.trace << " " << c.first << ".." << c.last;
  }
  float lo = 0, hi = 0;
  TraceRange(s.p, 1, 3990, 4500, lo, hi);  // beyond the memory: read up to 4000 only
  EXPECT_FLOAT_EQ(hi, 0.0f);

  t.nextIndex = 11;
  int first = 0, last = 0;
  FullRange(s.p, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 10);
}

}  // namespace
}  // namespace px
