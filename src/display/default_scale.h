// The Y range a trace gets for its quantity when nothing else sets it: a newly chosen
// quantity (Select Y, the start-up selection) and autoscale before any samples (Scale Y).
#pragma once

namespace px {

struct TraceStore;

// Sets yOrigin[k] and ySpan[k] (k = 1..3) from quantity[k]: magnitude and output from the
// instrument's full-scale sensitivity in volts, the frequency from the decade of the
// reference frequency in Hz (reading: what QueryScaleReading gives for that quantity),
// phase and the ports from fixed ranges. A trace without a measured quantity keeps its range.
void defaultScale(TraceStore& t, int k, float reading);

}  // namespace px
