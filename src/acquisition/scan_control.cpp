// The foreground side of the scan: Run/Stop (F1), stopping and resetting a scan (F9), the
// idle step every waiting loop runs, and the checks at Run that the sampling interval covers
// the settling time of a magnitude/phase scan and that the window is long enough for the rate.
#include "acquisition/scan_control.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "acquisition/time_base.h"
#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "dac/dac_ramp.h"
#include "display/live_plot.h"
#include "display/lockin_panel.h"
#include "display/status_area.h"
#include "display/time_window.h"
#include "link/lockin_queries.h"
#include "platform/platform.h"
#include "ui/kit_state_saver.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

// The box that tells the user the interval was raised: on the plot, where the message box
// stands, with the screen under it saved and put back.
constexpr Rect kRescaleBox{200, 100, 519, 200};
constexpr std::string_view kRescaleLines[4] = {"X-Axis Rescaled for Current", "Time Constant",
                                               "F2-F9 Disabled During Scan", "<CR> to Resume"};
constexpr int kRescaleLineY[4] = {125, 140, 160, 180};

void showRescaleBox(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  ImageBuffer under;
  kit.SaveImage(kRescaleBox, under);
  DrawPanel(p);
  SetPanelStyle(p);
  for (int n = 0; n < 4; ++n) {
    const int count = static_cast<int>(kRescaleLines[n].size());
    DrawText(p, 360 - (9 * count) / 2, kRescaleLineY[n], count, kRescaleLines[n]);
  }
  SetTextStyle(p, kStyleNormal);
  // Sampling is paused until the user has read it: the wait runs no idle step.
  while (p.platform.PollKey() != key::kEnter) {
  }
  kit.RestoreImage(kRescaleBox, under);
}

// The ticks one magnitude/phase sample may take: the pair settles twice (after "k19" and
// after "k20"), and each settling wait is the time the instrument reports that it settles
// (about ten time constants, as long as the program's own wait at most) followed by the
// program's own wait of settleTicks; one tick more for each half's exchanges.
int pairTicks(int settleTicks) {
  return 2 * (2 * settleTicks + 1);
}

// The smallest rate choice 1..9 whose interval is at least minimumTicks, else 10.
int rateCovering(int minimumTicks) {
  for (int i = 1; i <= 9; ++i) {
    if (rateTicks(i) >= minimumTicks) return i;
  }
  return 10;
}

// Samples waiting to be drawn are drawn in one idle step, so that the plot never lags
// behind the memory; the bound keeps a damaged header from holding the loop.
void plotWaitingSamples(Program& p) {
  const TraceStore& t = p.store;
  for (int n = 0; n < TraceStore::kCapacity && t.plottedUpTo < t.nextIndex; ++n) {
    plotNewSample(p);
  }
}

}  // namespace

void checkSamplingInterval(Program& p) {
  ScanState& s = p.scan;
  TraceStore& t = p.store;
  s.settleTicks = settleTicksFor(p.lockin);
  if (t.scanStopped == 1 || s.quadratureScan == 0) return;
  stopSampling(p);
  const int minimumTicks = pairTicks(s.settleTicks);
  if (t.ticksPerSample >= minimumTicks) {
    checkDisplayWindow(p);
  } else {
    t.rateIndex = static_cast<int16_t>(rateCovering(minimumTicks));
    t.ticksPerSample = rateTicks(t.rateIndex);
    t.windowIndex = t.rateIndex;
    setWindow(p, t.windowIndex);
    showRescaleBox(p);
  }
  if (t.memoryFull == 0) startSampling(p);
}

void checkDisplayWindow(Program& p) {
  TraceStore& t = p.store;
  if (t.rateIndex - 1 <= t.windowIndex) return;
  t.windowIndex = t.rateIndex;
  setWindow(p, t.windowIndex);
  ShowMessage(p, msg::kWindowRescaled);
}

