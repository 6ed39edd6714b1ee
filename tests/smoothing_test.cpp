// Smoothing: the core against a weighted average computed here from the unsmoothed values
// (the spike, the constant, the two ends, ranges shorter than the window), and the dialogue
// driven by keys in the time display and the X-Y display.
#include "analysis/smoothing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/program.h"
#include "support/key_schedule.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::KeySchedule;
using testing::TestScreen;

// W(1)..W(9) of the two choices.
constexpr std::array<float, 9> kThree{0, 0, 0, 0.25f, 0.5f, 0.25f, 0, 0, 0};
// Index 4 is the centre weight and index 4 + d the weight of the point d places away, so both
// choices share one nine-wide window. The 3 pt. set has zeros in the outer places. Each set sums
// to 1, which means the division only matters where a window is cut off.
constexpr std::array<float, 9> kNine{0.04f, 0.08f, 0.12f, 0.16f, 0.2f, 0.16f, 0.12f, 0.08f, 0.04f};

// A column holding values[0] at index 1, values[1] at index 2, ...
SampleColumn<float> columnOf(const std::vector<float>& values) {
  SampleColumn<float> c;
  // The column is indexed from 1 and the vector from 0, so every helper here converts with i - 1
  // or k + 1.
  for (size_t k = 0; k < values.size(); ++k) c[static_cast<int>(k + 1)] = values[k];
  return c;
}

// The smoothed values over first..last: each point the weighted sum over its window of the
// original values, divided by the sum of the weights applied; outside the range the values
// as they were.
std::vector<double> expectedSmoothing(const std::vector<float>& y, int first, int last,
                                      const std::array<float, 9>& w) {
  // Results go into a copy while the sums keep reading y, so an already smoothed point never feeds
  // its neighbour's average.
  std::vector<double> out(y.begin(), y.end());
  for (int i = first; i <= last; ++i) {
    double sum = 0, divisor = 0;
    // The window is clipped to first..last, not to the ends of the data. With first = 4 and i = 4,
    // j runs 4..8 and meets w[4]..w[8], for 9 pt. a divisor of 0.2 + 0.16 + 0.12 + 0.08 + 0.04 =
    // 0.6.
    for (int j = std::max(first, i - 4); j <= std::min(last, i + 4); ++j) {
      sum += double{w[static_cast<size_t>(j - i + 4)]} * y[static_cast<size_t>(j - 1)];
      divisor += w[static_cast<size_t>(j - i + 4)];
    }
    out[static_cast<size_t>(i - 1)] = sum / divisor;
  }
  return out;
}

// Values of no pattern, some of each sign.
std::vector<float> irregular(int n, float phase = 0) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k)
    v.push_back(std::sin(1.7f * static_cast<float>(k) + phase) * 40.0f + 3.0f);
  return v;
}

// The gap from |v| to the next larger float, about 1.2e-7 for 1.0. It lets one tolerance fit
// levels as far apart as 3.3e-7 and 6.0e4.
float ulp(float v) {
  return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
}

// Compares as many points as expected holds. As expectedSmoothing returns the values outside the
// range too, this also proves that those were left alone.
void expectSmoothed(const SampleColumn<float>& c, const std::vector<double>& expected) {
  for (size_t k = 0; k < expected.size(); ++k) {
    const int i = static_cast<int>(k + 1);
    // The added 1 keeps the tolerance from shrinking to nothing near zero: 1e-5 for an expected 0,
    // about 4.1e-4 for 40.
    EXPECT_NEAR(c[i], expected[k], 1e-5 * (1 + std::fabs(expected[k]))) << "point " << i;
  }
}

// --- the core --------------------------------------------------------------------------------

