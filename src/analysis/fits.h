// Fits: a least-squares straight line or exponential over a region marked on the X-Y display,
// the curve drawn over the data and the parameters shown.
#pragma once

namespace px {

struct Program;

// The fit dialogue of the data-reduction menu; always returns to it.
void fitDialogue(Program& p);

}  // namespace px
