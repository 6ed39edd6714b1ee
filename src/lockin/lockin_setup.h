// Lockin Setup (F6): the setup part of the screen, where the user changes the lock-in's
// settings, and its settings files (F1). A running scan goes on while it is open.
#pragma once

namespace px {

struct Program;

void LockinSetup(Program& p);

}  // namespace px
