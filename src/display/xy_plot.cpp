// The X-Y plot: the points of the region, the logarithmic axis and the linear axes of the
// axes module on the X-Y display.
//
// Choices the layout leaves open, made here:
//  - The points are drawn in the colour of the Y array.
//  - A point whose value has no place on the axis (NaN, or a value <= 0 on a logarithmic
//    axis after the data changed under it) is not drawn; a connected line starts again
//    after it. Every other value is limited to the plot area.
//  - The ticks of a logarithmic axis are those of the linear axes (4 pixels outside the
//    frame, running up to it at x 43..46 and y 301..304); the label areas of the axis are
//    erased before it is drawn, as a linear axis does, so a zoomed axis leaves no old labels.
//  - A decade label's exponent ("(i3)" without its leading blanks) starts 2 pixels right of
//    the end of "10", 7 rows up, glyphs only; a minus sign never lands on the "0".
#include "display/xy_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/program.h"
#include "core/scan_flags.h"
#include "core/units.h"
#include "display/axes.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr int kBlockLimit = 100;  // regions of at most this many points get 2 x 2 blocks
constexpr int kLogTickPx = 4;
// Beyond these the log axis's decades are not counted (a window zoomed out of all reason).
constexpr float kDecadeLimit = 1.0e6f;
constexpr size_t kMaxMarks = 2000;
constexpr int kMantissas[] = {1, 2, 4, 6, 8};

size_t at(int k) {
  return static_cast<size_t>(k);
}

int clampedTrace(int k) {
  return std::clamp(k, 1, 3);
}

void setArrayColor(Program& p, int trace) {
  GraphicsKit& kit = p.platform.kit();
  kit.SetPenColor(trace >= 1 && trace <= 3 ? p.screen.traceColor(trace) : p.screen.colorTable[2]);
}

// The exponent of a decade label, "(i3)".
std::string exponentText(Program& p, int e) {
  std::string text;
  {
    ForegroundWork converting(p);
    text = formatItems("(i3)", {static_cast<int32_t>(e)});
  }
  text.resize(3, ' ');
  return text;
}

// "10" at (x, y) with the exponent raised beside its right end.
void drawDecadeLabel(Program& p, int x, int y, int e) {
  DrawText(p, x, y, 2, "10");
  std::string power = exponentText(p, e);
  power.erase(0, power.find_first_not_of(' '));
  GraphicsKit& kit = p.platform.kit();
  const int textMode = kit.saveState().textMode;
  kit.SetTextMode(kTextOverlay);
  DrawText(p, x + 18 + 2, y - 7, static_cast<int>(power.size()), power);
  kit.SetTextMode(textMode);
}

void drawPoints(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  const AnalysisState& a = p.analysis;
  const TraceStore& t = p.store;
  const int first = std::max<int>(a.first, 1);
  const int last = std::min<int>(a.last, t.pointCount());
  if (last < first) return;
  const int yArray = clampedTrace(p.scan.currentTrace);
  const bool blocks = last - first + 1 <= kBlockLimit;
  setArrayColor(p, yArray);
  bool previous = false;
  for (int i = first; i <= last; ++i) {
    const float xv = displayValue(a.x, xyXValue(p, i));
    const float yv = displayValue(a.y, t.trace[at(yArray)][i]);
    if (std::isnan(xv) || std::isnan(yv)) {
      previous = false;
      continue;
    }
    const int column = xyColumn(a.x, xv);
    const int row = xyRow(a.y, yv);
    if (a.connect) {
      if (previous) {
        kit.LineTo(column, row);
      } else {
        kit.MoveTo(column, row);
      }
      previous = true;
      continue;
    }
    kit.DrawDot(column, row);
    if (blocks) {
      kit.DrawDot(column + 1, row);
      kit.DrawDot(column, row + 1);
      kit.DrawDot(column + 1, row + 1);
    }
  }
  PenToForeground(p);
}

struct Legend {
  int exponent = 0;
  double origin = 0;
};

// One axis, linear or logarithmic, in its display format; what its legend shows.
Legend drawAxis(Program& p, bool xAxis, int trace) {
  AnalysisState& a = p.analysis;
  const XyAxis& axis = xAxis ? a.x : a.y;
  const int format = xAxis ? 3 : 2;
  p.screen.displayFormat = static_cast<int16_t>(format);
  Legend legend;
  if (axis.log) {
    legend.exponent = drawLogAxis(p, xAxis, trace, axis, a.grid);
  } else {
    drawYAxis(p, 1, axis.low, axis.span, trace, a.grid);
    const AxisPlan plan = planAxis(axis.low, axis.span, format);
    legend.exponent = plan.exponent;
    legend.origin = plan.offset;
  }
  p.screen.displayFormat = 2;
  return legend;
}

// The Y axis's legend once more, glyphs only: the X axis's label strip, erased when that axis
// is drawn, runs through the legend's top rows.
void redrawYLegend(Program& p, int trace, const Legend& legend) {
  GraphicsKit& kit = p.platform.kit();
  const int textMode = kit.saveState().textMode;
  setArrayColor(p, trace);
  kit.SetTextMode(kTextOverlay);
  drawUnitLabel(p, 1, trace, legend.exponent, legend.origin);
  kit.SetTextMode(textMode);
  PenToForeground(p);
}

}  // namespace

