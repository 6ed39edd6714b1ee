// The time base: the display window and sampling rate tables.
#pragma once

#include <cstdint>

namespace px {

struct Program;

// Window length in ticks of window choice i (1..10) for the current display layout.
int32_t windowTicks(const Program& p, int i);

}  // namespace px
