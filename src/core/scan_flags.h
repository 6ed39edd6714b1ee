// The scan flags the tick handler and the foreground share: sampling on and off, the
// sample countdown, the scan clock, and the foreground-busy guard. The tick handler skips
// sampling and polling while the foreground is busy with the link or the number
// conversions, which neither side may enter twice at once.
#pragma once

#include <cstdint>

namespace px {

struct Program;
struct ScanState;

void startSampling(Program& p);
void stopSampling(Program& p);
// The next sample comes one tick later than the countdown says (after a long measurement).
void sampleSoon(Program& p);
void setScanClock(Program& p, int32_t ticks);
int32_t scanClock(const Program& p);

// Holds foregroundBusy for its life and gives the flag back as it found it, so that a
// bracket inside another one (or inside the tick handler's own work) keeps the outer one.
class ForegroundWork {
 public:
  explicit ForegroundWork(Program& p);
  explicit ForegroundWork(ScanState& scan);
  ~ForegroundWork();
  ForegroundWork(const ForegroundWork&) = delete;
  ForegroundWork& operator=(const ForegroundWork&) = delete;

 private:
  ScanState& scan_;
  uint8_t was_;
};

}  // namespace px
