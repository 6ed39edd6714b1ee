// The calculator: array arithmetic with a constant or another array, logarithm, power, sine
// and the derivative, in the time display and in the X-Y display.
#pragma once

#include <span>

namespace px {

struct Program;

void calculator(Program& p);

// The calculator's functions, in the order of its labels.
enum CalculatorFunction : int {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kSquareRoot,
  kSquare,
  kLog,
  kPowerOfTen,
  kSine,
  kDerivative,
  kCalculatorFunctions
};

// The arithmetic of a pass, over the points of the processed range (ys[0] its first point).
// A function other than the derivative, point by point in place, with the second argument
// operands[i] (another array) or, when operands is empty, the constant. The guarded
// functions leave a point where they are not defined: division by zero, the square root
// and the logarithm of values at or below zero, 10^y for |y| beyond 20. True when a result
// is at or below zero.
bool applyCalculatorFunction(int function, std::span<float> ys, float constant,
                             std::span<const float> operands = {});
// The derivative in place: the forward difference to the next point with a different X (xs,
// as long as ys); a point with no later distinct X takes the slope of the point before it,
// and the first point of a range with none keeps its value. True when a result is at or
// below zero.
bool differentiate(std::span<float> ys, std::span<const float> xs);

}  // namespace px
