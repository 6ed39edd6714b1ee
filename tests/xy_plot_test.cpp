// The X-Y plot on a headless 720 x 348 screen (a drawing-space pixel is a device pixel):
// the points as 2 x 2 blocks up to 100 points and single pixels beyond, connected lines,
// values with no place on an axis, the grid of the linear axes, and the logarithmic axis's
// marks and labels.
#include "display/xy_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/program.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kLit = 1;  // the one colour of the monochrome adaptor

// The X-Y display over points 1..n of trace 1 (Y) against trace 2 (X), linear axes.
struct XyScreen : TestScreen {
  XyScreen() : TestScreen(testing::kMorning, testing::kHercules) {
    p.screen.displayFormat = 2;
    p.scan.currentTrace = 1;
    p.scan.firstOperand = 2;
    p.store.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
  }
  void points(const std::vector<float>& x, const std::vector<float>& y) {
    TraceStore& t = p.store;
    t.nextIndex = static_cast<int16_t>(x.size() + 1);
    for (size_t i = 0; i < x.size(); ++i) {
      t.sampleTicks[static_cast<int>(i) + 1] = 2 * static_cast<int32_t>(i + 1);
      t.trace[2][static_cast<int>(i) + 1] = x[i];
      t.trace[1][static_cast<int>(i) + 1] = y[i];
    }
    p.analysis.first = 1;
    p.analysis.last = static_cast<int16_t>(x.size());
  }
  static void window(XyAxis& a, float low, float high, bool log = false) {
    a.low = low;
    a.high = high;
    a.span = high - low;
    a.log = log;
  }
  int litInPlot() const { return count(device(48, 19, 671, 299), kLit); }
};

// The column and row of a value, as the plot geometry gives them.
int columnOf(float v, float low, float span) {
  float f = (v - low) / span;
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  return 48 + static_cast<int>(623.0f * f);
}
int rowOf(float v, float low, float span) {
  float f = (v - low) / span;
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  return 299 - static_cast<int>(280.0f * f);
}

TEST(XyPlot, UpTo100PointsAreBlocksOfFourPixelsFrom101SinglePixels) {
  for (int n : {100, 101}) {
    SCOPED_TRACE(n);
    XyScreen s;
    std::vector<float> x, y;
    for (int i = 1; i <= n; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(static_cast<float>(1 + i * 37 % 48));
    }
    s.points(x, y);
    XyScreen::window(s.p.analysis.x, 0, static_cast<float>(n + 1));
    XyScreen::window(s.p.analysis.y, 0, 50);
    drawXyPlot(s.p);
    const bool blocks = n <= 100;
    for (int i = 0; i < n; ++i) {
      const int c = columnOf(x[static_cast<size_t>(i)], 0, static_cast<float>(n + 1));
      const int r = rowOf(y[static_cast<size_t>(i)], 0, 50);
      EXPECT_EQ(s.pixel(c, r), kLit) << "point " << i + 1;
      EXPECT_EQ(s.pixel(c + 1, r), blocks ? kLit : 0) << "point " << i + 1;
      EXPECT_EQ(s.pixel(c, r + 1), blocks ? kLit : 0) << "point " << i + 1;
      EXPECT_EQ(s.pixel(c + 1, r + 1), blocks ? kLit : 0) << "point " << i + 1;
    }
    EXPECT_EQ(s.litInPlot(), blocks ? 4 * n : n);
  }
}

TEST(XyPlot, ConnectedPointsAreJoinedByLinesInTheirOrder) {
  XyScreen s;
  s.p.analysis.connect = true;
  s.points({0, 1, 2}, {0, 1, 0});
  XyScreen::window(s.p.analysis.x, 0, 2);
  XyScreen::window(s.p.analysis.y, 0, 1);
  drawXyPlot(s.p);
  EXPECT_EQ(s.pixel(48, 299), kLit);
  EXPECT_EQ(s.pixel(columnOf(1, 0, 2), 19), kLit);
  EXPECT_EQ(s.pixel(671, 299), kLit);
  // Both lines run flatter than 45 degrees: one pixel in every column of the plot, and no
  // other pixel lit.
  for (int col = 48; col <= 671; ++col) {
    EXPECT_EQ(s.count(s.device(col, 19, col, 299), kLit), 1) << "column " << col;
  }
}

