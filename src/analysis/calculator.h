// The calculator: array arithmetic with a constant or another array, logarithm, power, sine
// and the derivative, in the time display and in the X-Y display.
#pragma once

namespace px {

struct Program;

void calculator(Program& p);

}  // namespace px
