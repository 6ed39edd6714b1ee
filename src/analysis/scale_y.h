// Scale Y (F7): a trace's Y range by autoscale, typed limits or zoom about the centre. A
// running scan goes on sampling while the menu waits.
#pragma once

namespace px {

struct Program;

void scaleY(Program& p);

}  // namespace px
