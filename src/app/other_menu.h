// The Other menu (F10): the gateway to smoothing, the printer plot, the calculator, Copy,
// autophase, the cursor, autogain and Exit to DOS.
#pragma once

namespace px {

struct Program;

// Draws the menu and runs its items until <Esc>; the main menu redraws its own screen after.
void otherMenu(Program& p);
// The menu itself, drawn from scratch in the menu box.
void drawOtherMenu(Program& p);

}  // namespace px