TEST(SmoothRange, ThreePointsSpreadASpikeAsAQuarterAHalfAndAQuarter) {
  const float h = 8.0f;
  std::vector<float> y(30, 0.0f);
  y[14] = h;  // point 15
  SampleColumn<float> c = columnOf(y);
  smoothRange(1, 30, kThree, c);
  for (int i = 1; i <= 30; ++i) {
    // Point 15 becomes 4, points 14 and 16 become 2, and the rest stay 0.
    const float expected = i == 14 || i == 16 ? 0.25f * h : i == 15 ? 0.5f * h : 0.0f;
    EXPECT_FLOAT_EQ(c[i], expected) << "point " << i;
  }
}

TEST(SmoothRange, AConstantComesBackUnchangedUpToBothEnds) {
  for (const auto* w : {&kThree, &kNine}) {
    for (float level : {1.0f, -273.15f, 3.3e-7f, 6.0e4f}) {
      SCOPED_TRACE(::testing::Message() << (w == &kNine ? "9 pt. " : "3 pt. ") << level);
      SampleColumn<float> c = columnOf(std::vector<float>(25, level));
      // The range starts at 3 and ends at 22, so windows are cut off at both ends. Without
      // division by the weights applied, point 3 would fall to 0.75 of the level with 3 pt. and to
      // 0.6 with 9 pt.
      smoothRange(3, 22, *w, c);
      for (int i = 1; i <= 25; ++i) EXPECT_LE(std::fabs(c[i] - level), 4 * ulp(level)) << i;
    }
  }
}

// The expected ends are written out by hand rather than taken from expectedSmoothing, so a mistake
// in that helper cannot hide one in the core.
TEST(SmoothRange, TheEndsAreDividedByTheWeightsTheirWindowReaches) {
  const std::vector<float> y = irregular(20);
  auto Y = [&](int i) { return double{y[static_cast<size_t>(i - 1)]}; };
  const int F = 4, L = 17;
  struct Case {
    const std::array<float, 9>* w;
    double first, last;
  } cases[] = {
      {&kThree, (0.5 * Y(F) + 0.25 * Y(F + 1)) / 0.75, (0.5 * Y(L) + 0.25 * Y(L - 1)) / 0.75},
      {&kNine,
       (0.2 * Y(F) + 0.16 * Y(F + 1) + 0.12 * Y(F + 2) + 0.08 * Y(F + 3) + 0.04 * Y(F + 4)) / 0.6,
       (0.2 * Y(L) + 0.16 * Y(L - 1) + 0.12 * Y(L - 2) + 0.08 * Y(L - 3) + 0.04 * Y(L - 4)) / 0.6},
  };
  for (const Case& k : cases) {
    SampleColumn<float> c = columnOf(y);
    smoothRange(F, L, *k.w, c);
    EXPECT_NEAR(c[F], k.first, 1e-5 * (1 + std::fabs(k.first)));
    EXPECT_NEAR(c[L], k.last, 1e-5 * (1 + std::fabs(k.last)));
  }
}

// In the one-point range 33..33 only the centre weight applies, and 0.2 * y / 0.2 gives the value
// back.
TEST(SmoothRange, EveryPointIsTheWeightedAverageOfUnsmoothedValuesInsideTheRange) {
  struct Case {
    int first, last;
    const std::array<float, 9>* w;
  } cases[] = {
      {1, 60, &kNine},   {1, 60, &kThree},  {10, 40, &kNine},
      {10, 40, &kThree}, {20, 27, &kNine},  // 8 points: every window cut off on both sides
      {20, 24, &kNine},  {20, 22, &kThree}, {33, 34, &kNine},
      {33, 33, &kNine},  {55, 60, &kNine},  // up to the end of the values given
  };
  const std::vector<float> y = irregular(60);
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.first << ".." << k.last);
    SampleColumn<float> c = columnOf(y);
    smoothRange(k.first, k.last, *k.w, c);
    expectSmoothed(c, expectedSmoothing(y, k.first, k.last, *k.w));
  }
}

