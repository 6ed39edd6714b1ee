// The foreground side of the scan: Run/Stop (F1), stopping and resetting a scan (F9), the
// idle step of every waiting loop, and the checks at Run that the sampling interval covers
// the settling time of a magnitude/phase scan and that the window is long enough for the
// rate.
#pragma once

namespace px {

struct Program;

void runStop(Program& p);
void stopScan(Program& p);
void resetScan(Program& p);
// The scan clock back to 0 and the window to the start, as Reset Scan and start-up leave
// them: the next Run starts the clock afresh.
void resetScanClock(Program& p);
// One background step: panel refresh, new samples onto the plot, memory-full notice.
void scanIdleStep(Program& p);
// The whole lock-in panel: drawn from LockinState, the offset read while Rel is on, then
// the sampling interval's check.
void showLockinPanel(Program& p);
// One refresh step of the lock-in panel; a changed time constant is followed by the
// sampling interval's check, Rel by the offset (read while it is on) and its line.
void refreshLockinPanel(Program& p);

// Computes settleTicks from the time constants and, during a magnitude/phase scan, raises
// the sampling interval to cover it.
void checkSamplingInterval(Program& p);
void checkDisplayWindow(Program& p);

}  // namespace px
