// The printer plot (F2 of the Other menu): the traces of the two display slots printed as
// dot graphics on an 8-pin printer, time running down the page and values across it, with a
// header (date, time, time per division), a header per trace (value per division, Y min),
// a frame, division marks along the top and bottom borders and time ticks in the margin.
#pragma once

namespace px {

struct Program;

// Prints samples first..last (1-based) on the printer sink. The sampling clock stands still
// meanwhile; <Esc> ends the plot early and the page is finished with the points so far.
// With no stored samples, or a printer that cannot be reached, it beeps and prints nothing
// (the reason goes to the log).
void printerPlot(Program& p, int first, int last);

}  // namespace px
