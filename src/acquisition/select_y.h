// Select Y (F3): which quantities the scan records, each bound to one of the three traces.
#pragma once

#include "display/default_scale.h"  // defaultScale, which the selection applies
#include "link/lockin_queries.h"    // QueryScaleReading, the reading it scales by

namespace px {

struct Program;

// The dialogue (the scan is stopped before it opens). At start-up (startup = true) it only
// fixes the initial quantities.
void selectY(Program& p, bool startup = false);
// The binding rule, on the dialogue's working copies; exposed for tests.
struct SelectYWork {
  int pendingQuantity[4];  // [1..3]
  int pendingTrace[11];    // [1..10]
  int pendingCount;
};
int assignTrace(const Program& p, SelectYWork& w, int q);

}  // namespace px
