// The axes of the plot: the decade and division rules, the label plan of an axis (which
// values, what exponent, which decimals, what origin offset), the label formats and their
// rounding, and the drawn time axis, Y axes and unit labels checked on the framebuffer.
// Pixel-exact checks run on the 720 x 348 adaptor, where drawing space and device agree.
#include "display/axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/trace_store.h"
#include "platform/kit/font.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::kEga;
using testing::kHercules;
using testing::kMorning;
using testing::TestScreen;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

int baseline(const TestScreen& s) {
  return fontBaseline(fontHeightFor(s.fb().height));
}

// The device pixels of the cells of an n-character text at baseline (x, y).
TestScreen::Span textCells(const TestScreen& s, int x, int y, int n) {
  return s.device(x, y - baseline(s), x + 9 * n - 1, y - baseline(s) + 13);
}

// Whether the screen shows over region exactly what draw produces on an erased screen.
::testing::AssertionResult looksLike(const TestScreen& s, TestScreen::Span region,
                                     const std::function<void(Program&)>& draw) {
  TestScreen reference(kMorning, s.p.screen.deviceCode == 8 ? kHercules : kEga);
  draw(reference.p);
  int differing = 0;
  for (int y = region.top; y <= region.bottom; ++y)
    for (int x = region.left; x <= region.right; ++x)
      differing += s.fb().at(x, y) != reference.fb().at(x, y);
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ";
}

// The screen shows text at (x, y) as DrawText draws it alone, in the given colour.
::testing::AssertionResult showsText(const TestScreen& s, int x, int y, const std::string& text,
                                     int colour) {
  return looksLike(s, textCells(s, x, y, static_cast<int>(text.size())), [&](Program& p) {
    p.platform.kit().SetPenColor(colour);
    DrawText(p, x, y, static_cast<int>(text.size()), text);
  });
}

// Ink (non-background) pixels of the screen outside every one of the areas.
int inkOutside(const TestScreen& s, const std::vector<Rect>& areas) {
  int n = 0;
  for (int y = 0; y < s.fb().height; ++y)
    for (int x = 0; x < s.fb().width; ++x) {
      if (s.fb().at(x, y) == 0) continue;
      bool inside = false;
      for (const Rect& r : areas) {
        TestScreen::Span d = s.device(r.left, r.top, r.right, r.bottom);
        inside |= x >= d.left && x <= d.right && y >= d.top && y <= d.bottom;
      }
      n += !inside;
    }
  return n;
}

int inkIn(const TestScreen& s, TestScreen::Span region) {
  int n = 0;
  for (int y = region.top; y <= region.bottom; ++y)
    for (int x = region.left; x <= region.right; ++x) n += s.fb().at(x, y) != 0;
  return n;
}

// A Hercules screen with trace 1 recording the lock-in output (unit "V").
struct AxisScreen {
  AxisScreen() { s.p.store.quantity[1] = kOutput; }
  TestScreen s{kMorning, kHercules};
};

// --- numeric rules ------------------------------------------------------------------------

