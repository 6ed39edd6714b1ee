// PX730 on real GPIB adapters, as a user with PX7CFG's records meets them: selectors 2, 3 and
// 5 with PX730_GPIB=plus:... against la320sim --plus (on a pseudo-terminal or a TCP port) and
// with PX730_GPIB=linux-gpib against the stand-in library in front of la320sim. Scripted runs
// on the real clock: the greeting and a scan of three quantities at the fastest rate with
// every tick sampled (the adapter seeing exactly the framed commands at the configured
// address, and no "++" line after the set-up but reads), a magnitude and phase scan, and a
// lost link with its rescue file when the adapter vanishes. A missing library, a missing
// device and a controller that never answers end the run before the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/background_program.h"
#include "support/event_log.h"
#include "support/fast_scan.h"
#include "support/la320sim_process.h"
#include "support/lid_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::LogEvent;
using testing::TempFolder;

const std::string kColours = "    0   15   10   11   14\r\n";

enum class Adapter { kPlusTerminal, kPlusTcp, kLinuxGpib };

struct Case {
  const char* name;
  std::string config;  // records 1 and 2 as PX7CFG writes them: the lock-in at address 7
  Adapter adapter;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kNi = "    2    0   71   39C\r\n49152  696  737    1\r\n";
const std::string kCec9914 = "    3   21   71   39C\r\n49152  696    0    0\r\n";
const std::string kCec7210 = "    5   21   71   39C\r\n49152  696    0    0\r\n";

const Case kCases[] = {
    {"Selector2PlusOnATerminal", kNi, Adapter::kPlusTerminal},
    {"Selector3PlusOnTcp", kCec9914, Adapter::kPlusTcp},
    {"Selector5PlusOnATerminal", kCec7210, Adapter::kPlusTerminal},
    {"Selector2LinuxGpib", kNi, Adapter::kLinuxGpib},
    {"Selector3LinuxGpib", kCec9914, Adapter::kLinuxGpib},
    {"Selector5LinuxGpib", kCec7210, Adapter::kLinuxGpib},
};

// The simulated LA320 behind the case's adapter, and the settings that reach it.
struct Bench {
  Bench(const TempFolder& folder, Adapter adapter, std::vector<std::string> signal)
      : adapter(adapter), folder(folder) {
    signal.insert(signal.end(), {"--log", (folder / "sim.log").string()});
    std::vector<std::string> plus = {"--plus", "--address", "7"};
    plus.insert(plus.end(), signal.begin(), signal.end());
    switch (adapter) {
      case Adapter::kPlusTerminal:
        sim = std::make_unique<La320simProcess>(PX730_BIN_DIR, folder / "controller", plus);
        env = {"PX730_GPIB=plus:" + sim->setting()};
        break;
      case Adapter::kPlusTcp:
        sim = std::make_unique<La320simProcess>(PX730_BIN_DIR, La320simProcess::Listen{},
                                                folder.path(), plus);
        env = {"PX730_GPIB=plus:" + sim->setting()};
        break;
      case Adapter::kLinuxGpib:
        sim = std::make_unique<La320simProcess>(PX730_BIN_DIR, folder / "lockin", signal);
        env = {"PX730_GPIB=linux-gpib", std::string("PX730_GPIB_LIBRARY=") + PX730_STAND_IN_GPIB,
               "STAND_IN_GPIB_LINE=" + sim->setting(), "STAND_IN_GPIB_ADDRESS=7",
               "STAND_IN_GPIB_LOG=" + (folder / "gpib.log").string()};
        break;
    }
  }
  bool ready() const { return sim->ready(); }
  std::string shellEnv() const {
    std::string out;
    for (const auto& e : env) out += testing::shellQuote(e) + " ";
    return out;
  }
  testing::RunResult run(const std::string& script, int timeoutSeconds = 90) const {
    folder.write("run.script", script);
    return testing::runProgram("px730",
                               {"--script", "run.script", "--clock", "real", "--log", "run.log"},
                               folder.path(), "env " + shellEnv(), timeoutSeconds);
  }

