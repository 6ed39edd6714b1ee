// The live plot of the time display: the shown traces drawn as dots against time inside
// the plot frame, scrolling by itself while a scan runs; the scroll keys and the trace
// toggles while it is stopped.
#pragma once

#include <cstdint>

namespace px {

struct Program;

int timeToX(const Program& p, int32_t t);
int traceToY(const Program& p, int k, float v);
// The screen column at which sample i is drawn, by the time axis or, while X-Y format
// spreads the window over the interior, proportionally.
int sampleColumn(const Program& p, int i);
// Draws sample plottedUpTo (one sample per call), scrolling the window when needed.
void plotNewSample(Program& p);
// Draws sample i of every shown trace in the trace's colour; the pen returns to the
// foreground colour.
void plotSample(Program& p, int i);
void findFirstShown(Program& p);
void findLastShown(Program& p);
// The plot interior cleared and samples firstShown..lastShown drawn again.
void RedrawRange(Program& p);
void redrawWindow(Program& p);
// The plot keys while the scan is stopped: the main menu's code (Left 17, Right 19,
// Home 13, PgUp 15).
void scrollKey(Program& p, int code);
void toggleShown(Program& p, int k);

}  // namespace px
