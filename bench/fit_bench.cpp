// The exponential fit over a full memory: 4000 points of a decay with some scatter, plotted
// against an X array over the whole region, so that both passes run over every point (the
// second, 1/x-weighted, over the region narrowed to 2.5 e-folding lengths). A growth is
// measured too (its second pass unweighted, from the moved left edge). Either should take
// well under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "analysis/fits.h"
#include "core/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

// A memory of 4000 points: X in trace 2 from 0.01 to 40, Y in trace 1 = b exp(a x) with a
// scatter of a few per cent; the X-Y display over all of them.
struct Rig {
  px::Platform platform{"BENCH", "", px::makeRealClock(), px::makeHeadlessBackend(), nullptr};
  std::unique_ptr<px::Program> program = std::make_unique<px::Program>(platform);

  explicit Rig(float rate) {
    px::Program& p = *program;
    px::TraceStore& t = p.store;
    t.quantity = {0, px::kOutput, px::kPortX1, px::kEmpty, px::kEmpty};
    t.nextIndex = px::TraceStore::kCapacity + 1;
    for (int i = 1; i <= px::TraceStore::kCapacity; ++i) {
      const float x = 0.01f * static_cast<float>(i);
      t.trace[2][i] = x;
      t.trace[1][i] =
          3.0f * std::exp(rate * x) * (1.0f + 0.03f * std::sin(1.3f * static_cast<float>(i)));
    }
    p.screen.displayFormat = 2;
    p.scan.firstOperand = 2;
    p.scan.currentTrace = 1;
    p.analysis.first = 1;
    p.analysis.last = px::TraceStore::kCapacity;
  }
};

void fit(benchmark::State& state, float rate) {
  Rig rig(rate);
  for (auto _ : state) {
    px::FitResult r = px::fitRegion(*rig.program, true, 0.0f, 40.0f);
    benchmark::DoNotOptimize(r);
    if (!r.solved) state.SkipWithError("no fit");
  }
}

void BM_ExponentialFitDecay4000(benchmark::State& state) {
  fit(state, -0.05f);
}
void BM_ExponentialFitGrowth4000(benchmark::State& state) {
  fit(state, 0.08f);
}
BENCHMARK(BM_ExponentialFitDecay4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExponentialFitGrowth4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
