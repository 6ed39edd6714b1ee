// The time axis, the Y axes of the display slots and the tidy-number rules behind them.
//
// Positions the layout leaves open, chosen here:
//  - Y ticks sit outside the plot frame, in the slot's label area, so that clearing,
//    scrolling and redrawing the plot interior leave them alone: 4 pixels for a labelled
//    tick, 2 for the mark one division higher (slot 1: x 43..46 and 45..46; slot 2: x
//    673..676 and 673..674; on the X axis of the X-Y display: y 301..304 and 301..302).
//    The ticks are drawn before the labels, so a wide label's cell keeps its text clean.
//  - The unit label of slot 1 stands at (5, 30), of slot 2 at (632, 30); their origin texts
//    land at (5, 11) and (532, 11), both clear of the header box (198..530 x 0..35). On the
//    X-Y display the Y legend stands at (5, 328) and the X legend at (400, 338), above and
//    left of the origin texts at (1, 343) and (500, 343).
//  - A label too wide for its area is not drawn; its tick is. On the X axis of the X-Y
//    display a label that would start left of the label area (x 47) is not drawn either.
//  - With an origin offset the offset is the origin rounded to a whole number of divisions,
//    so the labels count divisions from the origin text; the exponent and the decimals are
//    then found again for the reduced values, and the unit label shows that exponent.
#include "display/axes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/program.h"
#include "core/scan_flags.h"
#include "core/trace_store.h"
#include "core/units.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr std::array<double, 20> kPowersOfTen{1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4,
                                              1e-3,  1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,
                                              1e4,   1e5,  1e6,  1e7,  1e8,  1e9};

constexpr int kMajorTickPx = 4;
constexpr int kMinorTickPx = 2;
// More labels than an axis can hold (it has at most about 15 divisions); a bound for the loop
// when the span is below the resolution of the origin.
constexpr int kMaxLabels = 16;
// The exponent of an axis with no non-zero label.
constexpr int kNoExponent = 100;

// The smallest decade among the non-zero values from the second on.
int smallestDecade(const std::vector<double>& values) {
  int e = kNoExponent;
  for (size_t j = 1; j < values.size(); ++j) {
    if (values[j] != 0) e = std::min(e, decade(values[j]));
  }
  return e;
}

// The pixel of value v on the axis from origin to origin + span.
int pixelOf(const AxisGeometry& g, double v, double origin, double span) {
  return ValueToPixel(g.pixelOrigin, g.pixelSpan, static_cast<float>((v - origin) / span), 0.0f,
                      1.0f);
}

void setTraceColor(Program& p, int trace) {
  int color = trace >= 1 && trace <= 3 ? p.screen.traceColor(trace) : p.screen.colorTable[2];
  p.platform.kit().SetPenColor(color);
}

}  // namespace

// --- numeric rules ------------------------------------------------------------------------

int decade(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  double l = std::log10(std::fabs(x));
  if (l < 0) l -= 1;
  return static_cast<int>(std::trunc(l + 0.001));
}

double powerOfTen(int e) {
  if (e >= -10 && e <= 9) return kPowersOfTen[static_cast<size_t>(e + 10)];
  return std::pow(10.0, e);
}

double niceDivision(double x) {
  double p = powerOfTen(decade(x));
  double range = std::fabs(x);
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (range / (p / factor) >= 6) return p / factor;
  }
  return p / 10;
}

// --- tick labels ----------------------------------------------------------------------------

LabelFormat labelFormat(double v, int decimals, int displayFormat) {
  LabelFormat f;
  int n = std::clamp(decimals, 0, 9);
  int digits = v == 0 ? 1 : std::max(decade(std::fabs(v)) + 1, 0);
  int w = digits + n + (v < 0 ? 1 : 0) + (n != 0 ? 1 : 0);
  // A whole number below 1 would get no digit at all; it shows as one.
  w = std::max(w, 1);
  f.width = w;
  f.integer = n == 0;
  if (f.integer) {
    // The 6-character template "(ix  )" with the width in place of x.
    std::string width = std::to_string(w);
    f.format = "(i" + width + std::string(width.size() < 3 ? 3 - width.size() : 0, ' ') + ")";
  } else {
    f.format = "(f" + std::to_string(w) + "." + std::to_string(n) + ")";
  }
  f.tooWide = w > (displayFormat == 3 ? 7 : 5);
  return f;
}

