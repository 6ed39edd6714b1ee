// The cursor over the time display, zoom and translate of the X-Y window, and autoscale.
//
// Choices the layout leaves open, made here:
//  - The cursor beeps and returns at once when the window shows no stored point.
//  - The select prompt's line is erased with the hint's box, so the readouts stand alone.
//  - The marker's column is the point's time spread over the window's 623 columns; the live
//    plot draws its dots by the time axis on every layout, so the marker stands on them. It is
//    kept inside the plot, and a window of no length puts it at the plot's left edge.
//  - A changed value: the marker is taken off, the point's old dot is erased where the live
//    plot drew it, the new value is plotted and the marker drawn again. The memory counts as
//    changed only when the value really is another.
//  - Zoom and translate keep the low end of a time axis at 0 or above, linear or logarithmic.
//    A step that would give a window that is not finite or not wider than 0 beeps and changes
//    nothing.
//  - Autoscale leaves out values that are not finite (a lost or overflowed reading) and
//    beeps when none is left, or when the spread is beyond single precision.
#include "analysis/cursor_zoom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "core/units.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "display/xy_plot.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr int kMaxStep = 20;
constexpr int kRepeatTicks = 7;  // keys closer than this count as held

size_t at(int k) {
  return static_cast<size_t>(k);
}

// --- the cursor ---------------------------------------------------------------------------

// The marker's position over sample i, as the cursor line counts it from column 48:
// c = ((sampleTicks(i) - windowStart) x 623) / windowLength, multiplied first and truncated.
int markerColumn(const Program& p, int i) {
  constexpr int64_t kPlotSpan = 623;
  const TraceStore& t = p.store;
  if (t.windowLength <= 0) return 0;
  const int64_t c = (int64_t{t.sampleTicks[i]} - t.windowStart) * kPlotSpan / t.windowLength;
  return static_cast<int>(std::clamp<int64_t>(c, 0, kPlotSpan));
}

void drawReadouts(Program& p, int k, int i) {
  const TraceStore& t = p.store;
  std::string x, y;
  {
    ForegroundWork converting(p);
    x = formatItems("(1p,'X = ',e15.3,' sec')",
                    {static_cast<float>(t.sampleTicks[i] / kReadoutTicksPerSecond)});
    y = formatItems("(1p,'Y = ',e15.5)", {t.trace[at(k)][i]});
  }
  x.resize(23, ' ');
  y.resize(19, ' ');
  DrawText(p, 446, 290, 23, x);
  DrawText(p, 446, 310, 19, y);
}

void drawHint(Program& p) {
  EraseBox(p, 370, 321, 718, 346);
  DrawText(p, 455, 340, 19, "F1  to Change Value");
}

// The dot of trace k at sample i erased where the live plot draws it.
void eraseDot(Program& p, int k, int i) {
  const TraceStore& t = p.store;
  if (!t.shown[at(k)]) return;
  const int x = sampleColumn(p, i);
  const Rect& r = p.screen.plotInterior;
  if (x < r.left || x > r.right) return;
  GraphicsKit& kit = p.platform.kit();
  kit.SetPenColor(p.screen.colorTable[1]);
  kit.DrawDot(x, traceToY(p, k, t.trace[at(k)][i]));
  PenToForeground(p);
}

// F1: a new value for the point under the marker. False when the user left with <Esc>.
bool changeValue(Program& p, int k, int i, int column) {
  EraseBox(p, 455, 321, 626, 346);
  DrawText(p, 370, 340, 16, "Enter New Value:");
  float value = p.store.trace[at(k)][i];
  int status = 0;
  EnterValue(p, value, 520, 340, status);
  if (status == 1) return false;
  if (status == 2) {
    float& stored = p.store.trace[at(k)][i];
    DrawCursorLine(p, column);
    eraseDot(p, k, i);
    if (std::bit_cast<uint32_t>(stored) != std::bit_cast<uint32_t>(value)) {
      stored = value;
      noteMemoryChanged(p);
    }
    plotSample(p, i);
    DrawCursorLine(p, column);
    drawReadouts(p, k, i);
  }
  drawHint(p);
  return true;
}

// --- zoom and translate -------------------------------------------------------------------

// The least and the greatest finite value of array k (for array 0 the time stamps in
// seconds) over first..last; false when there is none.
bool finiteRange(const Program& p, int k, int first, int last, float& minimum, float& maximum) {
  const TraceStore& t = p.store;
  bool any = false;
  for (int i = first; i <= last; ++i) {
    const float v =
        k == 0 ? static_cast<float>(t.sampleTicks[i]) / kTicksPerSecondF : t.trace[at(k)][i];
    if (!std::isfinite(v)) continue;
    minimum = any ? std::min(minimum, v) : v;
    maximum = any ? std::max(maximum, v) : v;
    any = true;
  }
  return any;
}

void zoomTranslate(Program& p, int axisNumber, int direction, bool zoom) {
  XyAxis& axis = axisNumber == 1 ? p.analysis.x : p.analysis.y;
  const std::optional<XyAxis> window =
      zoomedWindow(axis, direction, zoom, axisNumber == 1 && p.scan.firstOperand == 0);
  if (!window) {
    p.platform.Beep();
    return;
  }
  axis = *window;
  redrawXyAfterTool(p);
}

}  // namespace

