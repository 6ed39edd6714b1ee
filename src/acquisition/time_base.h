// The time base: the display window and sampling rate tables, placing the window at the
// present scan time, and the Scale X dialogue.
#pragma once

#include <cstdint>

namespace px {

struct Program;

// Window length in ticks of window choice i (1..10) for the current display layout.
int32_t windowTicks(const Program& p, int i);
// Sampling interval in ticks of rate choice i (1..10).
int32_t rateTicks(int i);
// Memory capacity in seconds of rate choice i.
float rateCapacitySeconds(int i);

// Places the window so that it ends at the present scan time and redraws the plot.
void setWindow(Program& p, int i);
// The Scale X dialogue (F5).
void scaleX(Program& p);
void showRate(Program& p, int i);

}  // namespace px