TEST(SmoothRange, ReachesTheLastPointOfTheMemoryAndNoFurther) {
  const int n = SampleColumn<float>::kSize;
  const std::vector<float> y = irregular(n);
  SampleColumn<float> c = columnOf(y);
  // The requested end lies 50 points past the column. The expectation is computed up to n, because
  // expectedSmoothing does not clip to the vector's size and would read beyond it.
  smoothRange(n - 30, n + 50, kNine, c);
  expectSmoothed(c, expectedSmoothing(y, n - 30, n, kNine));
}

// --- the dialogue ----------------------------------------------------------------------------

// A memory of n points in traces 1 and 2 (the output and X1), trace 1 shown.
struct Rig {
  // n may be at most 40, the length of one and two, which the loop reads by index.
  explicit Rig(int n = 40) {
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
    // One past the last stored point: 41 for n = 40.
    t.nextIndex = static_cast<int16_t>(n + 1);
    for (int i = 1; i <= n; ++i) {
      t.sampleTicks[i] = 2 * i;
      t.trace[1][i] = one[static_cast<size_t>(i - 1)];
      t.trace[2][i] = two[static_cast<size_t>(i - 1)];
    }
    // The values lie between -37 and 43, within the -50..50 that this origin and span cover.
    t.yOrigin[1] = t.yOrigin[2] = -50;
    t.ySpan[1] = t.ySpan[2] = 100;
    t.windowEnd = t.windowLength = 100;
    t.lastShown = static_cast<int16_t>(n);
  }
  std::vector<float> values(int k, int n) const {
    std::vector<float> v;
    for (int i = 1; i <= n; ++i) v.push_back(p.store.trace[static_cast<size_t>(k)][i]);
    return v;
  }

  // Order matters: these initialisers run before the constructor body that copies from them, and s
  // must precede p, which refers into it. The different phase makes the two traces distinguishable
  // if the wrong one is smoothed.
  std::vector<float> one = irregular(40), two = irregular(40, 0.9f);
  TestScreen s;
  Program& p = s.p;
};

void text(TestScreen& ref, int x, int y, std::string_view t, bool highlighted = false) {
  SetTextStyle(ref.p, highlighted ? kStyleHighlight : kStyleNormal);
  DrawText(ref.p, x, y, static_cast<int>(t.size()), t);
  SetTextStyle(ref.p, kStyleNormal);
}

TEST(SmoothingDialogue, TimeDisplayAsksForTheArrayThenTheWeightsAndSmoothsTheRange) {
  Rig r;
  r.p.analysis.first = 5;
  r.p.analysis.last = 30;
  // Both start opposite to the values checked at the end, so the test shows that the dialogue
  // itself changes them.
  r.p.scan.samplingEnabled = 0xFF;
  r.p.store.scanStopped = 0;
  // Given the reference of the weights question with "9 pt." highlighted.
  TestScreen ref;
  ClearMenuBox(ref.p);
  text(ref, 370, 270, "Select Smoothing Algorithm:");
  text(ref, 370, 285, "3 pt.");
  text(ref, 440, 285, "9 pt.", true);
  bool sameQuestion = false;
  // The first Right moves from trace 1 to trace 2 and Enter accepts it; the second Right moves
  // from 3 pt. to 9 pt. The comparison runs before the last Enter, while the question is still on
  // the screen.
  KeySchedule(r.s)
      .keys({"Right", "Enter", "Right"})
      .then([&] {
        sameQuestion =
            static_cast<bool>(testing::sameRegion(r.s, ref, r.s.device(360, 250, 719, 347)));
      })
      .key("Enter");
  // False means the dialogue ran to its end; Esc makes it return true.
  EXPECT_FALSE(smoothingDialogue(r.p));
  EXPECT_TRUE(sameQuestion);
  expectSmoothed(r.p.store.trace[2], expectedSmoothing(r.two, 5, 30, kNine));
  EXPECT_EQ(r.values(1, 40), r.one);
  EXPECT_TRUE(r.p.analysis.ninePoint);  // kept for the next time
  EXPECT_TRUE(r.p.memory.unsaved);
  EXPECT_EQ(r.p.scan.samplingEnabled, 0);
  EXPECT_EQ(r.p.store.scanStopped, 1);
  testing::expectNormalStyle(r.s);
}

