// Fits over a region of the X-Y display: the straight line y = a x + b in one least-squares
// pass, and the exponential y = b exp[a (x - x0)] in two passes over log10 y: the first over
// the region the user marked, the second over the region narrowed to 2.5 e-folding lengths
// (from the left edge for a decay, back from the right edge for a growth), weighted with 1/x
// for a decay. All sums and solutions in single precision.
//
// The edges are taken in the X-Y window's display units; on a logarithmic X axis they are
// turned into X values for the sums, so that a, b and x0 are in the units of X itself.
#include "analysis/fits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/xy_plot.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr float kLn10 = 2.3025849f;
// The second pass of an exponential keeps this many e-folding lengths of the region.
constexpr float kEFoldings = 2.5f;

struct Sums {
  int n = 0;
  float sx = 0, sy = 0, sxx = 0, sxy = 0;
  float s1 = 0, s2 = 0;  // sum of 1/x and of y/x (the weighted pass)
  float xMin = 0, xMax = 0;
};

// The region's edges: in display units for the test of which points take part, and as X
// values for the arithmetic.
struct Region {
  float leftShown, rightShown;
  float left, right;
};

float toX(const XyAxis& xAxis, float shown) {
  return xAxis.log ? std::pow(10.0f, shown) : shown;
}

// One pass over the points: those whose X lies in (left, right], x measured from the
// region's left edge, y the Y value (its log10 for the exponential, which skips values that
// are zero or negative). Points whose X or Y is not a number do not take part.
Sums accumulate(std::span<const float> xs, std::span<const float> ys, const XyAxis& xAxis,
                bool exponential, bool weighted, const Region& r) {
  Sums s;
  for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const float xv = xs[i];
    if (xAxis.log && !(xv > 0)) continue;
    const float shown = displayValue(xAxis, xv);
    if (!(shown > r.leftShown && shown <= r.rightShown)) continue;
    const float x = xv - r.left;
    float y = ys[i];
    if (exponential) {
      if (!(y > 0)) continue;
      y = std::log10(y);
    }
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (weighted && !(x > 0)) continue;  // 1/x: only points right of the edge
    if (s.n == 0) {
      s.xMin = s.xMax = x;
    } else {
      s.xMin = std::min(s.xMin, x);
      s.xMax = std::max(s.xMax, x);
    }
    ++s.n;
    s.sx += x;
    s.sy += y;
    if (weighted) {
      s.s1 += 1.0f / x;
      s.s2 += y / x;
    } else {
      s.sxx += x * x;
      s.sxy += x * y;
    }
  }
  return s;
}

// The least-squares line y = a x + b of the sums; false when they give none (fewer than two
// points, or every x the same so that the denominator vanishes).
bool solve(const Sums& s, bool weighted, float& a, float& b) {
  if (s.n < 2 || s.xMin == s.xMax) return false;
  const float n = static_cast<float>(s.n);
  const float denominator = weighted ? n * n - s.sx * s.s1 : n * s.sxx - s.sx * s.sx;
  if (denominator == 0 || !std::isfinite(denominator)) return false;
  a = weighted ? (n * s.s2 - s.s1 * s.sy) / denominator : (n * s.sxy - s.sx * s.sy) / denominator;
  b = (s.sy - a * s.sx) / n;
  return true;
}

// The curve over the user's region, one point a column from the left edge's column to the
// right edge's.
void drawCurve(Program& p, const FitResult& r, bool exponential, float leftShown, float rightShown,
               int leftColumn, int rightColumn) {
  const int columns = rightColumn - leftColumn;
  if (columns < 1) return;
  const XyAxis& ya = p.analysis.y;
  GraphicsKit& kit = p.platform.kit();
  kit.BeginUpdate();
  PenToForeground(p);
  kit.SetDrawMode(kDrawReplace);
  for (int k = 0; k <= columns; ++k) {
    const float shown =
        leftShown + static_cast<float>(k) * (rightShown - leftShown) / static_cast<float>(columns);
    const float x = toX(p.analysis.x, shown);
    float y = exponential ? r.b * std::exp(r.a * (x - r.xOrigin)) : r.a * x + r.b;
    if (ya.log) {
      if (!(y > 0)) continue;
      y = std::log10(y);
    }
    float f = (y - ya.low) / ya.span;
    if (std::isnan(f)) continue;
    f = std::clamp(f, 0.0f, 1.0f);
    kit.DrawDot(kXyLeft + leftColumn + k, kXyBottom - static_cast<int>(kXyRows * f));
  }
  EndScreenUpdate(p);
}