std::string tickLabelText(Program& p, const LabelFormat& f, double v) {
  // Values no label can hold (the field is 10 characters) are not converted at all.
  if (!std::isfinite(v) || std::fabs(v) >= 1e9 || f.width < 1 || f.width > 10) return {};
  std::string text;
  {
    ForegroundWork converting(p);
    if (f.integer) {
      // Nearest whole number, halves upwards.
      text = formatItems(f.format, {static_cast<int32_t>(std::floor(v + 0.5))});
    } else {
      text = formatItems(f.format, {static_cast<float>(v)});
    }
  }
  text.resize(10, ' ');
  if (text[0] == '*') return {};
  return text.substr(0, static_cast<size_t>(f.width));
}

int drawTickLabel(Program& p, const LabelFormat& f, double v, int position, int slot,
                  int previousX) {
  if (f.tooWide) return previousX;
  std::string text = tickLabelText(p, f, v);
  if (text.empty()) return previousX;
  int w = f.width;
  int x = 0;
  int y = 0;
  if (p.screen.displayFormat == 3) {
    x = position - 9 * w / 2;
    y = 317;
    // Near the left end a wide label would start left of the label area (x 47).
    if (x < previousX + 50 || x < 47) return previousX;
  } else {
    int offset = (5 - w) * 8;
    x = slot == 2 && p.screen.displayFormat == 1 ? 674 + std::min(offset, 6) : offset;
    y = position + 4;
  }
  DrawText(p, x, y, w, text);
  return x;
}

// --- the linear axis ----------------------------------------------------------------------------

AxisGeometry axisGeometry(int displayFormat, int slot) {
  AxisGeometry g;
  switch (displayFormat) {
    case 2:
      g.pixelOrigin = 299;
      g.pixelSpan = -280;
      g.unitX = 5;
      g.unitY = 328;
      g.originTextX = 1;
      g.originTextY = 343;
      break;
    case 3:
      g.horizontal = true;
      g.pixelOrigin = 48;
      g.pixelSpan = 623;
      g.crossFirst = 19;
      g.crossLast = 299;
      g.unitX = 400;
      g.unitY = 338;
      g.originTextX = 500;
      g.originTextY = 343;
      break;
    default: {
      int s = slot == 2 ? 2 : 1;
      g.unitX = s == 2 ? 632 : 5;
      g.unitY = 30;
      g.originTextX = g.unitX - 100 * s + 100;
      g.originTextY = 11;
      break;
    }
  }
  return g;
}

AxisPlan planAxis(float origin, float span, int displayFormat) {
  AxisPlan plan;
  if (!std::isfinite(origin) || !std::isfinite(span) || !(span > 0)) return plan;
  plan.usable = true;
  const double low = origin;
  const double high = static_cast<double>(origin) + span;
  const double div = niceDivision(span);
  plan.division = div;

  // The first label: the origin truncated to whole divisions, one division up when that is
  // less than a tenth of a division above the origin. A quotient a hair off a whole number
  // (a float origin such as 0.7) counts as the whole number, or the label would sit on the
  // bottom edge.
  double q = low / div;
  double whole = std::round(q);
  if (std::fabs(q - whole) < 1e-4) q = whole;
  double first = std::trunc(q) * div;
  if (first - low < div / 10) first += div;

  std::vector<double> values;
  for (int j = 0; j < kMaxLabels; ++j) {
    double v = first + 2.0 * j * div;
    if (v > high) break;
    values.push_back(std::fabs(v) < div / 2 ? 0.0 : v);
  }

  int e = smallestDecade(values);
  int decimals = e - decade(div);
  if (decimals > 2) {
    plan.offset = std::round(low / div) * div;
    for (double& v : values) {
      v -= plan.offset;
      if (std::fabs(v) < div / 2) v = 0;
    }
    e = smallestDecade(values);
    decimals = e - decade(div);
  }
  if (e == kNoExponent) return plan;  // the span is below the resolution of the values

  plan.exponent = e;
  plan.decimals = std::max(decimals, 0);
  const double scale = powerOfTen(e);
  for (size_t j = 0; j < values.size(); ++j) {
    AxisLabel label;
    label.value = first + 2.0 * static_cast<double>(j) * div;
    label.shown = values[j] / scale;
    label.format = labelFormat(label.shown, plan.decimals, displayFormat);
    plan.labels.push_back(label);
  }
  return plan;
}

