// The live plot of the time display: the shown traces drawn as dots against time inside
// the plot frame. For now only the redraw of one stored sample, which RedrawRange uses.
#pragma once

namespace px {

struct Program;

// Draws sample i of every shown trace in the trace's colour; the pen returns to the
// foreground colour.
void plotSample(Program& p, int i);

}  // namespace px
