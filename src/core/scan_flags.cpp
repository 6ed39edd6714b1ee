// The scan flags shared by the tick handler and the foreground.
#include "core/scan_flags.h"

#include "core/program.h"

namespace px {

void startSampling(Program& p) {
  p.scan.samplingEnabled = 0xFF;
}

void stopSampling(Program& p) {
  p.scan.samplingEnabled = 0;
}

// The countdown is due below 0, so 1 puts the next sample close ahead, whatever was left before.
void sampleSoon(Program& p) {
  p.scan.sampleCountdown = 1;
}

void setScanClock(Program& p, int32_t ticks) {
  p.store.elapsedTicks = ticks;
}

int32_t scanClock(const Program& p) {
  return p.store.elapsedTicks;
}

ForegroundWork::ForegroundWork(Program& p) : ForegroundWork(p.scan) {}

// The initializer saves the flag before the body raises it. A nested guard therefore saves 1 and
// puts 1 back.
ForegroundWork::ForegroundWork(ScanState& scan) : scan_(scan), was_(scan.foregroundBusy) {
  scan_.foregroundBusy = 1;
}

ForegroundWork::~ForegroundWork() {
  scan_.foregroundBusy = was_;
}

}  // namespace px
