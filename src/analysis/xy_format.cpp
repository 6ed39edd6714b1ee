// X-Y format.
#include "analysis/xy_format.h"

#include "core/program.h"
#include "core/units.h"

namespace px {

void xyFormat(Program&) {}
void xySetUp(Program&) {}
void xyRedraw(Program&) {}

float xValue(const Program& p, int i) {
  const int x = p.scan.firstOperand;
  // Any firstOperand outside 1 to 3 means time, so a stamp of 182 ticks comes back as about 10
  // seconds.
  if (x < 1 || x > 3) return static_cast<float>(p.store.sampleTicks[i]) / kTicksPerSecondF;
  return p.store.trace[static_cast<size_t>(x)][i];
}

}  // namespace px