  Adapter adapter;
  const TempFolder& folder;
  std::unique_ptr<La320simProcess> sim;
  std::vector<std::string> env;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The commands px730 sent, in order (the empty ones too).
std::vector<std::string> sentCommands(const std::vector<LogEvent>& log) {
  std::vector<std::string> sent;
  for (const auto& e : log) {
    if (e.text.starts_with("send \"")) sent.push_back(e.text.substr(6, e.text.size() - 7));
  }
  return sent;
}

// What the adapter saw: the controller's set-up at the configured address and then only
// reads, or the device opened at that address; and exactly the framed commands.
void expectTheAdapterSawTheFramedCommands(const Bench& bench, const std::vector<LogEvent>& log) {
  const std::vector<std::string> sent = sentCommands(log);
  ASSERT_GE(sent.size(), 4u);
  std::vector<std::string> got;
  if (bench.adapter == Adapter::kLinuxGpib) {
    const std::vector<std::string> calls = lines(bench.folder.read("gpib.log"));
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls[0].starts_with("ibdev board=0 pad=7 sad=0 ")) << calls[0];
    for (const std::string& c : calls) {
      if (!c.starts_with("ibwrt \"")) continue;
      ASSERT_TRUE(c.ends_with("\\r\" eoi")) << c;
      got.push_back(c.substr(7, c.size() - 7 - 7));
    }
  } else {
    std::vector<std::string> controller;
    for (const auto& e : testing::readLogEvents(bench.folder / "sim.log")) {
      if (e.text.starts_with("controller ")) controller.push_back(e.text.substr(11));
      if (e.text.starts_with("received \"")) got.push_back(e.text.substr(10, e.text.size() - 11));
    }
    const std::vector<std::string> setUp = {
        "\"++ver\"",   "\"++mode 1\"", "\"++addr 7\"",       "\"++auto 0\"",
        "\"++eos 1\"", "\"++eoi 1\"",  "\"++eot_enable 0\"", "\"++read_tmo_ms 500\""};
    ASSERT_GE(controller.size(), setUp.size());
    EXPECT_EQ(std::vector<std::string>(controller.begin(), controller.begin() + 8), setUp);
    for (size_t i = setUp.size(); i < controller.size(); ++i) {
      ASSERT_EQ(controller[i], "\"++read eoi\"") << "line " << i + 1 << " to the controller";
    }
  }
  EXPECT_EQ(got, sent);
}

class Px730GpibAdapter : public ::testing::TestWithParam<Case> {};

TEST_P(Px730GpibAdapter, GreetsAndScansThreeQuantitiesAtTheFastestRateWithEveryTickSampled) {
  TempFolder folder("px730_adapter_fast");
  folder.write("PX730.CFG", GetParam().config + kColours);
  const Bench bench(
      folder, GetParam().adapter,
      {"--pace", "--x1", "2.5", "--frequency", "1234.5", "--amplitude", "1e-3", "--phase", "60"});
  ASSERT_TRUE(bench.ready()) << "la320sim must be built beside px730";
  const testing::RunResult r = bench.run(testing::fastScanScript(10));
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  const std::vector<LogEvent> log = testing::readLogEvents(folder / "run.log");
  const std::vector<std::string> sent = sentCommands(log);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
            (std::vector<std::string>{"", "", "w0;j13", "b"}));
  testing::expectEveryTickSampled(log, 9.0, {"0.0005", "1234.5", "2.5"});
  expectTheAdapterSawTheFramedCommands(bench, log);
}

