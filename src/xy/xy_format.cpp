// X-Y format: the region picked on the time display, the X and Y quantities and the options,
// the set-up with its sort, the text mode, and the way back with the time order restored.
//
// Choices the layout leaves open, made here:
//  - Every region is picked on the window the user had when X-Y format opened: it is put
//    back (and clipped to the data again) before each region, and the main screen drawn
//    between two regions shows it. Leaving restores windowStart, windowEnd and windowLength
//    together.
//  - The prompt box is cleared before the quantity choice, before the options and before the
//    sorting message, whose texts share its rows.
//  - The timer hooks go back in at the end only if they were in when X-Y format opened.
//  - The order is restored by sorting on the time stamps themselves (whole tick counts), so
//    every record length comes back exactly; the time stamps never pass through a real.
//  - The text mode tells typed characters from the extended keys (an "H" is a letter, not
//    the up arrow), and it runs no idle step: the scan is stopped and its clock unhooked.
//  - The sort and the unsort leave the memory's saved state alone: together they change no
//    value.
#include "xy/xy_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/units.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "display/status_area.h"
#include "display/xy_plot.h"
#include "platform/platform.h"
#include "ui/blinking_cursor.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"
#include "xy/data_reduction.h"
#include "xy/xy_sort.h"

namespace px {

namespace {

constexpr int kMinimumPoints = 4;
constexpr double kBlinkTicks = 4;
constexpr int kCursorHomeX = 500, kCursorHomeY = 14;
constexpr int kCursorMaxX = 710, kCursorMaxY = 347;

size_t at(int k) {
  return static_cast<size_t>(k);
}

int32_t saturate32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(
      std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

struct TimeWindow {
  int32_t start, end, length;
};

TimeWindow windowOf(const TraceStore& t) {
  return {t.windowStart, t.windowEnd, t.windowLength};
}

void putWindow(TraceStore& t, const TimeWindow& w) {
  t.windowStart = w.start;
  t.windowEnd = w.end;
  t.windowLength = w.length;
}

bool anyTraceHoldsData(const TraceStore& t) {
  for (int k = 1; k <= 3; ++k) {
    if (!t.isEmpty(k)) return true;
  }
  return false;
}

// The window put back and clipped to the stored samples; the samples drawn proportionally
// over it, under its own time axis, when it moved (or when the plot was cleared meanwhile).
void showWindow(Program& p, const TimeWindow& entry, bool redraw) {
  TraceStore& t = p.store;
  putWindow(t, entry);
  bool moved = false;
  if (t.windowStart < t.sampleTicks[1]) {
    t.windowStart = t.sampleTicks[1];
    moved = true;
  }
  if (t.windowEnd > t.elapsedTicks) {
    t.windowEnd = t.elapsedTicks;
    moved = true;
  }
  if (moved)
    t.windowLength =
        saturate32(static_cast<double>(t.windowEnd) - static_cast<double>(t.windowStart));
  if (!moved && !redraw) return;
  findFirstShown(p);
  findLastShown(p);
  // The axis and the start time follow the window the samples are spread over.
  drawTimeAxis(p);
  DrawWindowTime(p);
  p.plot.timeMapping = kProportionalMapping;
  RedrawRange(p);
  p.plot.timeMapping = 1;
}

// The two edges of the region, as fractions of the window starting at s0. False on <Esc>.
bool pickRegion(Program& p, int32_t s0, int& leftColumn, int& rightColumn) {
  TraceStore& t = p.store;
  ClearMenuBox(p);
  DrawText(p, 423, 280, 27, "Select  Left Edge of Region");
  DrawText(p, 400, 330, 31, "<CR> to Continue, <Esc> to Exit");
  float fraction = 0;
  leftColumn = 311;
  if (PickPosition(p, leftColumn, fraction) != Outcome::kAccepted) return false;
  t.windowStart = saturate32(
      std::trunc(static_cast<double>(s0) + static_cast<double>(t.windowLength) * fraction));
  p.platform.Beep();
  DrawText(p, 490, 280, 5, "Right");
  rightColumn = (leftColumn + 623) / 2;
  if (PickPosition(p, rightColumn, fraction) != Outcome::kAccepted) return false;
  t.windowEnd = saturate32(
      std::trunc(static_cast<double>(s0) + static_cast<double>(t.windowLength) * fraction));
  return true;
}

// The analysis range from the region's edges; false when it holds a single point.
bool takeRange(Program& p) {
  TraceStore& t = p.store;
  findFirstShown(p);
  findLastShown(p);
  const int n = t.pointCount();
  const int a = std::clamp<int>(t.firstShown, 1, n);
  const int b = std::clamp<int>(t.lastShown, 1, n);
  if (a == b) return false;
  p.analysis.first = static_cast<int16_t>(std::min(a, b));
  p.analysis.last = static_cast<int16_t>(std::max(a, b));
  return true;
}

// The quantity names offered at y 300: "t" for time, trace k at x 460 + 90 (k - 1).
void drawChoices(Program& p, int current, bool withTime) {
  if (withTime) {
    SetTextStyle(p, current == 0 ? kStyleHighlight : kStyleNormal);
    DrawText(p, 370, 300, 1, "t");
  }
  for (int k = 1; k <= 3; ++k) {
    if (p.store.isEmpty(k)) continue;
    const int q = p.store.quantity[at(k)];
    SetTextStyle(p, k == current ? kStyleHighlight : kStyleNormal);
    DrawText(p, 460 + 90 * (k - 1), 300, labelLength(q), labelOf(q));
  }
  SetTextStyle(p, kStyleNormal);
}

// The next choice: through time and the arrays that hold data (withTime), or the arrays only.
int stepChoice(const Program& p, int current, int direction, bool withTime) {
  if (!withTime) return NextEligibleTrace(p, current, false, direction);
  int c = current;
  for (int n = 0; n < 4; ++n) {
    c = (c + direction + 4) % 4;
    if (c == 0 || !p.store.isEmpty(c)) return c;
  }
  return 0;
}

// Left and Right step, <CR> takes the choice; <Esc>, Home or PgUp abandon it (false).
bool chooseQuantity(Program& p, int& choice, bool withTime) {
  for (;;) {
    drawChoices(p, choice, withTime);
    int key = 0;
    const int which = WaitForKeys(p, key::kLeft, key::kRight, key::kEnter, key::kEsc, key::kHome,
                                  key::kPgUp, key);
    if (which == 3) return true;
    if (which >= 4) return false;
    choice = stepChoice(p, choice, which == 1 ? -1 : +1, withTime);
  }
}

bool chooseQuantities(Program& p, int& x, int& y) {
  ClearMenuBox(p);
  DrawText(p, 370, 280, 23, "Select X-axis quantity:");
  x = 0;
  if (!chooseQuantity(p, x, true)) return false;
  DrawText(p, 433, 280, 1, "Y");
  DrawText(p, 370, 300, 1, " ");
  y = NextEligibleTrace(p, x, false, +1);
  return chooseQuantity(p, y, false);
}

bool chooseOptions(Program& p) {
  AnalysisState& a = p.analysis;
  ClearMenuBox(p);
  struct Option {
    int y;
    const char* label;
    int count;
    bool* state;
    const char* first;
    const char* second;
    int x;
  } options[] = {
      {270, "X axis is:", 10, &a.x.log, "Log", "Linear", 480},
      {290, "Y axis is:", 10, &a.y.log, "Log", "Linear", 480},
      {310, "Draw Grid?", 10, &a.grid, "Yes", "No", 480},
      {330, "Connect Points?", 15, &a.connect, "Yes", "No", 525},
  };
  for (const Option& o : options) {
    DrawText(p, 370, o.y, o.count, o.label);
    bool state = *o.state;
    const std::string_view first = o.first, second = o.second;
    if (TwoWayChoice(p, state, first, static_cast<int>(first.size()), second,
                     static_cast<int>(second.size()), o.x, o.y) != Outcome::kAccepted) {
      return false;
    }
    *o.state = state;
  }
  return true;
}

// The choice abandoned: the edge markers taken off, a beep.
void abandonChoice(Program& p, int leftColumn, int rightColumn) {
  DrawCursorLine(p, leftColumn);
  DrawCursorLine(p, rightColumn);
  p.platform.Beep();
}

// One axis's window from the data's extremes: decades on a logarithmic axis, which turns
// linear (message 12) over a value <= 0.
void logWindow(Program& p, XyAxis& axis, float low, float high) {
  if (!axis.log) return;
  if (!(low > 0)) {
    axis.log = false;
    ShowMessage(p, msg::kChangingToLinear);
    return;
  }
  axis.low = static_cast<float>(decade(low));
  axis.high = static_cast<float>(decade(high) + 1);
}

}  // namespace

void xySetUp(Program& p) {
  AnalysisState& a = p.analysis;
  const TraceStore& t = p.store;
  const int n = t.pointCount();
  const int first = std::clamp<int>(a.first, 1, std::max(n, 1));
  const int last = std::clamp<int>(a.last, first, std::max(n, 1));
  a.first = static_cast<int16_t>(first);
  a.last = static_cast<int16_t>(last);
  a.pointCount = static_cast<int16_t>(last - first + 1);
  const int xArray = std::clamp<int>(p.scan.firstOperand, 0, 3);
  const int yArray = std::clamp<int>(p.scan.currentTrace, 1, 3);

  float xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  TraceRange(p, xArray, first, last, xLow, xHigh);
  TraceRange(p, yArray, first, last, yLow, yHigh);
  if (xArray != 0) {
    sortRegion(p, first, last, xArray, xLow, xHigh, {yArray, 0}, true);
    a.sortedByX = true;
  }

  a.x.low = xLow;
  a.x.high = xHigh;
  a.y.low = yLow;
  a.y.high = yHigh;
  logWindow(p, a.x, xLow, xHigh);
  logWindow(p, a.y, yLow, yHigh);
  if (!a.y.log) {
    a.y.low = t.yOrigin[at(yArray)];
    a.y.high = t.yOrigin[at(yArray)] + t.ySpan[at(yArray)];
  }
  a.y.span = a.y.high - a.y.low;
  if (a.x.low == a.x.high) {
    a.x.low = 0.5f * a.x.high;
    a.x.high = 1.5f * a.x.high;
  }
  a.x.span = a.x.high - a.x.low;

  p.screen.displayFormat = 2;
  drawXyFrame(p);
  xyRedraw(p);
}

void xyRedraw(Program& p) {
  drawXyPlot(p);
}

void installXyHooks(Program& p) {
  p.hooks.setUpXyPlot = xySetUp;
  p.hooks.redrawXyPlot = xyRedraw;
}

void restoreTimeOrder(Program& p, bool progress) {
  AnalysisState& a = p.analysis;
  if (!a.sortedByX) return;
  const int first = std::max<int>(a.first, 1);
  const int last = std::min<int>(a.last, p.store.pointCount());
  p.scan.secondOperand = p.scan.firstOperand;
  if (last > first) {
    int32_t low = p.store.sampleTicks[first], high = low;
    for (int i = first; i <= last; ++i) {
      low = std::min(low, p.store.sampleTicks[i]);
      high = std::max(high, p.store.sampleTicks[i]);
    }
    sortRegion(p, first, last, 0, low, high, {p.scan.currentTrace, p.scan.secondOperand}, progress);
  }
  a.sortedByX = false;
  p.scan.firstOperand = 0;
}

void xyTextMode(Program& p) {
  int x = kCursorHomeX, y = kCursorHomeY;
  BlinkingCursor cursor(p.platform, '_', kBlinkTicks);
  cursor.moveTo(x, y);
  cursor.show();
  for (;;) {
    int16_t code = 0;
    bool ordinary = true;
    p.platform.ReadKeyCode(code, ordinary);
    if (ordinary && code == 0) {
      cursor.blink();
      continue;
    }
    cursor.hide();
    if (ordinary) {
      if (code == key::kEsc) return;
      if (code == key::kEnter) {
        y += 15;
      } else if (code == key::kBackspace) {
        x = std::max(x - 9, 0);
        DrawText(p, x, y, 1, " ");
      } else if (code >= ' ' && code != 0x7F) {
        const char c = static_cast<char>(code);
        DrawText(p, x, y, 1, std::string_view(&c, 1));
        x += 9;
      }
    } else {
      switch (code) {
        case key::kF1:
          dataReductionMenu(p);
          break;
        case key::kRight:
          x += 9;
          break;
        case key::kLeft:
          x -= 9;
          break;
        case key::kUp:
          y -= 2;
          break;
        case key::kDown:
          y += 2;
          break;
        case key::kPgUp:
          x = kCursorHomeX;
          y = kCursorHomeY;
          break;
        case key::kPgDn:
          y = 343;
          break;
        default:
          break;
      }
    }
    x = std::clamp(x, 0, kCursorMaxX);
    y = std::clamp(y, 0, kCursorMaxY);
    cursor.moveTo(x, y);
    cursor.show();
  }
}

void xyFormat(Program& p) {
  TraceStore& t = p.store;
  if (t.pointCount() < kMinimumPoints || !anyTraceHoldsData(t)) return;
  ClearMenuBox(p);
  const TimeWindow entry = windowOf(t);
  const bool hooksWereIn = p.scan.hooksInstalled;
  bool plotCleared = false;
  for (;;) {
    showWindow(p, entry, plotCleared);
    const int32_t s0 = t.windowStart;
    int leftColumn = 0, rightColumn = 0, x = 0, y = 1;
    bool chosen = false;
    bool ended = false;
    while (!chosen) {
      if (!pickRegion(p, s0, leftColumn, rightColumn) || !takeRange(p)) {
        ended = true;
        break;
      }
      chosen = chooseQuantities(p, x, y) && chooseOptions(p);
      if (!chosen) abandonChoice(p, leftColumn, rightColumn);
    }
    if (ended) break;

    ClearMenuBox(p);
    DrawText(p, 468, 270, 16, "Type F1 for Menu");
    if (x == 0) {
      TimedPause(p, 1.5f);
    } else {
      DrawText(p, 369, 310, 38, "Sorting X-Axis; This May Take a Minute");
    }
    if (p.scan.hooksInstalled) removeTimerHooks(p);
    p.scan.firstOperand = static_cast<int16_t>(x);
    p.scan.currentTrace = static_cast<int16_t>(y);
    xySetUp(p);
    xyTextMode(p);

    p.screen.displayFormat = 1;
    putWindow(t, entry);
    if (p.hooks.redrawMainScreen) p.hooks.redrawMainScreen(p);
    ClearMenuBox(p);
    if (p.analysis.sortedByX) {
      DrawText(p, 468, 310, 16, "Unsorting X-Axis");
      restoreTimeOrder(p, true);
    }
    p.scan.firstOperand = 0;
    p.platform.Beep();
    plotCleared = true;
  }
  putWindow(t, entry);
  redrawWindow(p);
  if (hooksWereIn && !p.scan.hooksInstalled) installTimerHooks(p);
}

}  // namespace px
