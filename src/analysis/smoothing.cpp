// Smoothing: the dialogue that picks the array and the weights, and the core that runs the
// weighted moving average over the analysis range in place.
//
// The core reads only unsmoothed values: each result waits in a queue of four until the
// window has moved past its point, and the divisor of every point is the sum of the weights
// its window applied, so the ends of the range (and a range shorter than the window) are
// averaged over the points that exist.
#include "analysis/smoothing.h"

#include <algorithm>
#include <array>

#include "core/memory_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/live_plot.h"
#include "display/xy_plot.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

// The two rows of weights W(1)..W(9), centred on W(5).
constexpr std::array<float, 9> kThreePoint{0, 0, 0, 0.25f, 0.50f, 0.25f, 0, 0, 0};
constexpr std::array<float, 9> kNinePoint{0.04f, 0.08f, 0.12f, 0.16f, 0.20f,
                                          0.16f, 0.12f, 0.08f, 0.04f};

// The window reaches this many points to each side.
constexpr int kReach = 4;

}  // namespace

void smoothRange(int first, int last, const std::array<float, 9>& weights,
                 SampleColumn<float>& values) {
  first = std::max(first, 1);
  last = std::min(last, SampleColumn<float>::kSize);
  // Results not yet written back, by point index modulo the queue's length.
  std::array<float, kReach> queued{};
  for (int i = first; i <= last; ++i) {
    const int lo = std::max(first, i - kReach);
    const int hi = std::min(i + kReach, last);
    float sum = 0;
    float divisor = 0;
    for (int j = lo; j <= hi; ++j) {
      const float w = weights[static_cast<size_t>(j - i + kReach)];
      sum += w * values[j];
      divisor += w;
    }
    // A window whose weights are all zero (only possible with another table) keeps the point.
    const float smoothed = divisor != 0 ? sum / divisor : values[i];
    // The window of point i + 1 no longer reaches point i - 4: its result goes back now.
    float& slot = queued[static_cast<size_t>(i % kReach)];
    if (i - kReach >= first) values[i - kReach] = slot;
    slot = smoothed;
  }
  for (int i = std::max(first, last - kReach + 1); i <= last; ++i) {
    values[i] = queued[static_cast<size_t>(i % kReach)];
  }
}

bool smoothingDialogue(Program& p) {
  ClearMenuBox(p);
  const bool timeDisplay = p.screen.displayFormat == 1;
  int trace = p.scan.currentTrace;
  if (timeDisplay) {
    stopSampling(p);
    p.store.scanStopped = 1;
    DrawText(p, 418, 290, "Select Array to be Smoothed");
    if (SelectArray(p, trace, false) != Outcome::kAccepted) return true;
    // The question about the weights takes the box's lines the array prompt stood on.
    ClearMenuBox(p);
  }
  trace = std::clamp(trace, 1, 3);

  const int x0 = timeDisplay ? 370 : 220;
  const int y0 = timeDisplay ? 270 : 120;
  DrawText(p, x0, y0, "Select Smoothing Algorithm:");
  bool threePoint = !p.analysis.ninePoint;
  if (TwoWayChoice(p, threePoint, "3 pt.", 5, "9 pt.", 5, x0, y0 + 15) != Outcome::kAccepted) {
    return true;
  }
  p.analysis.ninePoint = !threePoint;

  DrawText(p, x0, y0 + 35, "Smoothing-- Please Wait");
  const std::array<float, 9> weights = threePoint ? kThreePoint : kNinePoint;
  // The range as last set, within the stored points; before any range was set it is empty
  // (first = last = 0) and nothing changes.
  const int first = std::max<int>(p.analysis.first, 1);
  const int last = std::min<int>(p.analysis.last, p.store.pointCount());
  if (p.analysis.last > 0 && first <= last) {
    smoothRange(first, last, weights, p.store.trace[static_cast<size_t>(trace)]);
    noteMemoryChanged(p);
  }

  if (timeDisplay) {
    RedrawRange(p);
  } else {
    redrawXyAfterTool(p);
  }
  return false;
}

}  // namespace px