float xyFraction(const XyAxis& a, float v) {
  const float f = (v - a.low) / a.span;
  if (!(f >= 0)) return 0;  // below the window, NaN, or a zero span
  return std::min(f, 1.0f);
}

int xyColumn(const XyAxis& a, float v) {
  return kXyLeft + static_cast<int>(static_cast<float>(kXyColumns) * xyFraction(a, v));
}

int xyRow(const XyAxis& a, float v) {
  return kXyBottom - static_cast<int>(static_cast<float>(kXyRows) * xyFraction(a, v));
}

float displayValue(const XyAxis& a, float v) {
  if (!a.log) return v;
  return v > 0 ? std::log10(v) : (v == 0 ? -INFINITY : NAN);
}

float xyXValue(const Program& p, int i) {
  const int x = p.scan.firstOperand;
  if (x < 1 || x > 3) return static_cast<float>(p.store.sampleTicks[i]) / kTicksPerSecondF;
  return p.store.trace[at(x)][i];
}

std::vector<LogAxisMark> logAxisMarks(float low, float high) {
  std::vector<LogAxisMark> marks;
  if (!std::isfinite(low) || !std::isfinite(high) || std::fabs(low) > kDecadeLimit ||
      std::fabs(high) > kDecadeLimit) {
    return marks;
  }
  for (int e = static_cast<int>(std::floor(low)); marks.size() < kMaxMarks; ++e) {
    for (int m : kMantissas) {
      const float position = static_cast<float>(e) + std::log10(static_cast<float>(m));
      if (position > high) return marks;
      if (position < low) continue;
      marks.push_back({position, e, m});
    }
  }
  return marks;
}

int drawLogAxis(Program& p, bool xAxis, int trace, const XyAxis& a, bool grid) {
  EraseSlotLabels(p, 1);
  setArrayColor(p, trace);
  const bool shortAxis = a.span < 1.5f;
  const std::vector<LogAxisMark> marks = logAxisMarks(a.low, a.high);
  bool decadeLabelled = false;
  for (const LogAxisMark& mark : marks) {
    const int pixel = xAxis ? xyColumn(a, mark.position) : xyRow(a, mark.position);
    drawAxisTick(p, pixel, kLogTickPx, 1, grid);
    if (mark.mantissa != 1 && !shortAxis) continue;
    const int x = xAxis ? pixel - 14 : 0;
    const int y = xAxis ? 320 : pixel + 5;
    if (xAxis && x < 78) continue;
    if (mark.mantissa == 1) {
      drawDecadeLabel(p, x, y, mark.decade);
      decadeLabelled = true;
    } else {
      const std::string digit(1, static_cast<char>('0' + mark.mantissa));
      if (xAxis) {
        DrawText(p, x + 9, y - 3, 1, digit);
      } else {
        DrawText(p, 9 + 9, y, 1, digit);
      }
    }
  }
  // The legend's power of ten: none when a decade is labelled, else the mantissas' decade.
  int exponent = 0;
  if (!decadeLabelled && !marks.empty()) {
    exponent = marks.front().decade;
  } else if (!decadeLabelled && std::isfinite(a.low) && std::fabs(a.low) <= kDecadeLimit) {
    exponent = static_cast<int>(std::floor(a.low));
  }
  drawUnitLabel(p, 1, trace, exponent, 0);
  PenToForeground(p);
  return exponent;
}

void drawXyPlot(Program& p) {
  EraseBox(p, kXyLeft, kXyTop, kXyRight, kXyBottom);
  drawPoints(p);
  const int yArray = clampedTrace(p.scan.currentTrace);
  const Legend yLegend = drawAxis(p, false, yArray);
  drawAxis(p, true, std::clamp<int>(p.scan.firstOperand, 0, 3));
  redrawYLegend(p, yArray, yLegend);
  p.analysis.plotsDrawn += 1;
}

void redrawXyAfterTool(Program& p) {
  if (p.hooks.redrawXyPlot) {
    p.hooks.redrawXyPlot(p);
  } else {
    drawXyPlot(p);
  }
}

void setUpXyAfterTool(Program& p) {
  if (p.hooks.setUpXyPlot) {
    p.hooks.setUpXyPlot(p);
  } else {
    redrawXyAfterTool(p);
  }
}

void drawXyFrame(Program& p) {
  ClearScreen(p);
  DrawBox(p, kXyLeft - 1, kXyTop - 1, kXyRight + 1, kXyBottom + 1);
  const int yq = p.store.quantity[at(clampedTrace(p.scan.currentTrace))];
  DrawText(p, 270, 14, 7, labelOf(yq));
  DrawText(p, 351, 14, 3, "vs.");
  const int x = p.scan.firstOperand;
  if (x >= 1 && x <= 3) {
    DrawText(p, 387, 14, 7, labelOf(p.store.quantity[at(x)]));
  } else {
    DrawText(p, 387, 14, 1, "t");
  }
}

}  // namespace px