TEST(SmoothingDialogue, EscapeAtEitherQuestionChangesNothing) {
  for (int escapes : {0, 1}) {
    SCOPED_TRACE(escapes == 0 ? "at the array" : "at the weights");
    Rig r;
    r.p.analysis.first = 1;
    r.p.analysis.last = 40;
    KeySchedule k(r.s);
    // Right has already moved to 9 pt. when Esc comes, so ninePoint staying false shows that
    // moving the highlight alone does not store the choice.
    if (escapes == 1) k.keys({"Enter", "Right"});
    k.key("Esc");
    EXPECT_TRUE(smoothingDialogue(r.p));
    EXPECT_EQ(r.values(1, 40), r.one);
    EXPECT_EQ(r.values(2, 40), r.two);
    EXPECT_FALSE(r.p.analysis.ninePoint);
    EXPECT_FALSE(r.p.memory.unsaved);
  }
}

// With the range still 0..0 both questions are answered and the dialogue returns false as usual,
// but the data stay unmarked as unsaved.
TEST(SmoothingDialogue, BeforeAnyRangeIsSetNothingIsSmoothed) {
  Rig r;
  ASSERT_EQ(r.p.analysis.first, 0);
  ASSERT_EQ(r.p.analysis.last, 0);
  KeySchedule(r.s).keys({"Enter", "Enter"});
  EXPECT_FALSE(smoothingDialogue(r.p));
  EXPECT_EQ(r.values(1, 40), r.one);
  EXPECT_FALSE(r.p.memory.unsaved);
}

TEST(SmoothingDialogue, TheRangeStopsAtTheLastStoredPoint) {
  Rig r(20);
  // A large value makes a leak obvious: with 3 pt. weights it would add 125 to the weighted sum of
  // point 20.
  r.p.store.trace[1][21] = 500;  // beyond the stored points
  r.p.analysis.first = 1;
  r.p.analysis.last = 4000;
  KeySchedule(r.s).keys({"Enter", "Enter"});
  EXPECT_FALSE(smoothingDialogue(r.p));
  // Only the 20 stored values go into the expectation, so point 20 is divided by 0.75.
  std::vector<float> stored(r.one.begin(), r.one.begin() + 20);
  expectSmoothed(r.p.store.trace[1], expectedSmoothing(stored, 1, 20, kThree));
  EXPECT_EQ(r.p.store.trace[1][21], 500);
}

TEST(SmoothingDialogue, XyDisplaySmoothsTheCurrentYArrayWithTheChoiceKept) {
  Rig r;
  r.p.screen.displayFormat = 2;
  r.p.scan.currentTrace = 2;
  r.p.analysis.first = 12;
  r.p.analysis.last = 35;
  r.p.analysis.ninePoint = true;
  TestScreen ref;
  // Set before the box is cleared, since the question sits elsewhere in this display: its text
  // starts at 220,120 instead of 370,270.
  ref.p.screen.displayFormat = 2;
  ClearMenuBox(ref.p);
  text(ref, 220, 120, "Select Smoothing Algorithm:");
  text(ref, 220, 135, "3 pt.");
  text(ref, 290, 135, "9 pt.", true);
  bool sameQuestion = false;
  // No array is asked for here, as currentTrace decides it. The weights question is up before any
  // key, with 9 pt. already highlighted from ninePoint, and a single Enter finishes.
  KeySchedule(r.s)
      .then([&] {
        sameQuestion =
            static_cast<bool>(testing::sameRegion(r.s, ref, r.s.device(203, 103, 516, 197)));
      })
      .key("Enter");
  EXPECT_FALSE(smoothingDialogue(r.p));
  EXPECT_TRUE(sameQuestion);
  expectSmoothed(r.p.store.trace[2], expectedSmoothing(r.two, 12, 35, kNine));
  EXPECT_EQ(r.values(1, 40), r.one);
}

}  // namespace
}  // namespace px
