// The default Y range of a trace by its quantity, from the instrument's reading.
#include "display/default_scale.h"

#include <algorithm>
#include <cmath>

#include "core/trace_store.h"
#include "display/axes.h"

namespace px {

void defaultScale(TraceStore& t, int k, float reading) {
  if (k < 1 || k > 3) return;
  float& origin = t.yOrigin[static_cast<size_t>(k)];
  float& span = t.ySpan[static_cast<size_t>(k)];
  const int q = t.quantity[static_cast<size_t>(k)];
  if (q == kMagnitude || q == kOutput) {
    const float fullScale = reading;
    origin = q == kMagnitude ? 0.0f : -fullScale;
    span = 2 * fullScale;
  } else if (q == kPhase) {
    origin = -90;
    span = 180;
  } else if (q == kFrequency) {
    float f = reading;
    if (!(f >= 100)) f = 100;  // below 100 Hz, or no number at all
    f = std::min(f, 1e30f);    // a span the float can still hold
    const int d = static_cast<int>(std::trunc(std::log10(f) + 0.001));
    origin = 0;
    span = static_cast<float>(powerOfTen(d + 1));
  } else if (q >= kPortX1 && q <= kPortX6) {
    origin = -10.4f;
    span = 20.8f;
  }
}

}  // namespace px
