// The live plot of the time display: new samples drawn as they arrive with the automatic
// scroll at the right edge, redraws of single samples and of the whole window, the window's
// start time, the scroll keys with their acceleration and the keypad trace toggles.
//
// Every value the plot is drawn from may come from a recalled file or from the instrument, so
// the arithmetic is guarded: tick differences are taken in 64 bits, a sample whose column or
// row falls outside the plot interior is not drawn, and indices never leave the memory.
#include "display/live_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/key_codes.h"
#include "core/program.h"
#include "display/axes.h"
#include "display/status_area.h"
#include "display/time_window.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr int kMaxArrowRepeat = 20;
// Arrow keys closer together than this many BIOS ticks count as a held key.
constexpr int64_t kRepeatTicks = 6;
// The automatic scroll moves 16 columns at a time; after this many steps nothing of the old
// picture is left in the 624 columns of the interior.
constexpr int64_t kScrollsToClear = 40;

size_t at(int k) {
  return static_cast<size_t>(k);
}

int windowIndexOf(const TraceStore& t) {
  return std::clamp<int>(t.windowIndex, 1, 10);
}

// One scroll step of the window: 2^windowIndex ticks (8 columns).
int64_t stepTicks(const TraceStore& t) {
  return int64_t{1} << windowIndexOf(t);
}

int32_t saturate32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The last stored sample (0 when the memory is empty).
int lastStored(const TraceStore& t) {
  return std::clamp<int>(t.nextIndex - 1, 0, TraceStore::kCapacity);
}

// The dots of sample i at column x for every shown trace; outside the interior nothing.
void drawDots(Program& p, int i, int x) {
  GraphicsKit& kit = p.platform.kit();
  const Rect& r = p.screen.plotInterior;
  const TraceStore& t = p.store;
  if (x < r.left || x > r.right) return;
  for (int k = 1; k <= 3; ++k) {
    if (!t.shown[at(k)]) continue;
    int y = traceToY(p, k, t.trace[at(k)][i]);
    if (y < r.top || y > r.bottom) continue;
    kit.SetPenColor(p.screen.traceColor(k));
    kit.DrawDot(x, y);
  }
}

// The column of sample i when X-Y format spreads the window over the interior.
int proportionalX(const Program& p, int i) {
  const TraceStore& t = p.store;
  const Rect& r = p.screen.plotInterior;
  if (t.windowLength <= 0) return r.left - 1;  // no window: the sample has no column
  int64_t dt = int64_t{t.sampleTicks[i]} - t.windowStart;
  int64_t x = r.left + dt * (r.right - r.left) / t.windowLength;
  return static_cast<int>(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX));
}

// Ticks since the previous arrow key. Both are values of the BIOS count's low word, so the
// difference is taken modulo its wrap.
int64_t ticksSinceLastArrow(Program& p) {
  const uint32_t now = p.platform.biosTicks();
  const int64_t gap = biosTicksSince(now, p.plot.lastArrowTick);
  p.plot.lastArrowTick = now;
  return gap;
}

// Left: toward later time, the traces move left and the samples coming in at the right
// edge are drawn.
void scrollLeft(Program& p, int64_t s) {
  TraceStore& t = p.store;
  const int64_t limit = int64_t{t.elapsedTicks} - 2 * stepTicks(t);
  if (int64_t{t.windowStart} + s >= limit) {
    p.platform.Beep();
    return;
  }
  ScrollPlot(p, p.plot.arrowRepeat, -1);
  t.windowStart = saturate32(int64_t{t.windowStart} + s);
  t.windowEnd = saturate32(int64_t{t.windowEnd} + s);
  const int last = lastStored(t);
  int j = std::clamp<int>(t.lastShown, 1, last + 1);
  while (j <= last && t.sampleTicks[j] <= t.windowEnd) {
    plotSample(p, j);
    ++j;
  }
  t.lastShown = static_cast<int16_t>(j - 1);
  DrawWindowTime(p);
  int f = std::max<int>(t.firstShown, 1);
  while (f <= last && t.sampleTicks[f] < t.windowStart) ++f;
  t.firstShown = static_cast<int16_t>(f);
}