TEST(XyPlot, ValuesWithNoPlaceOnTheAxisAreLeftOutOrHeldAtTheEdges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  const std::vector<float> y = {nan, 1.0e38f, -1.0e38f, 0.5f, 0, -2};
  struct Case {
    bool logY;
    std::vector<int> rows;  // of points 1..6; -1: not drawn
  } cases[] = {
      {false, {-1, 19, 299, rowOf(0.5f, 0, 1), 299, 299}},
      // log10: 38 above the window, 0.5 at -0.30103, 0 at minus infinity; -2 has no log.
      {true, {-1, 19, -1, rowOf(std::log10(0.5f), -1, 2), 299, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logY ? "log Y" : "linear Y");
    XyScreen s;
    s.points(x, y);
    s.p.store.trace[2][2] = inf;  // and an X beyond any window: held at the right edge
    XyScreen::window(s.p.analysis.x, 0, 7);
    XyScreen::window(s.p.analysis.y, c.logY ? -1.0f : 0.0f, 1.0f, c.logY);
    s.p.analysis.connect = false;
    drawXyPlot(s.p);
    int drawn = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      if (c.rows[i] < 0) continue;
      const int col = i == 1 ? 671 : columnOf(x[i], 0, 7);
      EXPECT_EQ(s.pixel(col, c.rows[i]), kLit) << "point " << i + 1;
      ++drawn;
    }
    // Blocks: four pixels a point, some of them on the frame below row 299 or right of 671.
    EXPECT_LE(s.litInPlot(), 4 * drawn);
    EXPECT_GE(s.litInPlot(), drawn);
  }
}

TEST(XyPlot, TheGridRunsAcrossThePlotAtTheLabelledTicksOfALinearAxis) {
  for (bool grid : {false, true}) {
    XyScreen s;
    s.points({0, 0, 0, 0}, {0, 0, 0, 0});
    s.p.analysis.first = 1;
    s.p.analysis.last = 1;
    XyScreen::window(s.p.analysis.x, 0, 10);
    XyScreen::window(s.p.analysis.y, 0, 10);
    s.p.analysis.grid = grid;
    drawXyPlot(s.p);
    // A window of 10 has divisions of 1 (10 / 1 is the first to give 6 or more) and its first
    // label one division above the origin: the labelled ticks stand at 1, 3, 5, 7 and 9. The
    // grid is a dot every 4 pixels across the plot, from its first row or column.
    const int column = columnOf(3, 0, 10);
    const int row = rowOf(7, 0, 10);
    for (int y = 19; y <= 299; y += 4) EXPECT_EQ(s.pixel(column, y), grid ? kLit : 0) << y;
    for (int x = 48; x <= 671; x += 4) EXPECT_EQ(s.pixel(x, row), grid ? kLit : 0) << x;
    EXPECT_EQ(s.count(s.device(column + 1, 20, column + 1, 298), kLit), 0);
  }
}

// --- the logarithmic axis --------------------------------------------------------------------

