// Program D/A.
#include "dac/program_da.h"

namespace px {

void programDA(Program&) {}

}  // namespace px
