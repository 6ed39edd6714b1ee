// Lockin Setup.
#include "lockin/lockin_setup.h"

namespace px {

void LockinSetup(Program&) {}

}  // namespace px
