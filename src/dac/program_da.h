// Program D/A (F8): the dialogue that sets up the ramp of output X5 or X6. A running scan
// goes on while it is open.
#pragma once

namespace px {

struct Program;

void programDA(Program& p);

}  // namespace px