void cursorMenu(Program& p) {
  TraceStore& t = p.store;
  stopSampling(p);
  t.scanStopped = 1;
  const int first = std::max<int>(t.firstShown, 1);
  const int last = std::min<int>(t.lastShown, t.pointCount());
  if (last < first) {
    p.platform.Beep();
    return;
  }
  ClearMenuBox(p);
  DrawText(p, 405, 290, 30, "Select Array, <CR> to Continue");
  int k = std::clamp<int>(p.scan.currentTrace, 1, 3);
  if (SelectArray(p, k, false) != Outcome::kAccepted || t.isEmpty(k)) return;
  p.scan.currentTrace = static_cast<int16_t>(k);
  const int q = t.quantity[at(k)];
  DrawText(p, 400, 270, labelLength(q), labelOf(q));
  EraseBox(p, 370, 276, 718, 320);
  drawHint(p);

  int i = (t.firstShown + t.lastShown) / 2;
  i = std::clamp(i, first, last);
  int step = 1;
  int column = markerColumn(p, i);
  DrawCursorLine(p, column);
  drawReadouts(p, k, i);
  for (;;) {
    const uint32_t before = p.platform.biosTicks();
    int key = 0;
    const int which =
        WaitForKeys(p, key::kLeft, key::kRight, key::kF1, key::kEsc, key::kHome, key::kPgUp, key);
    if (which == 4) break;
    if (which == 3) {
      if (!changeValue(p, k, i, column)) break;
      continue;
    }
    if (which <= 2) {
      const bool held = biosTicksSince(p.platform.biosTicks(), before) < kRepeatTicks;
      step = held ? std::min(step + 1, kMaxStep) : 1;
      i = std::clamp(which == 1 ? i - step : i + step, first, last);
    } else {
      i = which == 5 ? first : last;
    }
    DrawCursorLine(p, column);
    column = markerColumn(p, i);
    DrawCursorLine(p, column);
    drawReadouts(p, k, i);
  }
  DrawCursorLine(p, column);
}

void autoscale(Program& p) {
  autoscale(p, p.scan.currentTrace);
}

void autoscale(Program& p, int k) {
  TraceStore& t = p.store;
  AnalysisState& a = p.analysis;
  const bool xy = p.screen.displayFormat != 1;
  k = std::clamp(k, 0, 3);
  if (!xy) {
    if (k == 0) return;  // the time display scales traces only
    a.first = t.firstShown;
    a.last = t.lastShown;
  }
  const int first = std::max<int>(a.first, 1);
  const int last = std::min<int>({a.last, t.pointCount(), TraceStore::kCapacity});
  float minimum = 0, maximum = 0;
  if (!finiteRange(p, k, first, last, minimum, maximum)) {
    p.platform.Beep();
    return;
  }
  XyAxis* axis = !xy ? nullptr : k == p.scan.firstOperand ? &a.x : &a.y;
  const std::optional<XyAxis> window =
      autoscaledWindow(minimum, maximum, axis != nullptr && axis->log, k != 0);
  if (!window) {
    p.platform.Beep();  // a value <= 0 on a logarithmic axis, or a spread beyond single precision
    return;
  }
  const float low = window->low, high = window->high, span = window->span;
  if (axis == nullptr) {
    t.ySpan[at(k)] = span;
    t.yOrigin[at(k)] = low;
    RedrawRange(p);
  } else {
    axis->low = low;
    axis->high = high;
    axis->span = span;
    redrawXyAfterTool(p);
  }
}

bool zoomTranslateKey(Program& p, int key) {
  struct Action {
    int key;
    int axis;  // 1 X, 2 Y
    int direction;
    bool zoom;
  };
  static constexpr Action kActions[] = {
      {2, 2, +1, true},  // Alt + keypad 2
      {4, 1, +1, true},  // Alt + keypad 4
      {6, 1, -1, true},  // Alt + keypad 6
      {8, 2, -1, true},  // Alt + keypad 8
      {key::kUp, 2, -1, false},   {key::kDown, 2, +1, false},
      {key::kLeft, 1, +1, false}, {key::kRight, 1, -1, false},
  };
  for (const Action& a : kActions) {
    if (a.key != key) continue;
    zoomTranslate(p, a.axis, a.direction, a.zoom);
    return true;
  }
  return false;
}

std::optional<XyAxis> zoomedWindow(const XyAxis& axis, int direction, bool zoom, bool floorAtZero) {
  const float delta = static_cast<float>(direction) * std::fabs(0.2f * axis.span);
  float low = axis.low + delta;
  if (floorAtZero) low = std::max(low, 0.0f);
  float high = zoom ? axis.high - delta : axis.high + delta;
  float span = high - low;
  if (1.0e-6f * low > span) {
    span = 1.0e-6f * low;
    high = low + span;
  }
  if (!std::isfinite(low) || !std::isfinite(high) || !(span > 0) || !std::isfinite(span)) {
    return std::nullopt;
  }
  return XyAxis{low, high, span, axis.log};
}

std::optional<XyAxis> autoscaledWindow(float minimum, float maximum, bool logAxis, bool margin) {
  float low = 0, high = 0, span = 0;
  if (logAxis) {
    if (minimum <= 0) return std::nullopt;
    low = static_cast<float>(decade(minimum));
    high = static_cast<float>(decade(maximum) + 1);
    span = high - low;
  } else {
    span = maximum - minimum;
    const float m = std::max({std::fabs(minimum), std::fabs(maximum), 1.0e-8f});
    const float r = std::fabs(span / m);
    if (r <= 1.0e-6f) {
      span = 1.0e-6f * m;
      low = maximum / 2 + minimum / 2 - span / 2;  // the centre, without overflowing
      high = low + span;
    } else {
      const float pad = margin ? 0.2f * span : 0.0f;
      low = minimum - pad;
      high = maximum + pad;
      span = high - low;
    }
  }
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(span)) return std::nullopt;
  return XyAxis{low, high, span, logAxis};
}

}  // namespace px
