// The Other menu.
#include "app/other_menu.h"

namespace px {

void otherMenu(Program&) {}

}  // namespace px
