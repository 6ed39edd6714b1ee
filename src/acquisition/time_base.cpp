// The time base tables: the display window lengths (one column for the 720-pixel-wide
// monochrome layout, device 8, one for every other layout).
#include "acquisition/time_base.h"

#include <algorithm>

#include "shell/program.h"

namespace px {

namespace {
constexpr int32_t kWindowTicksWide[11] = {0, 155, 311, 623, 1247, 2495, 4991, 9983, 19967, 39935, 79871};
constexpr int32_t kWindowTicksOther[11] = {0, 138, 277, 553, 1107, 2215, 4431, 8863, 17727, 35455, 70911};
}  // namespace

int32_t windowTicks(const Program& p, int i) {
  i = std::clamp(i, 1, 10);
  return p.screen.deviceCode == 8 ? kWindowTicksWide[i] : kWindowTicksOther[i];
}

}  // namespace px
