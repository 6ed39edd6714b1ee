// The calculator driven by keys: every function against the values computed here (with its
// guards: division by zero, the square root and logarithm of values at or below zero, 10^x
// beyond 20), the derivative over repeated X values and at the range's ends, the second
// argument as a constant, an array or the one left by the last operation, <Esc> and F1 in the
// entry, F4, the screens, and a logarithmic X-Y axis that values at or below zero turn linear.
#include "analysis/calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "support/key_schedule.h"
#include "support/region.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::KeySchedule;
using testing::TestScreen;

constexpr float kTicksPerSecond = 18.2065f;

// A memory of the given points: trace 1 (the output, shown in slot 1) holds ys, trace 2 (X1,
// not shown) holds others, the time stamps are ticks.
struct Rig {
  Rig(const std::vector<float>& ys, const std::vector<float>& others = {},
      const std::vector<int>& ticks = {}) {
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
    t.nextIndex = static_cast<int16_t>(ys.size() + 1);
    for (size_t k = 0; k < ys.size(); ++k) {
      const int i = static_cast<int>(k + 1);
      t.trace[1][i] = ys[k];
      t.trace[2][i] = k < others.size() ? others[k] : 1.0f;
      t.sampleTicks[i] = k < ticks.size() ? ticks[k] : 3 * i;
    }
    t.yOrigin[1] = -30;
    t.ySpan[1] = 60;
    t.lastShown = static_cast<int16_t>(ys.size());
  }
  // The X-Y display over first..last with time as X (or the array xArray).
  void xyDisplay(int first, int last, int xArray = 0) {
    p.screen.displayFormat = 2;
    p.scan.firstOperand = static_cast<int16_t>(xArray);
    p.scan.currentTrace = 1;
    p.analysis.first = static_cast<int16_t>(first);
    p.analysis.last = static_cast<int16_t>(last);
  }
  std::vector<float> values(int k) const {
    std::vector<float> v;
    for (int i = 1; i < p.store.nextIndex; ++i)
      v.push_back(p.store.trace[static_cast<size_t>(k)][i]);
    return v;
  }

  TestScreen s;
  Program& p = s.p;
};

// The keys that pick function number n (1..10) from the first with the right arrow.
std::vector<std::string> pick(int n) {
  std::vector<std::string> keys(static_cast<size_t>(n - 1), "Right");
  keys.push_back("Enter");
  return keys;
}

std::vector<float> mapped(const std::vector<float>& ys, const std::function<float(float)>& f) {
  std::vector<float> out;
  for (float y : ys) out.push_back(f(y));
  return out;
}

void expectValues(const std::vector<float>& got, const std::vector<float>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    if (std::isnan(expected[k])) {
      EXPECT_TRUE(std::isnan(got[k])) << "point " << k + 1;
    } else {
      EXPECT_FLOAT_EQ(got[k], expected[k]) << "point " << k + 1;
    }
  }
}

// --- the functions ------------------------------------------------------------------------------

