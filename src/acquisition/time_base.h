// The time base: the sampling rate table and the Scale X dialogue, which chooses the display
// window (its lengths are the time window's) and the sampling rate.
#pragma once

#include <cstdint>

namespace px {

struct Program;

// Sampling interval in ticks of rate choice i (1..10).
int32_t rateTicks(int i);
// Memory capacity in seconds of rate choice i.
float rateCapacitySeconds(int i);

// The Scale X dialogue (F5); the scan is stopped before it opens.
void scaleX(Program& p);
void showRate(Program& p, int i);

}  // namespace px
