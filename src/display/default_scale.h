// The Y range a trace gets for its quantity when nothing else sets it: a newly chosen
// quantity (Select Y, the start-up selection) and autoscale before any samples (Scale Y).
#pragma once

namespace px {

struct Program;

// Sets yOrigin[k] and ySpan[k] (k = 1..3) from quantity[k]: magnitude and output from the
// instrument's full-scale sensitivity ("g"), the frequency from its decade ("f"), phase and
// the ports from fixed ranges. A trace without a measured quantity keeps its range.
void defaultScale(Program& p, int k);

}  // namespace px
