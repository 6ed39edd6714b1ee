// The scan engine: timer hooks, scan clock, the foreground-busy bracket, stopping and
// resetting a scan, and the idle step that waiting loops run.
#include "acquisition/scan_engine.h"

#include "platform/platform.h"
#include "shell/program.h"
#include "shell/screen_helpers.h"

namespace px {

void installTimerHooks(Program& p) {
  p.platform.ticks().install([&p] { onTick(p); });
  p.scan.hooksInstalled = true;
}

void removeTimerHooks(Program& p) {
  p.platform.ticks().remove();
  p.scan.hooksInstalled = false;
}

void onTick(Program& p) {
  ScanState& s = p.scan;
  if (s.samplingEnabled == 0) return;
  p.store.elapsedTicks += 1;
  s.sampleCountdown -= 1;
  if (s.sampleCountdown >= 0) return;
  s.sampleCountdown = static_cast<int16_t>(p.store.ticksPerSample - 1);
  if (s.foregroundBusy || s.handlerBusy) s.sampleMissed = 1;
}

void startSampling(Program& p) { p.scan.samplingEnabled = 0xFF; }
void stopSampling(Program& p) { p.scan.samplingEnabled = 0; }
void setScanClock(Program& p, int32_t ticks) { p.store.elapsedTicks = ticks; }
int32_t scanClock(const Program& p) { return p.store.elapsedTicks; }
void sampleSoon(Program& p) { p.scan.sampleCountdown = 1; }

void beginForegroundWork(Program& p) { p.scan.foregroundBusy = 1; }
void endForegroundWork(Program& p) { p.scan.foregroundBusy = 0; }

void stopScan(Program& p) {
  stopSampling(p);
  p.store.scanStopped = 1;
  bool demo = p.link.transportSelector == 4;
  if (!p.screen.titleShowing || demo) DrawRunStop(p, true);
  p.scan.pollDivider = 2;
}

void runStop(Program&) {}

void resetScan(Program&) {}

void scanIdleStep(Program& p) {
  TraceStore& t = p.store;
  if (t.scanStopped == 0 && t.memoryFull == 1) {
    stopScan(p);
    DrawMemoryIndicator(p, true);
  }
}

}  // namespace px
