// X-Y format (F2): one recorded quantity plotted against another over a region of the record
// marked on the time display, on linear or logarithmic axes, with the text mode, the
// data-reduction menu and the return to the time display. The scan is stopped before it
// opens.
#pragma once

namespace px {

struct Program;

void xyFormat(Program& p);
// X-Y set-up: ranges recomputed, sorted when X is an array, axes set and the plot drawn
// (the calculator calls it after it changed an axis's type).
void xySetUp(Program& p);
// The plot drawn again with the present window (smoothing, zoom, translate and autoscale).
void xyRedraw(Program& p);
// The X value of point i: the X array's value, or the time stamp / 18.2065 for time.
float xValue(const Program& p, int i);

}  // namespace px
