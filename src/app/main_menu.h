// The main loop, the function-key dispatch, the main screen and menu, and the shutdown.
#pragma once

namespace px {

struct Program;

[[noreturn]] void mainLoop(Program& p);
void DispatchKey(Program& p);
void DrawMainScreen(Program& p);
void DrawMenu(Program& p);
[[noreturn]] void ShutDown(Program& p);

}  // namespace px