TEST(Decade, IsTheExponentOfTheLeadingDigitWithATenthPerMilleTolerance) {
  struct Case {
    double x;
    int expected;
  } cases[] = {
      {0.1, -1},   {0.5, -1},    {999.9, 3},   {1000, 3}, {0, 0},       {1, 0},
      {9.9, 0},    {9.99, 1},    {-0.5, -1},   {-250, 2}, {1e-10, -10}, {0.0999, -1},
      {0.098, -2}, {3.4e38, 38}, {1e-40, -40}, {kNaN, 0}, {kInf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(decade(c.x), c.expected) << c.x;
}

TEST(NiceDivision, TakesTheFirstOfOneTwoFiveTenStepsGivingSixDivisions) {
  struct Case {
    double x, expected;
  } cases[] = {
      {20.8, 2},     // 20.8/10 and 20.8/5 give fewer than 6, 20.8/2 = 10.4
      {17.0818, 2},  // the 311-tick window
      {8.5, 1},
      {6, 1},
      {5.9, 0.5},
      {2.9, 0.2},
      {1.1, 0.1},
      {1, 0.1},
      {100, 10},
      {1500, 200},
      {0.04, 0.005},
      {-20.8, 2},
      {1e12, 1e11},  // outside the table of
                     // powers
      {0, 0.1},      // no division gives six: a tenth of 10^0
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(niceDivision(c.x), c.expected, c.expected * 1e-12) << c.x;
  }
}

// --- the label plan ---------------------------------------------------------------------------

TEST(AxisPlan, LabelsEveryTwoDivisionsScaledByTheSmallestDecadeFromTheSecondLabel) {
  struct Case {
    float origin, span;
    std::vector<double> values;      // the axis values labelled
    std::vector<std::string> texts;  // the label texts
    int exponent, decimals;
    double offset;
  } cases[] = {
      // The default scale: labels in thousandths.
      {-0.02f, 0.04f, {-0.015, -0.005, 0.005, 0.015}, {"-15", "-5", "5", "15"}, -3, 0, 0},
      // A label at zero is exactly zero, and no exponent is needed.
      {-5, 10, {-4, -2, 0, 2, 4}, {"-4", "-2", "0", "2", "4"}, 0, 0, 0},
      {-100, 200, {-80, -40, 0, 40, 80}, {"-8", "-4", "0", "4", "8"}, 1, 0, 0},
      // The first label is one division up from the origin, not on the bottom edge, also
      // for an origin that a float holds a hair below 0.7.
      {0.7f, 1, {0.8, 1.0, 1.2, 1.4, 1.6}, {".8", "1.0", "1.2", "1.4", "1.6"}, 0, 1, 0},
      {0, 1e6f, {1e5, 3e5, 5e5, 7e5, 9e5}, {"1", "3", "5", "7", "9"}, 5, 0, 0},
      // Three decimals would be needed: the labels count from an origin offset.
      {1000, 10, {1001, 1003, 1005, 1007, 1009}, {"1", "3", "5", "7", "9"}, 0, 0, 1000},
      {1000.37f,
       5,
       {1000.5, 1001.5, 1002.5, 1003.5, 1004.5},
       {"0.0", "1.0", "2.0", "3.0", "4.0"},
       0,
       1,
       1000.5},
      {-2e-11f, 4e-11f, {-1.5e-11, -5e-12, 5e-12, 1.5e-11}, {"-15", "-5", "5", "15"}, -12, 0, 0},
      {1e38f,
       1e38f,
       {1.1e38, 1.3e38, 1.5e38, 1.7e38, 1.9e38},
       {"1.1", "1.3", "1.5", "1.7", "1.9"},
       38,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "origin " << c.origin << " span " << c.span);
    TestScreen s;
    AxisPlan plan = planAxis(c.origin, c.span, 1);
    ASSERT_TRUE(plan.usable);
    ASSERT_EQ(plan.labels.size(), c.values.size());
    for (size_t j = 0; j < c.values.size(); ++j) {
      EXPECT_NEAR(plan.labels[j].value, c.values[j], std::fabs(c.values[j]) * 1e-6 + 1e-30);
      EXPECT_EQ(tickLabelText(s.p, plan.labels[j].format, plan.labels[j].shown), c.texts[j]);
    }
    EXPECT_EQ(plan.exponent, c.exponent);
    EXPECT_EQ(plan.decimals, c.decimals);
    EXPECT_NEAR(plan.offset, c.offset, std::fabs(c.offset) * 1e-6);
  }
}

TEST(AxisPlan, ASpanThatIsZeroNegativeOrNotANumberLabelsNothing) {
  struct Case {
    float origin, span;
  } cases[] = {{0, 0}, {1, -1}, {0, kNaN}, {kNaN, 1}, {kInf, 1}, {0, kInf}};
  for (const Case& c : cases) {
    AxisPlan plan = planAxis(c.origin, c.span, 1);
    EXPECT_FALSE(plan.usable) << c.origin << " " << c.span;
    EXPECT_TRUE(plan.labels.empty());
    EXPECT_EQ(plan.exponent, 0);
    EXPECT_EQ(plan.offset, 0);
  }
}

// --- label formats ------------------------------------------------------------------------------

TEST(LabelFormat, BuildsTheIntegerOrFixedTemplateAndFlagsTooWideLabels) {
  struct Case {
    double v;
    int decimals, displayFormat;
    const char* format;
    int width;
    bool tooWide;
  } cases[] = {
      {0, 0, 1, "(i1  )", 1, false},       {15, 0, 1, "(i2  )", 2, false},
      {-15, 0, 1, "(i3  )", 3, false},     {12345, 0, 1, "(i5  )", 5, false},
      {-12345, 0, 1, "(i6  )", 6, true},   {-12345, 0, 3, "(i6  )", 6, false},
      {0.8, 1, 1, "(f2.1)", 2, false},     {0, 1, 1, "(f3.1)", 3, false},
      {-1.25, 2, 1, "(f5.2)", 5, false},   {-12.5, 2, 1, "(f6.2)", 6, true},
      {-12.5, 2, 3, "(f6.2)", 6, false},   {-123.25, 2, 3, "(f7.2)", 7, false},
      {-1234.25, 2, 3, "(f8.2)", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " with " << c.decimals << " decimals");
    LabelFormat f = labelFormat(c.v, c.decimals, c.displayFormat);
    EXPECT_EQ(f.format, c.format);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.tooWide, c.tooWide);
    EXPECT_EQ(f.integer, c.decimals == 0);
  }
}

TEST(TickLabelText, RoundsWholeNumbersHalvesUpwardsAndDropsWhatDoesNotFit) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {2.5, 0, "3"},   {-2.5, 0, "-2"}, {-0.5, 0, "0"},      {1.4999, 0, "1"}, {-1.7, 0, "-2"},
      {-15, 0, "-15"}, {0.8, 1, ".8"},  {-1.25, 2, "-1.25"}, {9.6, 0, ""},  // rounds to 10, which
                                                                            // does not fit one
                                                                            // digit: "*", not drawn
  };
  TestScreen s;
  for (const Case& c : cases) {
    EXPECT_EQ(tickLabelText(s.p, labelFormat(c.v, c.decimals, 1), c.v), c.text) << c.v;
  }
  EXPECT_EQ(s.p.scan.foregroundBusy, 0);
}

