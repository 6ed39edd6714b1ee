// One exchange over the serial line, as the tick handler makes it for a port reading: the
// 2-character command "x1" out and a 7-character reply ("-10.003") back, through a
// pseudo-terminal to la320sim, which paces every character at the 19200-baud wire rate
// (11 bits each, both ways). Reports the median exchange time beside the wire time of the
// same characters, and how far above the wire time it lies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "link/serial_transport.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/la320sim_process.h"

namespace {

constexpr double kCharSeconds = 11.0 / 19200.0;

void SerialExchange(benchmark::State& state) {
  const std::filesystem::path link = std::filesystem::temp_directory_path() /
                                     ("serial_exchange_bench_" + std::to_string(::getpid()));
  px::testing::La320simProcess sim(PX730_BIN_DIR, link, {"--pace", "--x1", "-10.003"});
  if (!sim.ready()) {
    state.SkipWithError("la320sim did not start (build it beside the benchmark)");
    return;
  }
  px::Platform platform("BENCH", "", px::makeRealClock(), px::makeHeadlessBackend(), nullptr);
  px::ReplyBuffer reply;
  px::SerialTransport transport(1, link.string(), 1000, platform, reply);
  std::string error;
  if (!transport.open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string sent, received;
  auto exchange = [&] {
    return transport.sendLine("x1$", sent) == px::LinkOutcome::kDone &&
           transport.readLine(received) == px::LinkOutcome::kDone;
  };
  if (!exchange()) {  // the first one also lets la320sim settle
    state.SkipWithError("no reply from la320sim");
    return;
  }

  std::vector<double> seconds;
  for (auto _ : state) {
    const double start = px::Platform::monotonicSeconds();
    if (!exchange()) {
      state.SkipWithError("the link was lost");
      return;
    }
    seconds.push_back(px::Platform::monotonicSeconds() - start);
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  const double wire = static_cast<double>(sent.size() + 1 + received.size() + 1) * kCharSeconds;
  state.counters["median_ms"] = median * 1e3;
  state.counters["wire_ms"] = wire * 1e3;
  state.counters["over_wire_pct"] = (median / wire - 1) * 100;
  state.counters["p90_ms"] = seconds[seconds.size() * 9 / 10] * 1e3;
  state.SetLabel("\"" + sent + "\" -> \"" + received + "\"");
}

BENCHMARK(SerialExchange)->Iterations(500)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
