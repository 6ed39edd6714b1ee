// The time display's window lengths and placing the window at the present scan time.
#include "display/time_window.h"

#include <algorithm>

#include "core/program.h"
#include "core/units.h"
#include "display/live_plot.h"

namespace px {

namespace {

// Window lengths: one column for the 720-pixel-wide monochrome layout, one for every other
// layout.
constexpr int32_t kWindowTicksWide[11] = {0,    155,  311,   623,   1247, 2495,
                                          4991, 9983, 19967, 39935, 79871};
constexpr int32_t kWindowTicksOther[11] = {0,    138,  277,   553,   1107, 2215,
                                           4431, 8863, 17727, 35455, 70911};

}  // namespace

int32_t windowTicks(const Program& p, int i) {
  i = std::clamp(i, 1, 10);
  return p.screen.deviceCode == kMonochromeDevice ? kWindowTicksWide[i] : kWindowTicksOther[i];
}

void setWindow(Program& p, int i) {
  TraceStore& t = p.store;
  t.windowLength = windowTicks(p, i);
  t.windowStart = std::max<int32_t>(t.elapsedTicks - t.windowLength, 0);
  t.windowEnd = t.windowStart + t.windowLength;
  redrawWindow(p);
}

}  // namespace px