TEST(XyLogAxisMarks, VisitOneTwoFourSixEightInEveryDecadeOfTheWindow) {
  struct Case {
    float low, high;
    std::vector<std::pair<int, int>> marks;  // (decade, mantissa)
  } cases[] = {
      {-1,
       2,
       {{-1, 1},
        {-1, 2},
        {-1, 4},
        {-1, 6},
        {-1, 8},
        {0, 1},
        {0, 2},
        {0, 4},
        {0, 6},
        {0, 8},
        {1, 1},
        {1, 2},
        {1, 4},
        {1, 6},
        {1, 8},
        {2, 1}}},
      {0, 1, {{0, 1}, {0, 2}, {0, 4}, {0, 6}, {0, 8}, {1, 1}}},
      {0.3f, 0.9f, {{0, 2}, {0, 4}, {0, 6}}},  // a zoomed window: 0.301, 0.602, 0.778
      {-2.5f, -1.95f, {{-3, 4}, {-3, 6}, {-3, 8}, {-2, 1}}},  // -2.398, -2.222, -2.097, -2
      {0.95f, 0.99f, {}},
      {std::numeric_limits<float>::quiet_NaN(), 1, {}},
      {-1.0e30f, 1.0e30f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.low << " .. " << c.high);
    const std::vector<LogAxisMark> got = logAxisMarks(c.low, c.high);
    ASSERT_EQ(got.size(), c.marks.size());
    for (size_t j = 0; j < got.size(); ++j) {
      EXPECT_EQ(got[j].decade, c.marks[j].first);
      EXPECT_EQ(got[j].mantissa, c.marks[j].second);
      EXPECT_FLOAT_EQ(got[j].position,
                      static_cast<float>(c.marks[j].first) + std::log10(float(c.marks[j].second)));
    }
  }
}

// The screen shows text at (x, y) as a reference screen with only that text drawn shows it.
::testing::AssertionResult showsText(const TestScreen& s, int x, int y, const std::string& text) {
  TestScreen reference(testing::kMorning, testing::kHercules);
  DrawText(reference.p, x, y, static_cast<int>(text.size()), text);
  const TestScreen::Span cell = s.textRow(x, x + 9 * static_cast<int>(text.size()) - 2, y);
  for (int yy = cell.top; yy <= cell.bottom; ++yy)
    for (int xx = cell.left; xx <= cell.right; ++xx)
      if ((s.fb().at(xx, yy) != 0) != (reference.fb().at(xx, yy) != 0))
        return ::testing::AssertionFailure() << "\"" << text << "\" differs at " << xx << "," << yy;
  return ::testing::AssertionSuccess();
}

TEST(XyLogAxis, FromHalfToTwentyEveryDecadeIsLabelledAtTheLeftAndNothingElse) {
  XyScreen s;
  s.points({1, 2}, {1, 1});
  XyScreen::window(s.p.analysis.x, 0, 3);
  // Data from 0.5 to 20: decade(0.5) = -1 and decade(20) + 1 = 2, three decades.
  XyScreen::window(s.p.analysis.y, -1, 2, true);
  drawXyPlot(s.p);
  for (int e = -1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    const int row = rowOf(static_cast<float>(e), -1, 3);
    EXPECT_TRUE(showsText(s, 0, row + 5, "10"));
    // A tick runs up to the frame at every mark.
    EXPECT_EQ(s.pixel(46, row), kLit);
  }
  // Between the decades no label: the cells beside the ticks of 2, 4, 6 and 8 stay dark.
  for (int m : {2, 4, 6, 8}) {
    const int row = rowOf(std::log10(static_cast<float>(m)), -1, 3);
    EXPECT_EQ(s.pixel(46, row), kLit) << m;
    EXPECT_EQ(s.count(s.textRow(18, 26, row + 5), kLit), 0) << m;
  }
}

TEST(XyLogAxis, FromTwoToNineEveryMarkIsLabelledUnderThePlot) {
  XyScreen s;
  s.points({2, 9}, {1, 1});
  // Data from 2 to 9: decade(2) = 0 and decade(9) + 1 = 1, a short axis of one decade.
  XyScreen::window(s.p.analysis.x, 0, 1, true);
  XyScreen::window(s.p.analysis.y, 0, 3);
  drawXyPlot(s.p);
  for (int m : {2, 4, 6, 8}) {
    const int column = columnOf(std::log10(static_cast<float>(m)), 0, 1);
    EXPECT_TRUE(showsText(s, column - 14 + 9, 317, std::to_string(m))) << m;
    EXPECT_EQ(s.pixel(column, 301), kLit) << m;
  }
  // The decade at the right end is labelled; the one at the left end would start left of
  // x 78 and is not.
  EXPECT_TRUE(showsText(s, 671 - 14, 320, "10"));
  EXPECT_EQ(s.count(s.device(34, 309, 51, 316), kLit), 0);
}

}  // namespace
}  // namespace px