void drawAxisTick(Program& p, int position, int lengthPx, int slot, bool grid) {
  GraphicsKit& kit = p.platform.kit();
  const int format = p.screen.displayFormat;
  const AxisGeometry g = axisGeometry(format, slot);
  const int length = std::clamp(lengthPx, 1, 40);
  if (g.horizontal) {
    kit.MoveTo(position, 301);
    kit.LineTo(position, 300 + length);
    if (grid) {
      for (int y = g.crossFirst; y <= g.crossLast; y += 4) kit.DrawDot(position, y);
    }
    return;
  }
  if (slot == 2 && format == 1) {
    kit.MoveTo(673, position);
    kit.LineTo(672 + length, position);
  } else {
    kit.MoveTo(47 - length, position);
    kit.LineTo(46, position);
  }
  if (grid) {
    for (int x = g.crossFirst; x <= g.crossLast; x += 4) kit.DrawDot(x, position);
  }
}

std::string timeDivisionText(Program& p, double divSeconds) {
  std::string text;
  {
    ForegroundWork converting(p);
    text = formatItems("(1p,g10.2,'sec/div')", {static_cast<float>(divSeconds)});
  }
  text.resize(18, ' ');
  return text.substr(0, 17);
}

void drawTimeAxis(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  EraseBox(p, 47, 216, 672, 219);
  PenToForeground(p);
  const float w = static_cast<float>(p.store.windowLength / kTicksPerSecond);
  std::string text(17, ' ');  // no window, no scale
  if (w > 0 && std::isfinite(w)) {
    const float div = static_cast<float>(niceDivision(w));
    const int step = static_cast<int>(623.0f * div / w);
    if (step >= 1) {
      for (int x = 48; x <= 671; x += step) {
        kit.MoveTo(x, 215);
        kit.LineTo(x, 219);
      }
    }
    text = timeDivisionText(p, div);
  }
  DrawText(p, 279, 239, 17, text);
}

void drawYAxis(Program& p, int slot, float origin, float span, int trace, bool grid) {
  EraseSlotLabels(p, slot);
  if (trace < 0 || trace > 3) return;  // an empty slot has no axis
  const int format = p.screen.displayFormat;
  const AxisGeometry g = axisGeometry(format, slot);
  const AxisPlan plan = planAxis(origin, span, format);
  setTraceColor(p, trace);
  const double low = origin;
  const double high = static_cast<double>(origin) + span;
  int previousX = kNoPreviousLabel;
  for (const AxisLabel& label : plan.labels) {
    int position = pixelOf(g, label.value, low, span);
    drawAxisTick(p, position, kMajorTickPx, slot, grid);
    double higher = label.value + plan.division;
    if (higher <= high) drawAxisTick(p, pixelOf(g, higher, low, span), kMinorTickPx, slot, false);
    previousX = drawTickLabel(p, label.format, label.shown, position, slot, previousX);
  }
  drawUnitLabel(p, slot, trace, plan.exponent, plan.offset);
  PenToForeground(p);
}

void drawUnitLabel(Program& p, int slot, int trace, int exponent, double origin) {
  std::string_view unit = "   ";
  if (trace == 0) {
    unit = unitOf(kEmpty);  // the time column's unit, "sec"
  } else if (trace >= 1 && trace <= 3) {
    int q = p.store.quantity[static_cast<size_t>(trace)];
    if (q >= 1 && q <= 10) unit = unitOf(q);
  }
  const AxisGeometry g = axisGeometry(p.screen.displayFormat, slot);
  if (exponent != 0) {
    DrawText(p, g.unitX, g.unitY, 3, "x10");
    std::string power;
    {
      ForegroundWork converting(p);
      power = formatItems("(i3)", {static_cast<int32_t>(exponent)});
    }
    power.resize(3, ' ');
    size_t from = exponent <= -10 ? 0 : 1;
    // The raised exponent's cell overlaps the top of "x10": only its glyphs are drawn.
    GraphicsKit& kit = p.platform.kit();
    const int textMode = kit.saveState().textMode;
    kit.SetTextMode(kTextOverlay);
    DrawText(p, g.unitX + 22, g.unitY - 7, static_cast<int>(3 - from), power.substr(from));
    kit.SetTextMode(textMode);
    DrawText(p, g.unitX + 50, g.unitY, 3, unit);
  } else {
    DrawText(p, g.unitX, g.unitY, 3, unit);
    if (unit[0] == 'V') DrawText(p, g.unitX + 9, g.unitY, 4, "olts");
  }
  if (origin != 0 && std::isfinite(origin)) {
    std::string text;
    {
      ForegroundWork converting(p);
      text = formatItems("(1p,'Origin =',e12.4)", {static_cast<float>(origin)});
    }
    text.resize(20, ' ');
    DrawText(p, g.originTextX, g.originTextY, 20, text);
  }
}

}  // namespace px