void showResults(Program& p, const FitResult& r, bool exponential) {
  SaveMessageArea(p);
  ClearMenuBox(p);
  if (exponential) {
    // "y = b.exp[a.(x-x0)]" with the middle dot (FAh) and the degree sign (F8h).
    DrawText(p, 275, 120,
             "y = b\xFA"
             "exp[a\xFA"
             "(x-x\xF8)]");
  } else {
    DrawText(p, 315, 120, "y = ax + b");
  }
  std::string a, b, origin;
  {
    ForegroundWork converting(p);
    a = formatItems("(1p,'a = ',e14.4)", {r.a});
    b = formatItems("(1p,'b = ',e14.4)", {r.b});
    if (exponential) origin = formatItems("(1p,'x\xF8 = ',e14.4)", {r.xOrigin});
  }
  DrawText(p, 230, 140, 18, a);
  DrawText(p, 230, 155, 18, b);
  if (exponential) DrawText(p, 230, 170, 19, origin);
  DrawText(p, 302, 195, "<Esc> to Exit");
}

}  // namespace

FitResult fitRegion(const Program& p, bool exponential, float xLeft, float xRight) {
  const TraceStore& t = p.store;
  const SampleColumn<float>& column =
      t.trace[static_cast<size_t>(std::clamp<int>(p.scan.currentTrace, 1, 3))];
  const int first = std::max<int>(p.analysis.first, 1);
  const int last = std::min<int>(p.analysis.last, t.pointCount());
  std::vector<float> xs, ys;
  for (int i = first; i <= last; ++i) {
    xs.push_back(xyXValue(p, i));
    ys.push_back(column[i]);
  }
  return fitPoints(xs, ys, p.analysis.x, exponential, xLeft, xRight);
}

FitResult fitPoints(std::span<const float> xs, std::span<const float> ys, const XyAxis& xAxis,
                    bool exponential, float xLeft, float xRight) {
  FitResult result;
  Region r{xLeft, xRight, toX(xAxis, xLeft), toX(xAxis, xRight)};
  const float userLeft = r.left;
  float a = 0, b = 0;
  if (!solve(accumulate(xs, ys, xAxis, exponential, false, r), false, a, b)) return result;

  if (!exponential) {
    result.a = a;
    result.b = b - a * r.left;  // y = a x + b in the X units themselves
    result.xOrigin = r.left;
  } else {
    b = std::pow(10.0f, b);
    a *= kLn10;
    const bool decay = a < 0;
    if (a != 0 && std::isfinite(a)) {
      const float length = std::fabs(kEFoldings / a);
      if (decay && r.left + length < r.right) {
        r.right = r.left + length;
        r.rightShown = displayValue(xAxis, r.right);
      } else if (!decay && r.right - length > r.left) {
        r.left = r.right - length;
        r.leftShown = displayValue(xAxis, r.left);
      }
    }
    if (!solve(accumulate(xs, ys, xAxis, true, decay, r), decay, a, b)) return result;
    b = std::pow(10.0f, b);
    a *= kLn10;
    // b referred back to the user's left edge.
    result.a = a;
    result.b = b * std::exp(a * (userLeft - r.left));
    result.xOrigin = userLeft;
  }
  result.solved = std::isfinite(result.a) && std::isfinite(result.b);
  return result;
}

void fitDialogue(Program& p) {
  ClearMenuBox(p);
  bool exponential = p.analysis.exponential;
  if (TwoWayChoice(p, exponential, "Exponential", 11, "Linear", 6, 220, 120) !=
      Outcome::kAccepted) {
    return;
  }
  p.analysis.exponential = exponential;

  // The whole plot is left in view for the edges.
  DrawText(p, 257, 150, "Select Region to be Fit");
  TimedPause(p, 1.0f);
  EraseBox(p, 200, 100, 519, 200);
  RestoreMessageArea(p);

  int leftColumn = 311;
  float leftFraction = 0;
  if (PickPosition(p, leftColumn, leftFraction) != Outcome::kAccepted) return;
  int rightColumn = (leftColumn + 623) / 2;
  float rightFraction = 0;
  if (PickPosition(p, rightColumn, rightFraction) != Outcome::kAccepted) {
    DrawCursorLine(p, leftColumn);
    return;
  }
  DrawCursorLine(p, leftColumn);
  DrawCursorLine(p, rightColumn);

  const XyAxis& xa = p.analysis.x;
  const float left = xa.low + leftFraction * xa.span;
  const float right = xa.low + rightFraction * xa.span;
  const FitResult r = fitRegion(p, exponential, left, right);
  if (!r.solved) {
    ShowMessage(p, msg::kNoPointsInRange);
    return;
  }
  drawCurve(p, r, exponential, left, right, leftColumn, rightColumn);
  showResults(p, r, exponential);
  int key = 0;
  WaitForKeys(p, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key);
}

}  // namespace px
