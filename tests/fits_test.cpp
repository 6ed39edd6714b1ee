// Fits: the straight line and the exponential against the parameters of exact data and
// against the two passes computed here from the least-squares formulas (the narrowing to 2.5
// e-folding lengths, the 1/x weights of a decay's second pass), which points of the region
// take part, the regions that give no fit; and the dialogue driven by keys: the picks, the
// curve's pixels, the results box, message 10 and <Esc>.
#include "analysis/fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "support/key_schedule.h"
#include "support/region.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::KeySchedule;
using testing::TestScreen;

constexpr double kLn10 = 2.302585092994046;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The X-Y display with X = trace 2 and Y = trace 1 over the points given, the analysis range
// covering them all, both axes linear.
struct XyRig {
  XyRig(const std::vector<float>& xs, const std::vector<float>& ys) {
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
    t.nextIndex = static_cast<int16_t>(xs.size() + 1);
    for (size_t k = 0; k < xs.size(); ++k) {
      t.trace[2][static_cast<int>(k + 1)] = xs[k];
      t.trace[1][static_cast<int>(k + 1)] = ys[k];
    }
    p.screen.displayFormat = 2;
    p.scan.firstOperand = 2;
    p.scan.currentTrace = 1;
    p.analysis.first = 1;
    p.analysis.last = static_cast<int16_t>(xs.size());
  }
  TestScreen s;
  Program& p = s.p;
};

// --- fits computed here ------------------------------------------------------------------------

struct Line {
  double a, b;
};

// The least-squares line of the points, ordinary or weighted with 1/x as the second pass of a
// decay solves it: a = (n S(y/x) - S(1/x) S(y)) / (n^2 - S(x) S(1/x)).
std::optional<Line> leastSquares(const std::vector<double>& x, const std::vector<double>& y,
                                 bool weighted) {
  const double n = static_cast<double>(x.size());
  if (x.size() < 2) return std::nullopt;
  double sx = 0, sy = 0, sxx = 0, sxy = 0, s1 = 0, s2 = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    sx += x[k];
    sy += y[k];
    sxx += x[k] * x[k];
    sxy += x[k] * y[k];
    s1 += 1 / x[k];
    s2 += y[k] / x[k];
  }
  const double a =
      weighted ? (n * s2 - s1 * sy) / (n * n - sx * s1) : (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return Line{a, (sy - a * sx) / n};
}

// The points in (left, right], x from the left edge, y = log10 Y (Y > 0 only).
void logPoints(const std::vector<float>& xs, const std::vector<float>& ys, double left,
               double right, std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  for (size_t k = 0; k < xs.size(); ++k) {
    if (xs[k] > left && xs[k] <= right && ys[k] > 0) {
      x.push_back(xs[k] - left);
      y.push_back(std::log10(double{ys[k]}));
    }
  }
}

// The exponential fit computed here over (left, right]: a first ordinary pass, the region
// narrowed to 2.5 e-folding lengths, a second pass (1/x-weighted after a decay, unless
// weightDecay is false), b referred back to the left edge. Returns a and b.
Line exponentialFit(const std::vector<float>& xs, const std::vector<float>& ys, double left,
                    double right, bool weightDecay = true) {
  std::vector<double> x, y;
  logPoints(xs, ys, left, right, x, y);
  Line first = *leastSquares(x, y, false);
  const double a1 = first.a * kLn10;
  const double length = std::fabs(2.5 / a1);
  double usedLeft = left, usedRight = right;
  if (a1 < 0 && left + length < right) usedRight = left + length;
  if (a1 >= 0 && right - length > left) usedLeft = right - length;
  logPoints(xs, ys, usedLeft, usedRight, x, y);
  Line second = *leastSquares(x, y, a1 < 0 && weightDecay);
  const double a = second.a * kLn10;
  const double b = std::pow(10.0, second.b) * std::exp(a * (left - usedLeft));
  return Line{a, b};
}

std::vector<float> steps(float from, float step, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(from + step * static_cast<float>(k));
  return v;
}

