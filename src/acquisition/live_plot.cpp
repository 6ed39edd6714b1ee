// The live plot's sample drawing. The body comes with the scan engine's issue; until then
// a redraw leaves the erased plot interior empty.
#include "acquisition/live_plot.h"

namespace px {

void plotSample(Program&, int) {}

}  // namespace px
