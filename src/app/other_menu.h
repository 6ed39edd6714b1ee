// The Other menu (F10): the gateway to smoothing, the printer plot, the calculator, Copy,
// autophase, the cursor, autogain and Exit to DOS.
#pragma once

namespace px {

struct Program;

void otherMenu(Program& p);

}  // namespace px
