// The calculator: one of ten point-by-point operations applied in place to an array, in the
// time display (over every stored point, against time) and in the X-Y display (over the
// region, against the X quantity). After each operation the display is redrawn and the
// dialogue starts again from its first question, until <Esc>.
//
// The guarded functions leave a point unchanged where they are not defined (division by
// zero, the square root and logarithm of values below or at zero, 10^x beyond |x| = 20), so
// a pass never stops half-way; the derivative is the forward difference to the next point
// with a different X.
#include "analysis/calculator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "analysis/cursor_zoom.h"
#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "display/xy_plot.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

struct Label {
  std::string_view text;  // code page 437
  int length;
};

constexpr std::array<Label, kCalculatorFunctions> kLabels{{
    {"+", 1},
    {"-", 1},
    {"x", 1},
    {"/", 1},
    {"\xFB", 1},   // the square-root sign
    {"x\xFD", 2},  // x and the superscript 2
    {"log", 3},
    {"10\x18x", 4},  // 10, the up arrow, x
    {"sin", 3},
    {"d/dx", 4},
}};

// The functions up to division take a second argument.
bool takesOperand(int f) {
  return f <= kDivide;
}

constexpr float kPowerLimit = 20;

// Where the dialogue draws: its origin and the two rows of five labels.
struct Layout {
  int x0, y0;
  std::array<int, 5> column;
  std::array<int, 2> row;
};
constexpr Layout kTimeLayout{370, 270, {370, 440, 510, 580, 650}, {290, 310}};
constexpr Layout kXyLayout{210, 115, {210, 275, 340, 405, 470}, {130, 145}};

void drawLabel(Program& p, const Layout& l, int f, bool selected) {
  SetTextStyle(p, selected ? kStyleHighlight : kStyleNormal);
  const Label& label = kLabels[static_cast<size_t>(f)];
  DrawText(p, l.column[static_cast<size_t>(f % 5)], l.row[static_cast<size_t>(f / 5)], label.length,
           label.text);
  SetTextStyle(p, kStyleNormal);
}

// One point of the functions other than the derivative.
void operate(int f, float& y, float a) {
  switch (f) {
    case kAdd:
      y = y + a;
      break;
    case kSubtract:
      y = y - a;
      break;
    case kMultiply:
      y = y * a;
      break;
    case kDivide:
      if (a != 0) y = y / a;
      break;
    case kSquareRoot:
      if (y >= 0) y = std::sqrt(y);
      break;
    case kSquare:
      y = y * y;
      break;
    case kLog:
      if (y > 0) y = std::log10(y);
      break;
    case kPowerOfTen:
      if (std::fabs(y) <= kPowerLimit) y = std::pow(10.0f, y);
      break;
    case kSine:
      y = std::sin(y);
      break;
    default:
      break;
  }
}

// What the dialogue works on in this pass.
struct Target {
  int array = 1;  // the processed array, 1..3
  int slot = 1;   // its display slot in the time display
  int first = 1, last = 0;
};

// The array and the range of the pass: in the time display the array picked (the scan stops
// first) over every stored point against time; in the X-Y display the current Y array, or
// the X array when "Process:" picks X, over the region. False when the user left.
bool chooseTarget(Program& p, bool timeDisplay, const Layout& l, Target& target) {
  TraceStore& t = p.store;
  if (timeDisplay) {
    stopSampling(p);
    t.scanStopped = 1;
    DrawText(p, 414, 290, "Select Array to be Processed");
    int trace = p.scan.currentTrace;
    if (SelectArray(p, trace, true) != Outcome::kAccepted) return false;
    target.array = std::clamp(trace, 1, 3);
    target.slot = t.slotTrace[2] == target.array ? 2 : 1;
    // Every stored point, against time.
    target.first = 1;
    target.last = t.pointCount();
    p.analysis.last = static_cast<int16_t>(target.last);
    p.scan.firstOperand = 0;
    return true;
  }
  target.array = std::clamp<int>(p.scan.currentTrace, 1, 3);
  const int xArray = p.scan.firstOperand;
  if (xArray >= 1 && xArray <= 3) {
    DrawText(p, l.x0, l.y0 + 20, "Process:");
    bool processX = p.analysis.processX;
    if (TwoWayChoice(p, processX, "X", 1, "Y", 1, l.x0 + 80, l.y0 + 20) != Outcome::kAccepted) {
      return false;
    }
    p.analysis.processX = processX;
    if (processX) target.array = xArray;
  }
  target.first = std::max<int>(p.analysis.first, 1);
  target.last = std::min<int>(p.analysis.last, t.pointCount());
  return true;
}

