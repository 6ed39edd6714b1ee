// The scan engine's interface: the timer hooks and the tick handler, the scan clock, the
// foreground-busy bracket, and Run/Stop, Reset Scan and the idle step of every waiting loop.
#pragma once

#include <cstdint>

namespace px {

struct Program;

// The tick handler (installed by installTimerHooks).
void onTick(Program& p);
void installTimerHooks(Program& p);
void removeTimerHooks(Program& p);

void startSampling(Program& p);
void stopSampling(Program& p);
void setScanClock(Program& p, int32_t ticks);
int32_t scanClock(const Program& p);
void sampleSoon(Program& p);
// The scan clock back to 0 and the window to the start, as Reset Scan and start-up leave
// them: the next Run starts the clock afresh.
void resetScanClock(Program& p);

// Brackets foreground use of the link and of the number conversions; the tick handler
// skips sampling and polling while it is set.
void beginForegroundWork(Program& p);
void endForegroundWork(Program& p);

// Computes settleTicks from the time constants and, during a magnitude/phase scan, raises
// the sampling interval to cover it.
void checkSamplingInterval(Program& p);
void checkDisplayWindow(Program& p);

void runStop(Program& p);
void stopScan(Program& p);
void resetScan(Program& p);
// One background step: panel refresh, new samples onto the plot, memory-full notice.
void scanIdleStep(Program& p);

}  // namespace px