TEST(DrawTickLabel, StandsRightAlignedInTheSlotsLabelAreaFourRowsBelowTheTick) {
  struct Case {
    int slot;
    double v;
    int decimals;
    const char* text;
    int x;
  } cases[] = {
      {1, 7, 0, "7", 32},      {1, -7, 0, "-7", 24},      {1, -77, 0, "-77", 16},
      {1, 1.25, 2, "1.25", 8}, {1, -1.25, 2, "-1.25", 0}, {2, 7, 0, "7", 680},
      {2, -77, 0, "-77", 680}, {2, 1.25, 2, "1.25", 680}, {2, -1.25, 2, "-1.25", 674},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " label " << c.text);
    AxisScreen a;
    int x = drawTickLabel(a.s.p, labelFormat(c.v, c.decimals, 1), c.v, 100, c.slot);
    EXPECT_EQ(x, c.x);
    EXPECT_TRUE(showsText(a.s, c.x, 104, c.text, 1));
    EXPECT_EQ(
        inkOutside(a.s, {{static_cast<int16_t>(c.x), 93,
                          static_cast<int16_t>(c.x + 9 * std::string(c.text).size() - 1), 106}}),
        0);
  }
}

TEST(DrawTickLabel, TooWideOrUnfitLabelsAreNotDrawn) {
  AxisScreen a;
  EXPECT_EQ(drawTickLabel(a.s.p, labelFormat(-12.5, 2, 1), -12.5, 100, 1), kNoPreviousLabel);
  EXPECT_EQ(drawTickLabel(a.s.p, labelFormat(9.6, 0, 1), 9.6, 100, 2, 7), 7);
  EXPECT_EQ(inkOutside(a.s, {}), 0);
}

