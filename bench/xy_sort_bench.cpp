// X-Y format's sort over a full memory (a region of 4000 points): the sort by the X array
// that the set-up runs (the Y array and the time stamps moved along, the progress bar drawn)
// and the sort on the time stamps that puts everything back when the plot is left. Each should
// take well under 50 ms. The X array is measured in two shapes: scattered values (every
// bucket holds a few points in no order) and a slow sweep back and forth (long runs that the
// distribution has to interleave).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/start_screen.h"
#include "ui/screen_helpers.h"
#include "xy/xy_format.h"
#include "xy/xy_sort.h"

namespace {

constexpr int kPoints = px::TraceStore::kCapacity;

// A headless PC with the graphics started as PX730 starts them on the default adaptor, and a
// memory full of three traces in time order.
struct Rig {
  px::Platform platform{"BENCH", "", px::makeRealClock(), px::makeHeadlessBackend(), nullptr};
  std::unique_ptr<px::Program> program = std::make_unique<px::Program>(platform);
  std::unique_ptr<px::TraceStore> timeOrder;

  explicit Rig(bool scattered) {
    px::Program& p = *program;
    px::testing::startScreen(p, 560);

    px::TraceStore& t = p.store;
    t.quantity = {0, px::kOutput, px::kPortX1, px::kPortX1 + 1, px::kEmpty};
    uint32_t r = 2024;
    for (int i = 1; i <= kPoints; ++i) {
      r = r * 1664525u + 1013904223u;
      const float x = static_cast<float>(i);
      t.sampleTicks[i] = i + 1;
      t.trace[1][i] = 4e-6f * std::sin(0.16f * x);
      t.trace[2][i] = scattered ? static_cast<float>(r >> 8) / 16777216.0f * 10.0f
                                : 5.0f + 4.0f * std::cos(0.003f * x);
      t.trace[3][i] = 0.001f * x;
    }
    t.nextIndex = kPoints + 1;
    t.freshClock = 0;
    p.analysis.first = 1;
    p.analysis.last = kPoints;
    timeOrder = std::make_unique<px::TraceStore>(t);
  }

  // The sort of the X-Y set-up: X1 the key, the output and the time stamps moved along.
  void sortByX() {
    px::Program& p = *program;
    float low = 0, high = 0;
    px::TraceRange(p, 2, 1, kPoints, low, high);
    px::sortRegion(p, 1, kPoints, 2, low, high, {1, 0}, true);
    p.scan.firstOperand = 2;
    p.scan.currentTrace = 1;
    p.analysis.sortedByX = true;
  }
};

void report(benchmark::State& state, std::vector<double>& seconds) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["p90_ms"] = seconds[seconds.size() * 9 / 10] * 1e3;
  state.counters["max_ms"] = seconds.back() * 1e3;
}

void SortByXArray(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  std::vector<double> seconds;
  for (auto _ : state) {
    state.PauseTiming();
    rig.program->store = *rig.timeOrder;
    state.ResumeTiming();
    const double start = px::Platform::monotonicSeconds();
    rig.sortByX();
    seconds.push_back(px::Platform::monotonicSeconds() - start);
  }
  if (!std::is_sorted(&rig.program->store.trace[2][1], &rig.program->store.trace[2][kPoints] + 1))
    state.SkipWithError("not sorted");
  report(state, seconds);
}

void RestoreTimeOrder(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  rig.sortByX();
  const px::TraceStore sorted = rig.program->store;
  std::vector<double> seconds;
  for (auto _ : state) {
    state.PauseTiming();
    rig.program->store = sorted;
    rig.program->analysis.sortedByX = true;
    rig.program->scan.firstOperand = 2;
    state.ResumeTiming();
    const double start = px::Platform::monotonicSeconds();
    px::restoreTimeOrder(*rig.program, true);
    seconds.push_back(px::Platform::monotonicSeconds() - start);
  }
  const px::TraceStore& t = rig.program->store;
  if (!std::equal(&t.sampleTicks[1], &t.sampleTicks[kPoints] + 1, &rig.timeOrder->sampleTicks[1]))
    state.SkipWithError("not back in time order");
  report(state, seconds);
}

BENCHMARK(SortByXArray)
    ->ArgName("scattered")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RestoreTimeOrder)
    ->ArgName("scattered")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
