// The memory a hand-built data file describes, for comparing a recall with what the file says.
#pragma once

#include "core/trace_store.h"
#include "support/lid_builder.h"

namespace px::testing {

// The memory a LidFields describes, set field by field.
inline void fillMemory(TraceStore& t, const LidFields& f) {
  t.nextIndex = f.nextIndex;
  t.recordedCount = f.recordedCount;
  for (size_t k = 0; k < 4; ++k) {
    t.quantity[k + 1] = f.quantity[k];
    t.shown[k + 1] = f.shown[k];
    t.yOrigin[k + 1] = f.yOrigin[k];
    t.ySpan[k + 1] = f.ySpan[k];
  }
  t.ticksPerSample = f.ticksPerSample;
  t.windowStart = f.windowStart;
  t.windowEnd = f.windowEnd;
  t.windowLength = f.windowLength;
  t.elapsedTicks = f.elapsedTicks;
  t.firstShown = f.firstShown;
  t.lastShown = f.lastShown;
  t.memoryFull = f.memoryFull;
  t.slotTrace[1] = f.slotTrace[0];
  t.slotTrace[2] = f.slotTrace[1];
  for (size_t q = 0; q < 11; ++q) t.quantityTrace[q + 1] = f.quantityTrace[q];
  t.freshClock = f.freshClock;
  t.plottedUpTo = f.plottedUpTo;
  t.shownCount = f.shownCount;
  t.windowIndex = f.windowIndex;
  t.rateIndex = f.rateIndex;
  for (size_t k = 0; k < 3; ++k)
    for (size_t i = 0; i < f.traces[k].size(); ++i)
      t.trace[k + 1][static_cast<int>(i) + 1] = f.traces[k][i];
  for (size_t i = 0; i < f.ticks.size(); ++i) t.sampleTicks[static_cast<int>(i) + 1] = f.ticks[i];
}

}  // namespace px::testing
