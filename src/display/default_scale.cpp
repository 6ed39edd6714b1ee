// The default Y range of a trace by its quantity. The readings of the sensitivity and the
// frequency go through the command layer, which holds the foreground's claim on the link.
#include "display/default_scale.h"

#include <algorithm>
#include <cmath>

#include "core/lockin_state.h"
#include "core/program.h"
#include "display/axes.h"
#include "link/lockin_link.h"

namespace px {

void defaultScale(Program& p, int k) {
  if (k < 1 || k > 3) return;
  TraceStore& t = p.store;
  float& origin = t.yOrigin[static_cast<size_t>(k)];
  float& span = t.ySpan[static_cast<size_t>(k)];
  const int q = t.quantity[static_cast<size_t>(k)];
  if (q == kMagnitude || q == kOutput) {
    int16_t code = 0;
    QueryInteger(p, "g$", code);
    const float fullScale = sensitivityVolts[static_cast<size_t>(std::clamp<int>(code, 1, 24))];
    origin = q == kMagnitude ? 0.0f : -fullScale;
    span = 2 * fullScale;
  } else if (q == kPhase) {
    origin = -90;
    span = 180;
  } else if (q == kFrequency) {
    float f = 0;
    QueryReal(p, "f$", f);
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
