// Fits.
#include "analysis/fits.h"

namespace px {

void fitDialogue(Program&) {}

}  // namespace px
