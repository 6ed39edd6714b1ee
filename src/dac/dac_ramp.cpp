// The D/A ramps. The ramps themselves come with the D/A commands (Program D/A); until then
// a step and a reset change nothing and send nothing.
#include "dac/dac_ramp.h"

namespace px {

bool rampStep(Program&) {
  return false;
}

void resetRamps(Program&) {}

}  // namespace px
