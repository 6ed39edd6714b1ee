// Store/Recall's file work on a full memory of three traces (4000 x 3 samples, a file of
// 64184 bytes): the save (encoded, written beside the target, flushed to disk, renamed over
// it) and the recall of the entire file (read, checked whole, taken into memory, and the
// status area, plot and axes drawn for it). Both should take well under 20 ms. The recall is
// measured twice: with the memory-full flag off, and with it on, when the status area's
// memory indicator sounds its beep of a tenth of a second (a wait, not work). The files go
// to PX730_BENCH_DIR when it is set, else to the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "files/data_files.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/start_screen.h"
#include "ui/screen_helpers.h"

namespace {

namespace fs = std::filesystem;

// A folder of the benchmark's own, removed at the end.
struct BenchFolder {
  fs::path path;
  BenchFolder() {
    const char* base = std::getenv("PX730_BENCH_DIR");
    std::string pattern =
        ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) /
        "store_recall_bench_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// A headless PC with the graphics started as PX730 starts them on the default adaptor, and a
// memory full of three traces (the output, the frequency, X1), the plot showing two.
struct Rig {
  px::Platform platform{"BENCH", "", px::makeRealClock(), px::makeHeadlessBackend(), nullptr};
  std::unique_ptr<px::Program> program = std::make_unique<px::Program>(platform);

  Rig() {
    px::Program& p = *program;
    px::testing::startScreen(p, 560);

    px::TraceStore& t = p.store;
    t.recordedCount = 3;
    t.quantity = {0, px::kOutput, px::kFrequency, px::kPortX1, px::kEmpty};
    t.quantityTrace = {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0};
    t.shown = {0, 1, 0, 1, 0};
    t.slotTrace = {0, 1, 3};
    t.shownCount = 2;
    t.yOrigin = {0, -5e-6f, 0.0f, -10.4f, -0.02f};
    t.ySpan = {0, 1e-5f, 1e4f, 20.8f, 0.04f};
    t.ticksPerSample = 1;
    t.rateIndex = 1;
    t.windowIndex = 10;
    t.windowStart = 0;
    t.windowLength = t.windowEnd = 70911;
    for (int i = 1; i <= px::TraceStore::kCapacity; ++i) {
      t.sampleTicks[i] = i + 1;
      t.trace[1][i] = 4e-6f * std::sin(0.16f * static_cast<float>(i + 1));
      t.trace[2][i] = 1250.0f;
      t.trace[3][i] = 5.0f + 0.001f * static_cast<float>(i % 500);
    }
    t.nextIndex = px::TraceStore::kCapacity + 1;
    t.memoryFull = 0;
    t.freshClock = 0;
    t.elapsedTicks = t.sampleTicks[px::TraceStore::kCapacity];
    t.firstShown = 1;
    t.lastShown = t.plottedUpTo = px::TraceStore::kCapacity;
  }
};

px::FileName benchName(const BenchFolder& folder) {
  ::setenv("PX730_DRIVE_C", folder.path.c_str(), 1);
  return px::buildFileName("FULL", px::FileKind::kData, 'C');
}

void report(benchmark::State& state, std::vector<double>& seconds) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["p90_ms"] = seconds[seconds.size() * 9 / 10] * 1e3;
  state.counters["max_ms"] = seconds.back() * 1e3;
}

void SaveFullMemory(benchmark::State& state) {
  BenchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no folder for the files");
    return;
  }
  Rig rig;
  const px::FileName name = benchName(folder);
  std::vector<double> seconds;
  for (auto _ : state) {
    const double start = px::Platform::monotonicSeconds();
    if (px::saveDataFile(*rig.program, name) != px::SaveOutcome::kSaved) {
      state.SkipWithError("the save failed");
      return;
    }
    seconds.push_back(px::Platform::monotonicSeconds() - start);
  }
  state.SetLabel(std::to_string(fs::file_size(folder.path / "FULL.lid")) + " bytes");
  report(state, seconds);
}

void RecallFullFile(benchmark::State& state) {
  BenchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no folder for the files");
    return;
  }
  Rig rig;
  rig.program->store.memoryFull = static_cast<int16_t>(state.range(0));
  const px::FileName name = benchName(folder);
  if (px::saveDataFile(*rig.program, name) != px::SaveOutcome::kSaved) {
    state.SkipWithError("the file could not be made");
    return;
  }
  auto contents = std::make_unique<px::LidContents>();
  std::vector<double> seconds;
  for (auto _ : state) {
    const double start = px::Platform::monotonicSeconds();
    if (px::readDataFile(*rig.program, name, *contents) != px::ReadOutcome::kRead) {
      state.SkipWithError("the recall failed");
      return;
    }
    px::takeWholeFile(*rig.program, *contents);
    seconds.push_back(px::Platform::monotonicSeconds() - start);
  }
  report(state, seconds);
}

BENCHMARK(SaveFullMemory)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RecallFullFile)
    ->ArgName("memoryFull")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