void runStop(Program& p) {
  TraceStore& t = p.store;
  t.scanStopped = t.scanStopped == 1 ? 0 : 1;
  if (t.scanStopped == 1) {
    stopScan(p);
    return;
  }
  if (t.memoryFull == 1) {
    // A full memory is stored and reset before another scan.
    t.scanStopped = 1;
    ShowMessage(p, msg::kMemoryFull);
    return;
  }
  DrawRunStop(p, false);
  p.platform.Beep();
  p.scan.pollDivider = static_cast<int16_t>(2 * t.recordedCount);
  // The check must not start sampling before the clock and the window are set.
  t.memoryFull = 1;
  checkSamplingInterval(p);
  t.memoryFull = 0;
  if (p.scan.quadratureScan == 0) checkDisplayWindow(p);
  if (t.freshClock == 1) {
    t.freshClock = 0;
    setScanClock(p, 0);
  } else if (t.windowEnd < t.elapsedTicks) {
    setWindow(p, t.windowIndex);
  }
  t.scanStopped = 0;
  startSampling(p);
}

void stopScan(Program& p) {
  stopSampling(p);
  p.store.scanStopped = 1;
  const bool demo = p.link.transportSelector == selector::kDemonstration;
  if (!p.screen.titleShowing || demo) DrawRunStop(p, true);
  p.scan.pollDivider = 2;
}

void resetScanClock(Program& p) {
  TraceStore& t = p.store;
  t.freshClock = 1;
  setScanClock(p, 0);
  t.windowStart = 0;
  t.windowEnd = windowTicks(p, t.windowIndex);
  t.windowLength = t.windowEnd - t.windowStart;
  sampleSoon(p);
}

void resetScan(Program& p) {
  TraceStore& t = p.store;
  ForegroundWork busy(p);
  stopScan(p);
  ClearPlot(p);
  for (int n = 0; n <= 3; ++n) t.clearColumn(n);
  t.nextIndex = 1;
  t.plottedUpTo = 1;
  t.firstShown = 1;
  t.lastShown = 1;
  t.memoryFull = 0;
  resetScanClock(p);
  resetRamps(p);
  // Derived traces do not survive a reset; the recorded quantities do.
  for (size_t k = 1; k <= 3; ++k) {
    if (t.quantity[k] <= kEmpty) continue;
    t.shown[k] = 0;
    for (size_t slot = 1; slot <= 2; ++slot) {
      if (t.slotTrace[slot] != static_cast<int16_t>(k)) continue;
      EraseSlotLabels(p, static_cast<int>(slot));
      t.shownCount = static_cast<int16_t>(t.shownCount - 1);
      t.slotTrace[slot] = 4;
    }
    t.quantity[k] = kEmpty;
  }
  DrawStatusArea(p, 1);
  p.scan.pollDivider = 2;
  noteMemoryClean(p);
  noteMemoryRenewed(p);
}

void showLockinPanel(Program& p) {
  DrawLockinPanel(p);
  if (p.lockin.rel == 2) ReadRelOffset(p);
  checkSamplingInterval(p);
}

void refreshLockinPanel(Program& p) {
  const PanelChange change = RefreshLockinPanel(p);
  if (change == PanelChange::kNone) return;
  // What follows (the offset line, the check's box or a redrawn window) is drawn as the
  // refresh draws.
  KitStateSaver saved(p);
  UseNormalDrawing(p);
  if (change == PanelChange::kRel) {
    if (p.lockin.rel == 2) ReadRelOffset(p);
    DrawOffset(p);
  } else {
    checkSamplingInterval(p);
  }
}

void scanIdleStep(Program& p) {
  TraceStore& t = p.store;
  refreshLockinPanel(p);
  plotWaitingSamples(p);
  if (t.scanStopped == 0 && t.memoryFull == 1) {
    stopScan(p);
    DrawMemoryIndicator(p, true);
  }
}

}  // namespace px