TEST(Calculator, EachFunctionChangesEveryPointWhereItIsDefined) {
  const std::vector<float> ys{-21, -20, -4, -1, 0, 0.5f, 2, 9, 20, 21, 100};
  struct Case {
    const char* name;
    int function;
    std::string operand;  // typed after the function, empty for none
    std::function<float(float)> expected;
  } cases[] = {
      {"+", 1, "2.5", [](float y) { return y + 2.5f; }},
      {"-", 2, "-1.5E1", [](float y) { return y - -15.0f; }},
      {"x", 3, "-3", [](float y) { return y * -3.0f; }},
      {"/ 4", 4, "4", [](float y) { return y / 4.0f; }},
      {"/ 0", 4, "0", [](float y) { return y; }},
      {"square root", 5, "", [](float y) { return y >= 0 ? std::sqrt(y) : y; }},
      {"square", 6, "", [](float y) { return y * y; }},
      {"log", 7, "", [](float y) { return y > 0 ? std::log10(y) : y; }},
      {"10 to the x", 8, "", [](float y) { return std::fabs(y) <= 20 ? std::pow(10.0f, y) : y; }},
      {"sin", 9, "", [](float y) { return std::sin(y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(ys);
    r.p.scan.samplingEnabled = 0xFF;
    r.p.store.scanStopped = 0;
    KeySchedule k(r.s);
    k.keys(pick(c.function));
    if (!c.operand.empty()) k.type(c.operand).key("Enter");
    k.key("Esc");  // the dialogue starts again: leave it
    calculator(r.p);
    expectValues(r.values(1), mapped(ys, c.expected));
    EXPECT_TRUE(r.p.memory.unsaved);
    EXPECT_EQ(r.p.scan.samplingEnabled, 0);
    EXPECT_EQ(r.p.store.scanStopped, 1);
    // Time is made the X quantity over every stored point.
    EXPECT_EQ(r.p.analysis.last, static_cast<int>(ys.size()));
    EXPECT_EQ(r.p.scan.firstOperand, 0);
    testing::expectNormalStyle(r.s);
  }
}

TEST(Calculator, TheGuardedFunctionsLeaveTheirEdgeValuesAlone) {
  // The values the guards are about, checked one by one.
  struct Case {
    int function;
    float y, expected;
  } cases[] = {
      {8, 21, 21}, {8, -20, 1e-20f}, {8, 20, 1e20f},      {8, -20.5f, -20.5f}, {7, 0, 0},
      {7, -3, -3}, {7, 1e-3f, -3},   {5, -0.25f, -0.25f}, {5, 0, 0},           {5, 0.25f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "function " << c.function << " of " << c.y);
    Rig r({c.y});
    KeySchedule(r.s).keys(pick(c.function)).key("Esc");
    calculator(r.p);
    EXPECT_FLOAT_EQ(r.values(1)[0], c.expected);
  }
}

// --- the derivative --------------------------------------------------------------------------

// The derivative computed here: for each point the forward difference to the next point of
// first..last with another X, from the values before the operation; without one, the slope
// of the point before (the first point of the range keeps its value).
std::vector<float> expectedDerivative(const std::vector<float>& ys, const std::vector<float>& xs,
                                      int first, int last) {
  std::vector<float> out = ys;
  for (int i = first; i <= last; ++i) {
    const size_t a = static_cast<size_t>(i - 1);
    int j = i + 1;
    while (j <= last && xs[static_cast<size_t>(j - 1)] == xs[a]) ++j;
    if (j <= last) {
      const size_t b = static_cast<size_t>(j - 1);
      out[a] = (ys[b] - ys[a]) / (xs[b] - xs[a]);
    } else if (i > first) {
      out[a] = out[a - 1];
    }
  }
  return out;
}

TEST(Calculator, TheDerivativeAgainstTimeTakesTheNextDistinctTimeAndRepeatsAtTheEnd) {
  const std::vector<int> ticks{0, 0, 0, 5, 5, 9, 12, 12};
  const std::vector<float> ys{1, 2, 4, 8, 3, 5, 7, 6};
  std::vector<float> seconds;
  for (int t : ticks) seconds.push_back(static_cast<float>(t) / kTicksPerSecond);
  Rig r(ys, {}, ticks);
  // Left from the first function wraps round to d/dx.
  KeySchedule(r.s).keys({"Left", "Enter", "Esc"});
  calculator(r.p);
  const std::vector<float> expected = expectedDerivative(ys, seconds, 1, 8);
  expectValues(r.values(1), expected);
  EXPECT_FLOAT_EQ(r.values(1)[7], r.values(1)[5]);  // the last two repeat the slope of point 6
}

TEST(Calculator, TheDerivativeAgainstAnXArrayStaysInsideTheRange) {
  const std::vector<float> xs{1, 1, 2, 2, 2, 3, 5, 5, 7, 9};
  const std::vector<float> ys{9, 8, 1, 4, 2, 6, 3, 11, 20, 30};
  Rig r(ys, xs);
  r.xyDisplay(3, 8, 2);
  // "Process:" Y (the kept choice), then d/dx.
  KeySchedule(r.s).key("Enter").keys(pick(10)).key("Esc");
  calculator(r.p);
  expectValues(r.values(1), expectedDerivative(ys, xs, 3, 8));
  EXPECT_EQ(r.values(2), xs);
}

TEST(Calculator, TheFirstPointWithoutALaterDistinctXKeepsItsValue) {
  Rig r({1, 2, 3}, {}, {7, 7, 7});
  KeySchedule(r.s).keys(pick(10)).key("Esc");
  calculator(r.p);
  expectValues(r.values(1), {1, 1, 1});
}

// --- the arithmetic over arrays, without the dialogue --------------------------------------

TEST(CalculatorArithmetic, EachFunctionOverAnArrayWithAConstantOrAnOperandArray) {
  const std::vector<float> ys{-21, -4, -1, 0, 0.5f, 2, 9, 21};
  const std::vector<float> others{2, 0, -5, 0.5f, 0, 4, -1, 3};
  struct Case {
    const char* name;
    int function;
    bool withArray;  // the second argument is others, else the constant 4
    std::function<float(float, float)> expected;
  } cases[] = {
      {"+ constant", kAdd, false, [](float y, float a) { return y + a; }},
      {"- array", kSubtract, true, [](float y, float a) { return y - a; }},
      {"x array", kMultiply, true, [](float y, float a) { return y * a; }},
      {"/ array, zeros skipped", kDivide, true,
       [](float y, float a) { return a != 0 ? y / a : y; }},
      {"/ constant", kDivide, false, [](float y, float a) { return y / a; }},
      {"square root", kSquareRoot, false, [](float y, float) { return y >= 0 ? std::sqrt(y) : y; }},
      {"square", kSquare, false, [](float y, float) { return y * y; }},
      {"log", kLog, false, [](float y, float) { return y > 0 ? std::log10(y) : y; }},
      {"10 to the y", kPowerOfTen, false,
       [](float y, float) { return std::fabs(y) <= 20 ? std::pow(10.0f, y) : y; }},
      {"sin", kSine, false, [](float y, float) { return std::sin(y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> got = ys, expected;
    bool anyNonPositive = false;
    for (size_t i = 0; i < ys.size(); ++i) {
      expected.push_back(c.expected(ys[i], c.withArray ? others[i] : 4.0f));
      anyNonPositive = anyNonPositive || expected.back() <= 0;
    }
    const std::span<const float> operands =
        c.withArray ? std::span<const float>(others) : std::span<const float>();
    EXPECT_EQ(applyCalculatorFunction(c.function, got, 4.0f, operands), anyNonPositive);
    expectValues(got, expected);
  }
}

TEST(CalculatorArithmetic, TheOperandMayBeTheProcessedArrayItself) {
  std::vector<float> ys{3, -2, 0.5f};
  const std::vector<float> before = ys;
  EXPECT_FALSE(applyCalculatorFunction(kMultiply, ys, 0, ys));
  expectValues(ys, mapped(before, [](float y) { return y * y; }));
}

TEST(CalculatorArithmetic, TheDerivativeOverArrays) {
  struct Case {
    const char* what;
    std::vector<float> ys, xs;
  } cases[] = {
      {"repeated X inside", {9, 8, 1, 4, 2, 6, 3}, {1, 1, 2, 2, 2, 3, 5}},
      {"repeated X at the end", {1, 2, 4, 8, 3}, {0, 1, 2, 2, 2}},
      {"one X only", {5, 6, 7}, {4, 4, 4}},
      {"one point", {5}, {1}},
      {"falling X", {1, 3, 9}, {3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.ys.size());
    const std::vector<float> expected = expectedDerivative(c.ys, c.xs, 1, n);
    std::vector<float> got = c.ys;
    const bool anyNonPositive =
        std::any_of(expected.begin(), expected.end(), [](float v) { return v <= 0; });
    EXPECT_EQ(differentiate(got, c.xs), anyNonPositive);
    expectValues(got, expected);
  }
  std::vector<float> none;
  EXPECT_FALSE(differentiate(none, none));
}

// --- the second argument -------------------------------------------------------------------------

TEST(Calculator, AnEmptyEntryInTheTimeDisplayTakesAnOperandArray) {
  const std::vector<float> ys{1, 2, 3, 4}, others{10, 0, -5, 0.5f};
  Rig r(ys, others);
  // "/", nothing typed, then trace 2 from the chooser (which starts at trace 1).
  KeySchedule(r.s).keys(pick(4)).keys({"Enter", "Right", "Enter", "Esc"});
  calculator(r.p);
  expectValues(r.values(1), {0.1f, 2, -0.6f, 8});
  EXPECT_EQ(r.p.scan.secondOperand, 2);
  EXPECT_EQ(r.values(2), others);
}

TEST(Calculator, AnEmptyEntryInTheXyDisplayUsesTheLastConstantTyped) {
  const std::vector<float> ys{1, 2, 3, 4, 5};
  Rig r(ys);
  r.xyDisplay(2, 4);
  // "x" with an empty entry before any constant was typed: times 0. Then "+" 3, and "+" with
  // an empty entry adds the 3 again.
  KeySchedule(r.s)
      .keys(pick(3))
      .key("Enter")
      .keys(pick(1))
      .type("3")
      .key("Enter")
      .keys(pick(1))
      .key("Enter")
      .key("Esc");
  calculator(r.p);
  expectValues(r.values(1), {1, 6, 6, 6, 5});
}

TEST(Calculator, EscapeOrF1InTheEntryLeavesWithoutAnOperation) {
  for (const char* leave : {"Esc", "F1"}) {
    SCOPED_TRACE(leave);
    const std::vector<float> ys{1, 2, 3};
    Rig r(ys);
    KeySchedule k(r.s);
    k.keys(pick(3));
    // F1 counts as the entry's first key only, and is taken with <CR>.
    if (std::string(leave) == "Esc") {
      k.type("2").key("Esc");
    } else {
      k.keys({"F1", "Enter"});
    }
    calculator(r.p);
    EXPECT_EQ(r.values(1), ys);
    EXPECT_FALSE(r.p.memory.unsaved);
  }
}

// --- F4 and the screens
// ----------------------------------------------------------------------------

void text(TestScreen& ref, int x, int y, std::string_view t, bool highlighted = false) {
  SetTextStyle(ref.p, highlighted ? kStyleHighlight : kStyleNormal);
  DrawText(ref.p, x, y, static_cast<int>(t.size()), t);
  SetTextStyle(ref.p, kStyleNormal);
}

const char* const kLabels[] = {"+",     "-",   "x",       "/",   "\xFB",
                               "x\xFD", "log", "10\x18x", "sin", "d/dx"};

void drawFunctions(TestScreen& ref, int x0, int y0, const int* columns, const int* rows,
                   int selected) {
  ClearMenuBox(ref.p);
  text(ref, x0, y0, "Select Function:");
  text(ref, x0 + 83, y0 + 70, "F4 to Autoscale");
  for (int f = 0; f < 10; ++f) text(ref, columns[f % 5], rows[f / 5], kLabels[f], f == selected);
}

TEST(Calculator, TheTimeDisplaysScreensShowTheFunctionsAndTheEntry) {
  Rig r({1, 2, 3});
  TestScreen functions, entry;
  const int columns[] = {370, 440, 510, 580, 650}, rows[] = {290, 310};
  drawFunctions(functions, 370, 270, columns, rows, 2);
  drawFunctions(entry, 370, 270, columns, rows, 1);
  text(entry, 453, 340, "               ");
  text(entry, 370, 326, "Enter Second Argument:");
  text(entry, 437, 343, "<CR> to Operate on Data");
  bool sameFunctions = false, sameEntry = false;
  KeySchedule(r.s)
      .keys({"Right", "Right"})
      .then([&] {
        sameFunctions =
            static_cast<bool>(testing::sameRegion(r.s, functions, r.s.device(360, 250, 719, 347)));
      })
      .keys({"Left", "Enter"})
      .then([&] {
        // The entry's field (where its cursor blinks) starts at x 570 on the entry's line.
        sameEntry = testing::sameRegion(r.s, entry, r.s.device(360, 250, 719, 314)) &&
                    testing::sameRegion(r.s, entry, r.s.device(360, 315, 569, 328)) &&
                    testing::sameRegion(r.s, entry, r.s.device(360, 329, 719, 347));
      })
      .key("Esc");
  calculator(r.p);
  EXPECT_TRUE(sameFunctions);
  EXPECT_TRUE(sameEntry);
}

TEST(Calculator, TheXyDisplayAsksWhichAxisToProcessWhenXIsAnArray) {
  Rig r({1, 2, 3}, {4, 5, 6});
  r.xyDisplay(1, 3, 2);
  TestScreen process, functions;
  process.p.screen.displayFormat = functions.p.screen.displayFormat = 2;
  ClearMenuBox(process.p);
  text(process, 210, 135, "Process:");
  text(process, 290, 135, "X", true);
  text(process, 360, 135, "Y");
  const int columns[] = {210, 275, 340, 405, 470}, rows[] = {130, 145};
  drawFunctions(functions, 210, 115, columns, rows, 0);
  bool sameProcess = false, sameFunctions = false;
  KeySchedule(r.s)
      .key("Left")
      .then([&] {
        sameProcess =
            static_cast<bool>(testing::sameRegion(r.s, process, r.s.device(203, 103, 516, 197)));
      })
      .key("Enter")
      .then([&] {
        sameFunctions =
            static_cast<bool>(testing::sameRegion(r.s, functions, r.s.device(203, 103, 516, 197)));
      })
      .keys(pick(6))
      .key("Esc");
  calculator(r.p);
  EXPECT_TRUE(sameProcess);
  EXPECT_TRUE(sameFunctions);
  EXPECT_TRUE(r.p.analysis.processX);  // kept
  EXPECT_EQ(r.values(2), (std::vector<float>{16, 25, 36}));
  EXPECT_EQ(r.values(1), (std::vector<float>{1, 2, 3}));
}

TEST(Calculator, F4RedrawsTheArraysAxisAndStartsAgainFromTheFirstFunction) {
  const std::vector<float> ys{1, 2, 3};
  Rig r(ys);
  paintScreen(r.s, 9);
  // "-" highlighted, F4, then <CR> takes "+" again.
  bool sameAxis = false;
  float origin = 0, span = 0;
  KeySchedule(r.s)
      .keys({"Right", "F4"})
      .then([&] {
        // On a reference screen, the points replotted and the axis of slot 1 for trace 1
        // over the range autoscale gave.
        origin = r.p.store.yOrigin[1];
        span = r.p.store.ySpan[1];
        TestScreen ref;
        paintScreen(ref, 9);
        ref.p.store = r.p.store;
        RedrawRange(ref.p);
        drawYAxis(ref.p, 1, origin, span, 1);
        sameAxis = static_cast<bool>(testing::sameRegion(r.s, ref, r.s.device(0, 41, 46, 220)));
      })
      .key("Enter")
      .type("1")
      .keys({"Enter", "Esc"});
  calculator(r.p);
  // Values 1..3 autoscale to 0.6 .. 3.4: a fifth of their spread beyond each end.
  EXPECT_FLOAT_EQ(origin, 0.6f);
  EXPECT_FLOAT_EQ(span, 2.8f);
  EXPECT_TRUE(sameAxis);
  expectValues(r.values(1), {2, 3, 4});
}

// --- the non-positive values on a logarithmic axis -----------------------------------------------

TEST(Calculator, ValuesAtOrBelowZeroTurnTheirLogarithmicAxisLinearWithoutAMessage) {
  struct Case {
    const char* what;
    int xArray;
    std::vector<std::string> keys;  // from the first question
    bool xLog, yLog;                // the axes afterwards
  } cases[] = {
      {"Y made negative", 0, {"Right", "Enter", "1", "0", "Enter"}, true, false},
      {"Y made zero", 0, {"Right", "Right", "Enter", "0", "Enter"}, true, false},
      {"Y kept positive", 0, {"Enter", "1", "Enter"}, true, true},
      {"X made negative",
       2,
       {"Left", "Enter", "Right", "Right", "Enter", "-", "1", "Enter"},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    r.xyDisplay(1, 5, c.xArray);
    r.p.analysis.x.log = r.p.analysis.y.log = true;
    // An axis turned linear asks the X-Y display to set up again; else it is only redrawn.
    int setUps = 0, redraws = 0;
    r.p.hooks.setUpXyPlot = [&](Program&) { ++setUps; };
    r.p.hooks.redrawXyPlot = [&](Program&) { ++redraws; };
    // The axis is linear before the set-up runs again: no message box.
    bool message = false;
    KeySchedule k(r.s);
    for (const std::string& key : c.keys) k.key(key, 2);
    k.wait(4).then([&] {
      for (int n = 1; n <= 15; ++n) message = message || testing::showsMessage(r.s, n);
    });
    if (c.xArray != 0) k.key("Enter");  // "Process:" once more
    k.key("Esc");
    calculator(r.p);
    EXPECT_FALSE(message);
    EXPECT_EQ(r.p.analysis.x.log, c.xLog);
    EXPECT_EQ(r.p.analysis.y.log, c.yLog);
    const bool turnedLinear = !(c.xLog && c.yLog);
    EXPECT_EQ(setUps, turnedLinear ? 1 : 0);
    EXPECT_EQ(redraws, turnedLinear ? 0 : 1);
  }
}

}  // namespace
}  // namespace px
