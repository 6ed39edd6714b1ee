// Smoothing.
#include "analysis/smoothing.h"

#include "core/program.h"

namespace px {

bool smoothingDialogue(Program&) {
  return true;
}

void smoothRange(int, int, const std::array<float, 9>&, SampleColumn<float>&) {}

}  // namespace px
