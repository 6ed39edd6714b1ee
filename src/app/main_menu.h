// The main loop, the function-key dispatch, the main screen and menu, and the shutdown.
#pragma once

namespace px {

struct Program;

[[noreturn]] void mainLoop(Program& p);
void DispatchKey(Program& p);
// The live plot's keys and the trace toggles by menu code (Home, PgUp, Left, Right; End,
// Down, PgDn for traces 1, 2, 3); other codes are ignored. For the menus that pass these on
// while the scan is stopped.
void plotKey(Program& p, int code);
void DrawMainScreen(Program& p);
void DrawMenu(Program& p);
[[noreturn]] void ShutDown(Program& p);

}  // namespace px