TEST_P(Px730GpibAdapter, AMagnitudeAndPhaseScanMatchesTheSignal) {
  TempFolder folder("px730_adapter_pair");
  folder.write("PX730.CFG", GetParam().config + kColours);
  const Bench bench(folder, GetParam().adapter, {"--amplitude", "2e-3", "--phase", "40"});
  ASSERT_TRUE(bench.ready());
  // Select Y: magnitude into trace 1, phase into trace 2; Run, <CR> for the box that says the
  // interval was raised for the settling time (to 100 ticks: two samples in 12 s).
  const testing::RunResult r = bench.run(
      "wait 3.5\nkey F3\nkey Right x2\nkey Up\nkey Left x2\nkey Up\nkey Right\n"
      "key Up\nkey Enter\nwait 0.5\nkey F1\nwait 1.5\nkey Enter\nwait 12\nkey F1\n"
      "wait 1\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto samples = testing::loggedSamples(testing::readLogEvents(folder / "run.log"));
  ASSERT_GE(samples.size(), 2u) << folder.read("run.log");
  for (const auto& s : samples) {
    SCOPED_TRACE(::testing::Message() << "sample " << s.index << ": " << s.v1 << " " << s.v2);
    EXPECT_NEAR(std::atof(s.v1.c_str()), 2e-3, 0.01 * 2e-3);
    EXPECT_NEAR(std::atof(s.v2.c_str()), 40.0, 1.0);
    EXPECT_EQ(s.v3, "-");
  }
  // The pair's readings went over the adapter: "k19" between them, "k20" after.
  const std::vector<std::string> sent = sentCommands(testing::readLogEvents(folder / "run.log"));
  EXPECT_NE(std::find(sent.begin(), sent.end(), "k19"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "k20"), sent.end());
}

TEST_P(Px730GpibAdapter, AnAdapterThatVanishesMidScanIsALostLinkWithARescueFile) {
  TempFolder folder("px730_adapter_lost");
  folder.write("PX730.CFG", GetParam().config + kColours);
  Bench bench(folder, GetParam().adapter, {});
  ASSERT_TRUE(bench.ready());
  folder.write("run.script", "wait 3.5\nkey F1\nwait 3600\n");
  testing::BackgroundProgram px730(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      bench.env);
  ASSERT_TRUE(px730.started());
  const auto samples = [&] {
    return testing::loggedSamples(testing::readLogEvents(folder / "run.log"));
  };
  ASSERT_TRUE(px730.waitUntil([&] { return samples().size() >= 10; }, 30)) << px730.output();
  bench.sim->stop(SIGKILL);
  EXPECT_EQ(px730.waitForExit(30), 1);
  const std::string out = px730.output();
  EXPECT_NE(out.find("Communication with the LA320 has been lost!\n\n"
                     " Please check the connection and try again\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("PX730: the unsaved samples were written to C:RESCUE01.LID"),
            std::string::npos)
      << out;
  const testing::LidRead rescued = testing::readLid(folder.read("RESCUE01.lid"));
  ASSERT_TRUE(rescued.ok);
  const auto logged = samples();
  ASSERT_GE(rescued.ticks.size(), logged.size());
  for (size_t i = 0; i < logged.size(); ++i) {
    ASSERT_EQ(rescued.ticks[i], logged[i].ticks) << "sample " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Px730GpibAdapter, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Px730GpibAdapterMissing, WhatIsNotThereEndsTheRunBeforeTheWindowWithWhatAndWhy) {
  TempFolder folder("px730_adapter_missing");
  // A plain la320sim answers no "++" line: a controller that never answers.
  La320simProcess plain(PX730_BIN_DIR, folder / "plain");
  ASSERT_TRUE(plain.ready());
  struct Missing {
    std::string env, said;
  };
  const Missing cases[] = {
      {"PX730_GPIB=linux-gpib PX730_GPIB_LIBRARY=/nonexistent/libgpib.so.0",
       "GPIB through linux-gpib: cannot load /nonexistent/libgpib.so.0: cannot open shared "
       "object file: No such file or directory"},
      {"PX730_GPIB=plus:/dev/nonexistent-ttyUSB9",
       "GPIB through the \"++\" controller on /dev/nonexistent-ttyUSB9: cannot open "
       "/dev/nonexistent-ttyUSB9: No such file or directory"},
      {"PX730_GPIB=plus:" + plain.setting(),
       "GPIB through the \"++\" controller on " + plain.setting() +
           ": the controller does not answer ++ver within 2 s"},
      {"PX730_GPIB=gpib0",
       "PX730_GPIB=gpib0: not emulated, linux-gpib[:BOARD], plus:DEVICE or "
       "plus:tcp:HOST:PORT"},
  };
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.env);
    folder.write("PX730.CFG", kNi + kColours);
    folder.write("run.script", "wait 5\n");
    const testing::RunResult r = testing::runProgram(
        "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
        "env " + c.env + " ", 30);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Stop - Program terminated."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Graphics Adaptor"), std::string::npos) << "the window was to open";
  }
}

}  // namespace
}  // namespace px
