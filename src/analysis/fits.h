// Fits: a least-squares straight line or exponential over a region marked on the X-Y display,
// the curve drawn over the data and the parameters shown.
#pragma once

#include <span>

#include "core/analysis_state.h"

namespace px {

struct Program;

// The fit dialogue of the data-reduction menu; always returns to it.
void fitDialogue(Program& p);

// A fit's parameters: y = a x + b, or y = b exp[a (x - xOrigin)] with xOrigin the region's
// left edge (as an X value). solved is false when the region gives no fit: fewer than two
// usable points, all X values of the region equal, or parameters that are not finite.
struct FitResult {
  bool solved = false;
  float a = 0;
  float b = 0;
  float xOrigin = 0;
};

// The fit over the analysis range's points whose X lies in (xLeft, xRight], the edges in the
// X-Y window's display units (log10 of X on a logarithmic X axis). The current Y array
// against the X quantity; in single precision.
FitResult fitRegion(const Program& p, bool exponential, float xLeft, float xRight);
// The same fit over the points (xs[i], ys[i]) themselves, X on the axis xAxis (its log
// decides the display units of the edges).
FitResult fitPoints(std::span<const float> xs, std::span<const float> ys, const XyAxis& xAxis,
                    bool exponential, float xLeft, float xRight);

}  // namespace px