enum class Choice { kFunction, kAutoscaled, kLeft };

// The function picked with the arrows and <Enter>; F4 autoscales the array instead.
Choice chooseFunction(Program& p, bool timeDisplay, const Layout& l, const Target& target,
                      int& selected) {
  ClearMenuBox(p);
  DrawText(p, l.x0, l.y0, "Select Function:");
  DrawText(p, l.x0 + 83, l.y0 + 70, "F4 to Autoscale");
  selected = kAdd;
  for (int f = 0; f < kCalculatorFunctions; ++f) drawLabel(p, l, f, f == selected);
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kLeft, key::kRight, key::kEnter, key::kF4, key::kEsc, key::kEsc, key);
    if (which == 1 || which == 2) {
      drawLabel(p, l, selected, false);
      selected = (selected + (which == 1 ? kCalculatorFunctions - 1 : 1)) % kCalculatorFunctions;
      drawLabel(p, l, selected, true);
    } else if (which == 4) {
      autoscale(p, target.array);
      const TraceStore& t = p.store;
      const size_t k = static_cast<size_t>(target.array);
      if (timeDisplay) {
        drawYAxis(p, target.slot, t.yOrigin[k], t.ySpan[k], target.array);
      } else {
        SaveMessageArea(p);  // the redrawn plot is what the menu box covers now
      }
      return Choice::kAutoscaled;
    } else if (which == 5) {
      return Choice::kLeft;
    } else {
      return Choice::kFunction;
    }
  }
}

// The second argument: a constant (kept in the analysis state), or (an empty entry in the
// time display) another array, operandArray. An empty entry in the X-Y display takes the
// last constant typed in this run again. False when the user left.
bool enterSecondArgument(Program& p, bool timeDisplay, const Layout& l, int& operandArray) {
  DrawText(p, l.x0 + 83, l.y0 + 70, "               ");
  DrawText(p, l.x0, l.y0 + 56, "Enter Second Argument:");
  if (timeDisplay) DrawText(p, 437, 343, "<CR> to Operate on Data");
  int status = 0;
  EnterValue(p, p.analysis.lastConstant, l.x0 + 200, l.y0 + 56, status);
  if (status == 1 || status == 4) return false;
  if (status == 3 && timeDisplay) {
    EraseBox(p, 370, l.y0 + 46, 718, 346);
    DrawText(p, 450, 335, "Select Operand Array");
    int trace = p.scan.secondOperand;
    if (SelectArray(p, trace, false) != Outcome::kAccepted) return false;
    p.scan.secondOperand = static_cast<int16_t>(std::clamp(trace, 1, 3));
    operandArray = p.scan.secondOperand;
  }
  return true;
}

// The function over the target's range of the memory; true when a result is at or below
// zero.
bool operateOnMemory(Program& p, const Target& target, int function, int operandArray) {
  if (target.first > target.last) return false;
  TraceStore& t = p.store;
  const size_t n = static_cast<size_t>(target.last - target.first + 1);
  const std::span<float> ys(&t.trace[static_cast<size_t>(target.array)][target.first], n);
  bool nonPositive = false;
  if (function == kDerivative) {
    // X as it stands before the pass (the X array may be the one processed).
    std::vector<float> xs(n);
    for (size_t k = 0; k < n; ++k) xs[k] = xyXValue(p, target.first + static_cast<int>(k));
    nonPositive = differentiate(ys, xs);
  } else {
    std::span<const float> operands;
    if (operandArray != 0) {
      operands = {&t.trace[static_cast<size_t>(operandArray)][target.first], n};
    }
    nonPositive = applyCalculatorFunction(function, ys, p.analysis.lastConstant, operands);
  }
  noteMemoryChanged(p);
  return nonPositive;
}

