// The live plot's own state: the time-to-column rule X-Y format selects while it redraws the
// time display, and the scroll keys' acceleration.
#pragma once

#include <cstdint>

namespace px {

struct PlotState {
  // 4 selects the proportional rule of plotSample (the window's ticks spread over the plot
  // interior); every other value the shift rule of timeToX.
  int16_t timeMapping = 0;
  uint32_t lastArrowTick = 0;  // the BIOS tick of the previous arrow key
  int16_t arrowRepeat = 1;     // 1..20 steps per arrow key
};

constexpr int16_t kProportionalMapping = 4;

}  // namespace px
