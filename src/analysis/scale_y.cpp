// Scale Y.
#include "analysis/scale_y.h"

namespace px {

void scaleY(Program&) {}

}  // namespace px