TEST(DrawTickLabel, OnTheXAxisCentresOnTheColumnAndKeepsFiftyPixelsFromTheLastLabel) {
  AxisScreen a;
  a.s.p.screen.displayFormat = 3;
  // 5 characters centred on column 300: x = 300 - 45/2 = 278.
  int x = drawTickLabel(a.s.p, labelFormat(-1.25, 2, 3), -1.25, 300, 1);
  EXPECT_EQ(x, 278);
  EXPECT_TRUE(showsText(a.s, 278, 317, "-1.25", 1));
  // A label starting 49 pixels further is skipped; 50 pixels further is drawn.
  EXPECT_EQ(drawTickLabel(a.s.p, labelFormat(7, 0, 3), 7, 331, 1, x), x);
  EXPECT_EQ(inkOutside(a.s, {{278, 306, 322, 319}}), 0);
  EXPECT_EQ(drawTickLabel(a.s.p, labelFormat(7, 0, 3), 7, 332, 1, x), 328);
  EXPECT_TRUE(showsText(a.s, 328, 317, "7", 1));
  // Seven characters on column 60 would start at x 29, left of the label area.
  EXPECT_EQ(drawTickLabel(a.s.p, labelFormat(-123.25, 2, 3), -123.25, 60, 1), kNoPreviousLabel);
  EXPECT_EQ(inkOutside(a.s, {{278, 306, 336, 319}}), 0);
}

// --- the time axis
// --------------------------------------------------------------------------------

TEST(TimeAxis, TicksEveryDivisionFromColumn48AndTheSecondsPerDivisionText) {
  struct Case {
    int32_t windowTicks;
    int stepColumns;  // 0: no ticks
    const char* text;
  } cases[] = {
      {311, 72, "   2.0    sec/div"},  // 17.08 s: a 2 s division
      {155, 73, "   1.0    sec/div"},  {277, 81, "   2.0    sec/div"},
      {2495, 90, "   20.    sec/div"}, {18, 63, "  0.10    sec/div"},
      {0, 0, "                 "},     {-40, 0, "                 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.windowTicks << " ticks");
    AxisScreen a;
    // Something under the strip that the axis must erase first.
    a.s.platform.kit().PaintRect(Rect{47, 216, 672, 219});
    a.s.p.store.windowLength = c.windowTicks;
    drawTimeAxis(a.s.p);
    for (int x = 40; x <= 680; ++x) {
      bool tick = c.stepColumns > 0 && x >= 48 && x <= 671 && (x - 48) % c.stepColumns == 0;
      for (int y = 215; y <= 219; ++y) ASSERT_EQ(a.s.pixel(x, y) != 0, tick) << x << "," << y;
    }
    EXPECT_TRUE(showsText(a.s, 279, 239, c.text, 1));
    EXPECT_EQ(a.s.p.scan.foregroundBusy, 0);
  }
}

TEST(TimeAxis, TheTextIsTheDivisionInTheTimeAxisFormat) {
  TestScreen s;
  EXPECT_EQ(timeDivisionText(s.p, 2.0), "   2.0    sec/div");
  EXPECT_EQ(timeDivisionText(s.p, 0.05), "  5.00E-02sec/div");
  EXPECT_EQ(timeDivisionText(s.p, 200.0), "  2.00E+02sec/div");
}

// --- Y axes
// ---------------------------------------------------------------------------------------

TEST(YAxis, VoltsWithoutExponentLabelsTicksAndUnitInSlotOne) {
  AxisScreen a;
  // -5 .. 5 V: labels -4, -2, 0, 2, 4 at rows 198, 164, 130, 97, 63.
  drawYAxis(a.s.p, 1, -5, 10, 1);
  struct Label {
    const char* text;
    int x, row, minorRow;
  } labels[] = {{"-4", 24, 198, 181},
                {"-2", 24, 164, 147},
                {"0", 32, 130, 114},
                {"2", 32, 97, 80},
                {"4", 32, 63, 46}};
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    EXPECT_TRUE(showsText(a.s, l.x, l.row + 4, l.text, 1));
    for (int x = 43; x <= 46; ++x) EXPECT_NE(a.s.pixel(x, l.row), 0) << x;
    EXPECT_EQ(a.s.pixel(44, l.minorRow), 0);
    EXPECT_NE(a.s.pixel(45, l.minorRow), 0);
    EXPECT_NE(a.s.pixel(46, l.minorRow), 0);
  }
  EXPECT_TRUE(showsText(a.s, 5, 30, "Volts", 1));
  EXPECT_EQ(inkOutside(a.s, {{0, 0, 46, 220}, {0, 12, 50, 32}}), 0);
}