// Right: toward earlier time, the traces move right and the samples coming in at the left
// edge are drawn.
void scrollRight(Program& p, int64_t s) {
  TraceStore& t = p.store;
  if (int64_t{t.windowStart} - s <= int64_t{t.sampleTicks[1]}) {
    p.platform.Beep();
    return;
  }
  ScrollPlot(p, p.plot.arrowRepeat, 1);
  t.windowStart = saturate32(int64_t{t.windowStart} - s);
  t.windowEnd = saturate32(int64_t{t.windowEnd} - s);
  const int last = lastStored(t);
  int f = std::clamp<int>(t.firstShown, 1, last + 1) - 1;
  while (f >= 1 && t.sampleTicks[f] >= t.windowStart) {
    plotSample(p, f);
    --f;
  }
  t.firstShown = static_cast<int16_t>(f + 1);
  DrawWindowTime(p);
  int j = std::min<int>(t.lastShown, last);
  while (j >= 1 && t.sampleTicks[j] > t.windowEnd) --j;
  t.lastShown = static_cast<int16_t>(std::max(j, 0));
}

}  // namespace

int timeToX(const Program& p, int32_t t) {
  const int64_t dt = int64_t{t} - p.store.windowStart;
  const int w = windowIndexOf(p.store);
  // One column is 2^(w-3) ticks: shifted left for the short windows, right for the long.
  const int64_t columns = w <= 3 ? dt * (int64_t{1} << (3 - w)) : dt >> (w - 3);
  // The columns are the device's (see TimeColumnsOnDevice), counted from the origin's device
  // column; the dot is drawn at the drawing-space column that lands on that device column.
  const int64_t device = p.screen.plotXOrigin + TimeColumnsOnDevice(p, columns);
  const int d = static_cast<int>(std::clamp<int64_t>(device, INT16_MIN, INT16_MAX));
  const int x = p.platform.kit().DrawingColumn(d);
  return std::clamp(x, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
}

int traceToY(const Program& p, int k, float v) {
  const size_t i = at(std::clamp(k, 1, 3));
  const Rect& r = p.screen.plotInterior;
  float f = (v - p.store.yOrigin[i]) / p.store.ySpan[i];
  if (!(f >= 0)) f = 0;  // below the range, or NaN (a zero span, a NaN value)
  if (f > 1) f = 1;
  return r.bottom - static_cast<int>(f * static_cast<float>(r.bottom - r.top));
}

void plotNewSample(Program& p) {
  TraceStore& t = p.store;
  const int i = t.plottedUpTo;
  if (i < 1 || i > lastStored(t)) {
    // Nothing stored to draw (or a counter out of step with the memory): catch up.
    t.plottedUpTo = static_cast<int16_t>(lastStored(t) + 1);
    return;
  }
  const int64_t stamp = t.sampleTicks[i];
  if (stamp > int64_t{t.windowEnd} - 2) {
    const int64_t step = 2 * stepTicks(t);
    const int64_t scrolls = (stamp - (int64_t{t.windowEnd} - 2) + step - 1) / step;
    if (scrolls > kScrollsToClear) {
      // A jump in the time stamps: the whole picture would scroll out anyway.
      t.windowStart = saturate32(int64_t{t.windowStart} + scrolls * step);
      t.windowEnd = saturate32(int64_t{t.windowEnd} + scrolls * step);
      DrawWindowTime(p);
      ClearPlot(p);
    } else {
      for (int64_t n = 0; n < scrolls; ++n) {
        t.windowStart = saturate32(int64_t{t.windowStart} + step);
        t.windowEnd = saturate32(int64_t{t.windowEnd} + step);
        DrawWindowTime(p);
        ScrollPlot(p, 2, -1);
      }
    }
    int f = std::max<int>(t.firstShown, 1);
    while (f < i && t.sampleTicks[f] < t.windowStart) f += 2;
    t.firstShown = static_cast<int16_t>(std::min(f, i));
  }

  const int x = timeToX(p, t.sampleTicks[i]);
  p.platform.kit().BeginUpdate();
  drawDots(p, i, x);
  t.lastShown = static_cast<int16_t>(i);
  t.plottedUpTo = static_cast<int16_t>(i + 1);
  PenToForeground(p);
  EndScreenUpdate(p);
}

int sampleColumn(const Program& p, int i) {
  return p.plot.timeMapping == kProportionalMapping ? proportionalX(p, i)
                                                    : timeToX(p, p.store.sampleTicks[i]);
}

void plotSample(Program& p, int i) {
  const TraceStore& t = p.store;
  // Only stored samples: index nextIndex may be half written by the tick handler.
  if (i < 1 || i > lastStored(t)) return;
  p.platform.kit().BeginUpdate();
  drawDots(p, i, sampleColumn(p, i));
  EndScreenUpdate(p);
  PenToForeground(p);
}

void findFirstShown(Program& p) {
  TraceStore& t = p.store;
  if (t.windowStart == 0) {
    t.firstShown = 1;
    return;
  }
  int j = lastStored(t);
  while (j >= 1 && t.sampleTicks[j] >= t.windowStart) --j;
  t.firstShown = static_cast<int16_t>(j + 1);
}

void findLastShown(Program& p) {
  TraceStore& t = p.store;
  int j = lastStored(t);
  while (j >= 1 && t.sampleTicks[j] > t.windowEnd) --j;
  t.lastShown = static_cast<int16_t>(j);
}

void RedrawRange(Program& p) {
  ClearPlot(p);
  for (int i = p.store.firstShown; i <= p.store.lastShown; ++i) plotSample(p, i);
}

void redrawWindow(Program& p) {
  TraceStore& t = p.store;
  drawTimeAxis(p);
  DrawWindowTime(p);
  if (t.freshClock == 1) {
    t.firstShown = 1;
    t.lastShown = 1;
    return;
  }
  findFirstShown(p);
  findLastShown(p);
  RedrawRange(p);
}

void scrollKey(Program& p, int code) {
  TraceStore& t = p.store;
  if (t.scanStopped == 0 || t.freshClock == 1) return;
  switch (code) {
    case menu::kPgUp:  // back to the start of the scan
      t.windowStart = 0;
      t.windowEnd = t.windowLength;
      redrawWindow(p);
      return;
    case menu::kHome:  // the window ends at the present scan time
      setWindow(p, t.windowIndex);
      return;
    case menu::kLeft:
    case menu::kRight: {
      int16_t& repeat = p.plot.arrowRepeat;
      if (ticksSinceLastArrow(p) < kRepeatTicks) {
        repeat = static_cast<int16_t>(std::min(repeat + 1, kMaxArrowRepeat));
      } else {
        repeat = 1;
      }
      repeat = std::clamp<int16_t>(repeat, 1, kMaxArrowRepeat);
      const int64_t s = stepTicks(t) * repeat;
      if (code == menu::kLeft) {
        scrollLeft(p, s);
      } else {
        scrollRight(p, s);
      }
      return;
    }
    default:
      return;
  }
}

void toggleShown(Program& p, int k) {
  TraceStore& t = p.store;
  if (k < 1 || k > 3 || t.quantity[at(k)] == kEmpty) return;
  GraphicsKit& kit = p.platform.kit();
  const bool wasShown = t.shown[at(k)] != 0;
  if (wasShown) {
    t.shownCount = static_cast<int16_t>(std::max(t.shownCount - 1, 0));
    for (int s = 1; s <= 2; ++s) {
      if (t.slotTrace[at(s)] != k) continue;
      EraseSlotLabels(p, s);
      t.slotTrace[at(s)] = 4;
    }
  } else {
    int slot = t.slotTrace[1] == 4 ? 1 : t.slotTrace[2] == 4 ? 2 : 0;
    if (t.shownCount >= 2 || slot == 0) {
      p.platform.Beep();
      return;
    }
    t.shownCount = static_cast<int16_t>(t.shownCount + 1);
    t.slotTrace[at(slot)] = static_cast<int16_t>(k);
    drawYAxis(p, slot, t.yOrigin[at(k)], t.ySpan[at(k)], k);
  }
  SetTextStyle(p, wasShown ? kStyleNormal : kStyleHighlight);
  DrawTraceLabel(p, k);
  SetTextStyle(p, kStyleNormal);
  kit.SetPenColor(p.screen.colorTable[2]);
  t.shown[at(k)] = wasShown ? 0 : 1;
  RedrawRange(p);
}

}  // namespace px
