// The data-reduction menu of the X-Y display (F1 in its text mode): smoothing, fits, the
// calculator, autoscale of the Y array, and zoom and translate of the X-Y window by
// <Alt> + keypad 2/4/6/8 and the arrows.
#pragma once

namespace px {

struct Program;

// Shown in the centre of the plot over the picture it saves; returns after <Esc>, a fit or
// the calculator, with the picture under the menu put back (or the plot drawn again when it
// changed meanwhile).
void dataReductionMenu(Program& p);

}  // namespace px