// The X-Y display after a pass. A logarithmic axis cannot show values at or below zero: it
// becomes linear before the X-Y display is set up again (ranges, sorting, plot), so the
// set-up finds nothing to refuse; otherwise the plot is only drawn again.
void redrawXyAfterPass(Program& p, const Target& target, bool nonPositive) {
  bool toLinear = false;
  if (nonPositive) {
    XyAxis* axes[2] = {target.array == p.scan.firstOperand ? &p.analysis.x : nullptr,
                       target.array == p.scan.currentTrace ? &p.analysis.y : nullptr};
    for (XyAxis* axis : axes) {
      if (axis != nullptr && axis->log) {
        axis->log = false;
        toLinear = true;
      }
    }
  }
  if (toLinear) {
    setUpXyAfterTool(p);
  } else {
    redrawXyAfterTool(p);
  }
  SaveMessageArea(p);
  ClearMenuBox(p);
}

// One pass of the dialogue; false when the user left the calculator.
bool calculatorPass(Program& p) {
  ClearMenuBox(p);
  const bool timeDisplay = p.screen.displayFormat == 1;
  const Layout& l = timeDisplay ? kTimeLayout : kXyLayout;
  Target target;
  if (!chooseTarget(p, timeDisplay, l, target)) return false;
  int selected = kAdd;
  const Choice choice = chooseFunction(p, timeDisplay, l, target, selected);
  if (choice != Choice::kFunction) return choice == Choice::kAutoscaled;
  int operandArray = 0;
  if (takesOperand(selected) && !enterSecondArgument(p, timeDisplay, l, operandArray)) {
    return false;
  }
  const bool nonPositive = operateOnMemory(p, target, selected, operandArray);
  if (timeDisplay) {
    RedrawRange(p);
  } else {
    redrawXyAfterPass(p, target, nonPositive);
  }
  return true;
}

}  // namespace

void calculator(Program& p) {
  while (calculatorPass(p)) {
  }
}

bool applyCalculatorFunction(int function, std::span<float> ys, float constant,
                             std::span<const float> operands) {
  bool nonPositive = false;
  for (size_t i = 0; i < ys.size(); ++i) {
    operate(function, ys[i], operands.empty() ? constant : operands[i]);
    if (ys[i] <= 0) nonPositive = true;
  }
  return nonPositive;
}

// The pass runs upwards and only reads later points, so Y(j) and X(j) are still the values
// before the operation. The next distinct X of a point is the one of the point before it
// when both share their X, so the search is not repeated along a run of equal X values.
bool differentiate(std::span<float> ys, std::span<const float> xs) {
  const size_t n = ys.size();
  bool nonPositive = false;
  float previousX = 0;
  size_t previousNext = 0;
  for (size_t i = 0; i < n; ++i) {
    const float xi = xs[i];
    size_t j = 0;
    if (i > 0 && xi == previousX) {
      j = previousNext;  // n when the point before had none
    } else {
      j = i + 1;
      while (j < n && xs[j] == xi) ++j;
    }
    previousX = xi;
    previousNext = j;
    if (j < n) {
      ys[i] = (ys[j] - ys[i]) / (xs[j] - xi);
    } else if (i > 0) {
      ys[i] = ys[i - 1];  // the slope just computed for the point before
    }
    // The first point of a range with no later distinct X has no slope: it stays.
    if (ys[i] <= 0) nonPositive = true;
  }
  return nonPositive;
}

}  // namespace px
