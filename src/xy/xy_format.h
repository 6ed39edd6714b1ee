// X-Y format (F2): one recorded quantity plotted against another over a region of the record
// marked on the time display, on linear or logarithmic axes, with the text mode, the
// data-reduction menu and the return to the time display. The scan is stopped before it
// opens.
#pragma once

namespace px {

struct Program;

void xyFormat(Program& p);
// X-Y set-up: ranges recomputed, sorted when X is an array, axes set and the plot drawn
// (the calculator reaches it through the program's hook after it changed an axis's type).
void xySetUp(Program& p);
// The plot drawn again with the present window (smoothing, zoom, translate and autoscale
// reach it through the program's hook).
void xyRedraw(Program& p);
// The program's X-Y hooks: the tools below reach the set-up and the redraw through them.
void installXyHooks(Program& p);
// The X-Y display's idle state: text typed onto the screen at a blinking cursor, F1 for the
// data-reduction menu, <Esc> to end the plot.
void xyTextMode(Program& p);
// When the region stands in the order of its X array: puts it back into time order (the
// Y array and the X array move with the time stamps) and makes time the X quantity again.
// Nothing otherwise. For X-Y format's return, and for an ending of the program while the X-Y
// display is up, so that what is saved then is in time order.
void restoreTimeOrder(Program& p, bool progress = false);

}  // namespace px
