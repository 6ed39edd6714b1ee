// What the journal costs while a scan runs at its fastest rate (a sample of three traces on
// every tick, 18.2 a second): the processor time of one sample's record, and of the flush to
// the disk that follows at most once a second. Their sum over a second of scanning, as a
// share of one core, is the journal_core_pct counter.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "core/memory_state.h"
#include "core/program.h"
#include "core/units.h"
#include "files/journal.h"
#include "formats/journal_format.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A program whose data drive is a fresh folder, recording three traces.
struct Rig {
  Rig() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "journal_bench_XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    ::setenv("PX730_DRIVE_C", folder.c_str(), 1);
    platform = std::make_unique<px::Platform>(
        "BENCH", "", px::makeVirtualClock(px::CivilTime{2026, 12, 30, 9, 0, 0, 0}),
        px::makeHeadlessBackend(), nullptr);
    p = std::make_unique<px::Program>(*platform);
    p->link.dataDrive = 'C';
    p->store.quantity = {0, px::kOutput, px::kFrequency, px::kPortX1, px::kEmpty};
    p->store.freshClock = 0;
    px::attachJournal(*p, journal);
  }
  ~Rig() {
    p->hooks = {};
    journal.memoryClean(*p);
    std::filesystem::remove_all(folder);
  }
  // Stores sample i (wrapping within the memory) as the tick handler does.
  void sample(int i) {
    px::TraceStore& t = p->store;
    const int at = (i % px::TraceStore::kCapacity) + 1;
    t.sampleTicks[at] = i;
    for (size_t k = 1; k <= 3; ++k) t.trace[k][at] = 1e-3f * static_cast<float>(i + k);
    t.nextIndex = static_cast<int16_t>(at + 1);
    px::noteSampleStored(*p, at);
  }

  std::filesystem::path folder;
  std::unique_ptr<px::Platform> platform;
  std::unique_ptr<px::Program> p;
  px::Journal journal;
};

void JournalAtTheFastestRate(benchmark::State& state) {
  Rig rig;
  rig.sample(0);  // the journal starts with the memory's image
  const int perSecond = static_cast<int>(px::kTicksPerSecond + 0.5);
  double sampleCpu = 0, flushCpu = 0;
  int n = 1, seconds = 0;
  for (auto _ : state) {
    const double a = cpuSeconds();
    for (int i = 0; i < perSecond; ++i) rig.sample(n++);
    const double b = cpuSeconds();
    rig.journal.file();  // the flush of that second
    const_cast<px::AppendFile&>(rig.journal.file()).syncData();
    const double c = cpuSeconds();
    sampleCpu += b - a;
    flushCpu += c - b;
    ++seconds;
  }
  state.counters["sample_us"] = sampleCpu / (seconds * perSecond) * 1e6;
  state.counters["flush_us"] = flushCpu / seconds * 1e6;
  state.counters["journal_core_pct"] = (sampleCpu + flushCpu) / seconds * 100;
}

BENCHMARK(JournalAtTheFastestRate)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
