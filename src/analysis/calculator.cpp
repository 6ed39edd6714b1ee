// The calculator.
#include "analysis/calculator.h"

namespace px {

void calculator(Program&) {}

}  // namespace px
