// The time display's window: the window lengths the time base offers (their ticks depend on
// the display layout), and placing the window so that it ends at the present scan time.
#pragma once

#include <cstdint>

namespace px {

struct Program;

// Window length in ticks of window choice i (1..10) for the current display layout.
int32_t windowTicks(const Program& p, int i);
// Places the window of choice i so that it ends at the present scan time (or starts at 0)
// and redraws the plot.
void setWindow(Program& p, int i);

}  // namespace px