::testing::AssertionResult near(double value, double expected, double relative) {
  if (std::fabs(value - expected) <= relative * std::fabs(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << value << " is not within " << relative << " of " << expected;
}

// --- the numbers ------------------------------------------------------------------------------

TEST(FitRegion, ALineThroughExactPointsGivesItsSlopeAndIntercept) {
  struct Case {
    float a, b, left, right;
    bool logX;
  } cases[] = {
      {3.0f, -2.0f, 0.0f, 20.0f, false},
      {-0.25f, 1.0e3f, 4.0f, 9.0f, false},  // a region inside the points
      {1.5e-4f, 7.5e-6f, -3.0f, 15.0f, false},
      {2.0f, 5.0f, 0.0f, 1.3f, true},  // edges in decades: a and b in X's own units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y = " << c.a << " x + " << c.b);
    std::vector<float> xs = steps(0.5f, 0.5f, 40), ys;
    for (float x : xs) ys.push_back(c.a * x + c.b);
    // A point without a number takes no part.
    xs.push_back(8.0f);
    ys.push_back(kNaN);
    XyRig r(xs, ys);
    r.p.analysis.x.log = c.logX;
    const FitResult f = fitRegion(r.p, false, c.left, c.right);
    ASSERT_TRUE(f.solved);
    // b to the precision of the values it comes from (it is what is left of them at x = 0).
    const double scale = std::fabs(c.b) + std::fabs(c.a) * 20.0;
    EXPECT_TRUE(near(f.a, c.a, 2e-6));
    EXPECT_LE(std::fabs(f.b - c.b), 2e-6 * scale) << f.b;
  }
}

TEST(FitRegion, AnExponentialOfExactDecaysAndGrowthsGivesItsRateAndAmplitude) {
  struct Case {
    float a, b, left, right;
  } cases[] = {
      {-0.8f, 5.0f, 0.0f, 20.0f},    // decay: narrowed to 3.125, weighted second pass
      {-3.0f, 2.0e-3f, 1.0f, 3.0f},  // narrowed to 5/6 from the left edge
      {0.5f, 2.0f, 0.0f, 20.0f},     // growth: the left edge moved to 15
      {0.05f, 1.0e4f, 2.0f, 18.0f},  // a growth too slow to narrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y = " << c.b << " exp[" << c.a << " (x - x0)]");
    std::vector<float> xs = steps(0.125f, 0.125f, 160), ys;
    for (float x : xs) ys.push_back(c.b * std::exp(c.a * (x - c.left)));
    XyRig r(xs, ys);
    const FitResult f = fitRegion(r.p, true, c.left, c.right);
    ASSERT_TRUE(f.solved);
    // The sums are single-precision accumulators over log10 y: a slow rate over many points
    // keeps some 5 digits of it.
    EXPECT_TRUE(near(f.a, c.a, 1e-4));
    EXPECT_TRUE(near(f.b, c.b, 1e-4));
    EXPECT_EQ(f.xOrigin, c.left);
  }
}

// Values of b exp(a x) with a few per cent of deterministic scatter.
std::vector<float> scattered(const std::vector<float>& xs, float a, float b) {
  std::vector<float> ys;
  for (size_t k = 0; k < xs.size(); ++k) {
    const float wobble = 1.0f + 0.06f * std::sin(2.3f * static_cast<float>(k) + 0.4f);
    ys.push_back(b * std::exp(a * xs[k]) * wobble);
  }
  return ys;
}

TEST(FitRegion, ADecaysSecondPassIsWeightedWithOneOverXOverTheNarrowedRegion) {
  const std::vector<float> xs = steps(0.1f, 0.2f, 100);
  const std::vector<float> ys = scattered(xs, -0.6f, 30.0f);
  XyRig r(xs, ys);
  const FitResult f = fitRegion(r.p, true, 0.0f, 20.0f);
  ASSERT_TRUE(f.solved);
  const Line weighted = exponentialFit(xs, ys, 0.0, 20.0);
  const Line ordinary = exponentialFit(xs, ys, 0.0, 20.0, false);
  // The two solutions differ well beyond the precision the comparison allows.
  ASSERT_FALSE(near(ordinary.a, weighted.a, 1e-2));
  EXPECT_TRUE(near(f.a, weighted.a, 1e-4));
  EXPECT_TRUE(near(f.b, weighted.b, 1e-4));
}

TEST(FitRegion, AGrowthsSecondPassEndsAtTheRightEdgeWithBReferredToTheLeftOne) {
  const std::vector<float> xs = steps(0.1f, 0.2f, 100);
  const std::vector<float> ys = scattered(xs, 0.45f, 0.02f);
  XyRig r(xs, ys);
  const FitResult f = fitRegion(r.p, true, 1.0f, 19.0f);
  ASSERT_TRUE(f.solved);
  const Line expected = exponentialFit(xs, ys, 1.0, 19.0);
  EXPECT_TRUE(near(f.a, expected.a, 1e-4));
  EXPECT_TRUE(near(f.b, expected.b, 1e-3));
  EXPECT_EQ(f.xOrigin, 1.0f);
}

TEST(FitRegion, APointAtTheLeftEdgeTakesNoPartAndOneAtTheRightEdgeDoes) {
  // Only the points at 3 and 4 lie on the line y = 2x + 1: if the left edge's point took part
  // the fit would bend, and without the right edge's point one point would be left.
  XyRig r({2.0f, 3.0f, 4.0f, 5.0f}, {100.0f, 7.0f, 9.0f, -50.0f});
  const FitResult f = fitRegion(r.p, false, 2.0f, 4.0f);
  ASSERT_TRUE(f.solved);
  EXPECT_FLOAT_EQ(f.a, 2.0f);
  EXPECT_FLOAT_EQ(f.b, 1.0f);
}

TEST(FitRegion, RegionsWithoutTwoUsablePointsOrWithOneXGiveNoFit) {
  struct Case {
    const char* what;
    std::vector<float> xs, ys;
    bool exponential;
  } cases[] = {
      {"no point", {30, 40}, {1, 2}, false},
      {"one point", {1, 30}, {1, 2}, false},
      {"one positive value", {1, 2, 3, 4}, {0, 5, -1, 0}, true},
      {"one X, linear", {4, 4, 4, 4, 30}, {1, 2, 3, 4, 5}, false},
      {"one X, exponential", {0.1f, 0.1f, 0.1f, 30}, {1, 2, 3, 4}, true},
      {"values without a number", {1, 2, 3}, {kNaN, 2, kNaN}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XyRig r(c.xs, c.ys);
    EXPECT_FALSE(fitRegion(r.p, c.exponential, 0.0f, 10.0f).solved);
  }
}

TEST(FitPoints, OnALogarithmicXAxisTheEdgesAreDecadesAndXAtOrBelowZeroTakesNoPart) {
  // y = 3 x + 1 at the points inside (10^0, 10^2]; every other point is far off the line.
  const std::vector<float> xs{-1, 0, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200};
  std::vector<float> ys;
  for (float x : xs) ys.push_back(x > 1 && x <= 100 ? 3 * x + 1 : 1.0e6f);
  const XyAxis logX{-1, 3, 4, true};
  const FitResult f = fitPoints(xs, ys, logX, false, 0.0f, 2.0f);
  ASSERT_TRUE(f.solved);
  EXPECT_NEAR(f.a, 3.0f, 1e-4f);
  EXPECT_NEAR(f.b, 1.0f, 1e-2f);
  EXPECT_FLOAT_EQ(f.xOrigin, 1.0f);
  // On a linear axis the edges are X values themselves: (1, 2] holds the one point x = 2.
  EXPECT_FALSE(fitPoints(xs, ys, XyAxis{-1, 3, 4, false}, false, 1.0f, 2.0f).solved);
}

TEST(FitRegion, OnlyThePointsOfTheAnalysisRangeTakePart) {
  XyRig r({1, 2, 3, 4, 5, 6}, {40, 3, 5, 7, 9, -40});
  r.p.analysis.first = 2;
  r.p.analysis.last = 5;
  const FitResult f = fitRegion(r.p, false, 0.0f, 10.0f);
  ASSERT_TRUE(f.solved);
  EXPECT_FLOAT_EQ(f.a, 2.0f);
  EXPECT_FLOAT_EQ(f.b, -1.0f);
}

// --- the dialogue -------------------------------------------------------------------------------

void text(TestScreen& ref, int x, int y, std::string_view t) {
  DrawText(ref.p, x, y, static_cast<int>(t.size()), t);
}

// A plot the dialogue works over, and the menu box the data-reduction menu draws over it after
// saving the pixels under it (so that the dialogue can show the plot whole).
void drawPlotAndMenu(TestScreen& s) {
  s.p.screen.displayFormat = 2;
  GraphicsKit& kit = s.platform.kit();
  kit.FrameRect(Rect{47, 18, 672, 300});
  kit.SetPenColor(s.p.screen.traceColor(1));
  for (int x = 60; x < 660; x += 7) kit.DrawDot(x, 100 + (x * 37) % 180);
  PenToForeground(s.p);
  SaveMessageArea(s.p);
  ClearMenuBox(s.p);
  text(s, 220, 120, "F1        Smooth");
}

// The X-Y window: X from 0 to 623 (a column is one unit), Y from 0 to 400.
void window(Program& p) {
  p.analysis.x = XyAxis{0, 623, 623, false};
  p.analysis.y = XyAxis{0, 400, 400, false};
}

// The curve y(x) on a reference screen: a dot a column from the left edge's column to the
// right edge's, on the row of y in the window from 0 to 400.
template <class Curve>
void drawCurve(TestScreen& ref, int leftColumn, int rightColumn, float left, float right, Curve y) {
  const int columns = rightColumn - leftColumn;
  for (int k = 0; k <= columns; ++k) {
    const float x = left + static_cast<float>(k) * (right - left) / static_cast<float>(columns);
    const float f = std::clamp((y(x) - 0.0f) / 400.0f, 0.0f, 1.0f);
    ref.platform.kit().DrawDot(48 + leftColumn + k, 299 - static_cast<int>(280.0f * f));
  }
}

TEST(FitDialogue, ALinearFitDrawsItsLineOverTheRegionAndShowsAAndB) {
  // The points of y = 0.5 x + 10 between the two picks' start columns 311 and 467.
  std::vector<float> xs = steps(300.0f, 4.0f, 50), ys;
  for (float x : xs) ys.push_back(0.5f * x + 10.0f);
  XyRig r(xs, ys);
  window(r.p);
  drawPlotAndMenu(r.s);
  // Enter takes "Linear" (the kept choice), then both edges where their pickers start.
  KeySchedule(r.s).key("Enter").wait(25).keys({"Enter", "Enter"}).wait(10).key("Esc");
  fitDialogue(r.p);

  const float left = 0.0f + (311.0f / 623.0f) * 623.0f;
  const float right = 0.0f + (467.0f / 623.0f) * 623.0f;
  TestScreen ref;
  ref.p.screen.displayFormat = 2;
  drawPlotAndMenu(ref);
  RestoreMessageArea(ref.p);
  drawCurve(ref, 311, 467, left, right, [](float x) { return 0.5f * x + 10.0f; });
  // Outside the results box the screen is the plot with the curve, the markers gone.
  for (const TestScreen::Span& outside :
       {r.s.device(0, 0, 719, 99), r.s.device(0, 201, 719, 347), r.s.device(0, 100, 199, 200),
        r.s.device(520, 100, 719, 200)}) {
    EXPECT_TRUE(testing::sameRegion(r.s, ref, outside));
  }
  ClearMenuBox(ref.p);
  text(ref, 315, 120, "y = ax + b");
  text(ref, 230, 140, "a =     5.0000E-01");
  text(ref, 230, 155, "b =     1.0000E+01");
  text(ref, 302, 195, "<Esc> to Exit");
  EXPECT_TRUE(testing::sameRegion(r.s, ref, r.s.device(200, 100, 519, 200)));
  EXPECT_FALSE(r.p.analysis.exponential);
  testing::expectNormalStyle(r.s);
}

TEST(FitDialogue, AnExponentialFitShowsTheOriginAndKeepsTheChoice) {
  // y = 200 exp[-0.02 (x - 0)] over the whole width: Home and PgUp pick columns 0 and 623.
  std::vector<float> xs = steps(2.0f, 2.0f, 311), ys;
  for (float x : xs) ys.push_back(200.0f * std::exp(-0.02f * x));
  XyRig r(xs, ys);
  window(r.p);
  drawPlotAndMenu(r.s);
  // Left selects "Exponential".
  KeySchedule(r.s)
      .keys({"Left", "Enter"})
      .wait(25)
      .keys({"Home", "Enter", "PgUp", "Enter"})
      .wait(10)
      .key("Esc");
  fitDialogue(r.p);

  TestScreen ref;
  ref.p.screen.displayFormat = 2;
  drawPlotAndMenu(ref);
  RestoreMessageArea(ref.p);
  drawCurve(ref, 0, 623, 0.0f, 623.0f,
            [](float x) { return 200.0f * std::exp(-0.02f * (x - 0.0f)); });
  EXPECT_TRUE(testing::sameRegion(r.s, ref, r.s.device(0, 201, 719, 347)));
  ClearMenuBox(ref.p);
  text(ref, 275, 120,
       "y = b\xFA"
       "exp[a\xFA"
       "(x-x\xF8)]");
  text(ref, 230, 140, "a =    -2.0000E-02");
  text(ref, 230, 155, "b =     2.0000E+02");
  text(ref, 230, 170, "x\xF8 =     0.0000E+00");
  text(ref, 302, 195, "<Esc> to Exit");
  EXPECT_TRUE(testing::sameRegion(r.s, ref, r.s.device(200, 100, 519, 200)));
  EXPECT_TRUE(r.p.analysis.exponential);
}

TEST(FitDialogue, ARegionWithoutAFitShowsMessage10AndDrawsNothing) {
  struct Case {
    const char* what;
    std::vector<float> xs, ys;
  } cases[] = {
      {"one point in the region", {100, 400, 500}, {5, 6, 7}},
      {"every X of the region the same", {400, 400, 400, 10}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XyRig r(c.xs, c.ys);
    window(r.p);
    drawPlotAndMenu(r.s);
    TestScreen plotOnly;
    drawPlotAndMenu(plotOnly);
    RestoreMessageArea(plotOnly.p);
    bool message = false;
    // The region from column 311 to 467 holds X 311 .. 467.
    KeySchedule(r.s)
        .key("Enter")
        .wait(25)
        .keys({"Enter", "Enter"})
        .then(
            [&] { message = static_cast<bool>(testing::showsMessage(r.s, msg::kNoPointsInRange)); })
        .key("Enter");
    fitDialogue(r.p);
    EXPECT_TRUE(message);
    EXPECT_TRUE(testing::sameRegion(r.s, plotOnly, r.s.device(0, 0, 719, 347)));
  }
}

TEST(FitDialogue, HugeValuesAndAFlatWindowKeepTheCurveInsideThePlot) {
  // A line of huge values on a Y window without height.
  std::vector<float> xs = steps(300.0f, 4.0f, 50), ys;
  for (float x : xs) ys.push_back(1.0e29f * x);
  XyRig r(xs, ys);
  window(r.p);
  r.p.analysis.y = XyAxis{5, 5, 0, false};
  drawPlotAndMenu(r.s);
  TestScreen plotOnly;
  drawPlotAndMenu(plotOnly);
  RestoreMessageArea(plotOnly.p);
  KeySchedule(r.s).key("Enter").wait(25).keys({"Enter", "Enter"}).wait(10).key("Esc");
  fitDialogue(r.p);
  // Above and below the plot, and beside it, nothing changed.
  for (const TestScreen::Span& outside :
       {r.s.device(0, 0, 719, 18), r.s.device(0, 300, 719, 347), r.s.device(0, 19, 47, 299),
        r.s.device(672, 19, 719, 299)}) {
    EXPECT_TRUE(testing::sameRegion(r.s, plotOnly, outside));
  }
}

TEST(FitDialogue, EscapeAtAPickLeavesThePlotAsItWas) {
  for (int picks : {0, 1}) {
    SCOPED_TRACE(picks == 0 ? "at the left edge" : "at the right edge");
    std::vector<float> xs = steps(300.0f, 4.0f, 50), ys(50, 100.0f);
    XyRig r(xs, ys);
    window(r.p);
    drawPlotAndMenu(r.s);
    TestScreen plotOnly;
    drawPlotAndMenu(plotOnly);
    RestoreMessageArea(plotOnly.p);
    KeySchedule k(r.s);
    k.key("Enter").wait(25).keys({"Right", "Right"});
    if (picks == 1) k.keys({"Enter", "Left"});
    k.key("Esc");
    fitDialogue(r.p);
    EXPECT_TRUE(testing::sameRegion(r.s, plotOnly, r.s.device(0, 0, 719, 347)));
  }
}

}  // namespace
}  // namespace px