TEST(YAxis, SlotTwoStandsRightOfThePlot) {
  AxisScreen a;
  drawYAxis(a.s.p, 2, -5, 10, 1);
  EXPECT_TRUE(showsText(a.s, 680, 202, "-4", 1));
  EXPECT_TRUE(showsText(a.s, 680, 134, "0", 1));
  for (int x = 673; x <= 676; ++x) EXPECT_NE(a.s.pixel(x, 198), 0) << x;
  EXPECT_NE(a.s.pixel(674, 181), 0);
  EXPECT_EQ(a.s.pixel(675, 181), 0);
  EXPECT_TRUE(showsText(a.s, 632, 30, "Volts", 1));
  EXPECT_EQ(inkOutside(a.s, {{673, 0, 719, 220}, {531, 0, 719, 40}}), 0);
}

TEST(UnitLabel, ShowsEachQuantitysUnitOrBlanksWithoutExponent) {
  struct Case {
    int16_t quantity;
    const char* shown;  // drawn from the label position (5, 30)
  } cases[] = {{kOutput, "Volts"}, {kMagnitude, "Volts"}, {kPortX1 + 2, "Volts"},
               {kPhase, "deg"},    {kFrequency, "Hz"},    {kTemp1, ""},
               {kEmpty, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    AxisScreen a;
    a.s.p.store.quantity[1] = c.quantity;
    drawUnitLabel(a.s.p, 1, 1, 0, 0);
    EXPECT_TRUE(showsText(a.s, 5, 30, c.shown, 1));
    EXPECT_EQ(
        inkOutside(a.s, {{5, 19, static_cast<int16_t>(4 + 9 * std::string(c.shown).size()), 32}}),
        0);
  }
}

TEST(UnitLabel, AnExponentShowsX10WithTheRaisedPowerAndTheUnitFiftyColumnsOn) {
  struct Case {
    float origin, span;
    const char* power;  // as drawn 22 columns right of "x10" and 7 rows up
  } cases[] = {{-20e-6f, 40e-6f, "-6"}, {-2e-11f, 4e-11f, "-12"}, {0, 1e6f, " 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    AxisScreen a;
    const float origin = c.origin, span = c.span;
    drawYAxis(a.s.p, 1, origin, span, 1);
    ASSERT_EQ(planAxis(origin, span, 1).exponent, std::stoi(c.power));
    EXPECT_TRUE(looksLike(a.s, a.s.device(5, 12, 90, 32), [&](Program& p) {
      DrawText(p, 5, 30, 3, "x10");
      p.platform.kit().SetTextMode(kTextOverlay);
      DrawText(p, 27, 23, static_cast<int>(std::string(c.power).size()), c.power);
      p.platform.kit().SetTextMode(kTextNormal);
      DrawText(p, 55, 30, 3, "V  ");
    }));
  }
}

TEST(YAxis, AnOriginOffsetIsShownAsTheOriginTextAboveTheSlot) {
  struct Case {
    int slot, originX;
  } cases[] = {{1, 5}, {2, 532}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    AxisScreen a;
    drawYAxis(a.s.p, c.slot, 1000, 10, 1);
    EXPECT_TRUE(showsText(a.s, c.originX, 11, "Origin =  1.0000E+03", 1));
    // The labels count from the origin: 1001 is "1" at row 214 - INT(168 * 0.1) = 198.
    EXPECT_TRUE(showsText(a.s, c.slot == 1 ? 32 : 680, 202, "1", 1));
    // Clear of the header box.
    EXPECT_EQ(inkIn(a.s, a.s.device(198, 0, 530, 35)), 0);
  }
}

TEST(YAxis, DrawsInTheTracesColourAndLeavesThePenInTheForegroundColour) {
  TestScreen s;  // 16 colours
  s.p.store.quantity[2] = kPhase;
  drawYAxis(s.p, 1, -180, 360, 2);
  int traceColour = s.p.screen.traceColor(2);
  int traceInk = 0, otherInk = 0;
  for (int y = 0; y < s.fb().height; ++y)
    for (int x = 0; x < s.fb().width; ++x) {
      int c = s.fb().at(x, y);
      traceInk += c == traceColour;
      otherInk += c != 0 && c != traceColour;
    }
  EXPECT_GT(traceInk, 0);
  EXPECT_EQ(otherInk, 0);
  EXPECT_EQ(s.platform.kit().penColor(), s.p.screen.colorTable[2]);
  EXPECT_EQ(s.platform.kit().saveState().textMode, kTextNormal);
}

TEST(YAxis, AnEmptySlotOnlyErasesItsLabelAreas) {
  AxisScreen a;
  a.s.platform.kit().PaintRect(Rect{0, 0, 719, 347});
  drawYAxis(a.s.p, 2, -5, 10, 4);
  EXPECT_EQ(inkIn(a.s, a.s.device(673, 0, 719, 220)), 0);
  EXPECT_EQ(inkIn(a.s, a.s.device(531, 0, 719, 40)), 0);
  EXPECT_GT(inkIn(a.s, a.s.device(0, 0, 46, 220)), 0);
}

// Whatever the scale (a file or the instrument may give any float), an axis draws only in
// its own label areas and never fails.
TEST(YAxis, AnyScaleDrawsOnlyInsideTheLabelAreasOfItsFormatAndSlot) {
  struct Scale {
    float origin, span;
  } scales[] = {{-5, 10},    {0, 0},         {1, -1},           {kNaN, 1},        {0, kNaN},
                {kInf, 1},   {1e38f, 1e38f}, {-3e38f, 3.4e38f}, {1e-40f, 1e-40f}, {1e9f, 1e-3f},
                {123456, 1}, {-1e6f, 1},     {-0.02f, 0.04f},   {0.7f, 1},        {-1e-30f, 3e-30f},
                {99999, 2},  {-12.5f, 0.5f}};
  struct Layout {
    int displayFormat, slot, trace;
    std::vector<Rect> areas;
  } layouts[] = {
      {1, 1, 1, {{0, 0, 46, 220}, {0, 0, 197, 40}}},
      {1, 2, 1, {{673, 0, 719, 220}, {531, 0, 719, 40}}},
      // The X-Y display's origin text at (1, 343) runs 10 pixels past its label area; that
      // display clears the whole screen before it draws, so nothing of it stays behind.
      {2, 1, 1, {{0, 0, 46, 347}, {0, 310, 170, 347}, {0, 0, 200, 16}, {1, 332, 180, 345}}},
      {3, 1, 0, {{47, 301, 719, 320}, {300, 321, 719, 347}}},
  };
  for (const Layout& l : layouts) {
    for (const Scale& sc : scales) {
      SCOPED_TRACE(::testing::Message() << "format " << l.displayFormat << " slot " << l.slot
                                        << " origin " << sc.origin << " span " << sc.span);
      AxisScreen a;
      a.s.p.screen.displayFormat = static_cast<int16_t>(l.displayFormat);
      drawYAxis(a.s.p, l.slot, sc.origin, sc.span, l.trace);
      EXPECT_EQ(inkOutside(a.s, l.areas), 0);
      EXPECT_EQ(a.s.p.scan.foregroundBusy, 0);
    }
  }
}

TEST(YAxis, XAxisOfTheXYDisplayTicksBelowThePlotAndLabelsUnderTheTicks) {
  AxisScreen a;
  a.s.p.screen.displayFormat = 3;
  // 0 .. 10 s: labels 1, 3, 5, 7, 9 at columns 48 + INT(623 * v / 10).
  drawYAxis(a.s.p, 1, 0, 10, 0);
  for (int v : {1, 3, 5, 7, 9}) {
    int column = 48 + static_cast<int>(623 * v / 10.0);
    SCOPED_TRACE(column);
    for (int y = 301; y <= 304; ++y) EXPECT_NE(a.s.pixel(column, y), 0);
    EXPECT_TRUE(showsText(a.s, column - 4, 317, std::to_string(v), 1));
  }
  EXPECT_TRUE(showsText(a.s, 400, 338, "sec", 1));
}

}  // namespace
}  // namespace px
