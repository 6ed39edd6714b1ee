// PX730 on a network serial port ("tcp:HOST:PORT" for COM1) with la320sim --listen at the
// other end, in scripted runs on the real clock: a scan at the fastest rate with every tick
// sampled, a server that dies mid-scan (the lost link and its rescue file), and the servers
// that cannot be reached, refused before the window opens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
using testing::RunResult;
using testing::TempFolder;

// COM1, drive C.
const std::string kCom1Config =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

const char* const kLinkLost =
    "Communication with the LA320 has been lost!\n\n Please check the connection and try again\n";

// The adaptor report that InitGraphics prints as the window is about to open.
const char* const kAdaptorReport = " IBM Enhanced Graphics Adaptor";

TEST(Px730OnANetworkSerialPort, AtTheFastestRateEveryTickHasItsSample) {
  TempFolder folder("px730_tcp_fast");
  La320simProcess sim(PX730_BIN_DIR, La320simProcess::Listen{}, folder.path(),
                      {"--pace", "--x1", "-3.25", "--frequency", "987.5", "--amplitude", "2e-3",
                       "--phase", "60", "--log", (folder / "sim.log").string()});
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", testing::fastScanScript(21));
  const RunResult r = testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + sim.setting() + " ", 90);
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  const std::vector<testing::LogEvent> log = testing::readLogEvents(folder / "run.log");
  testing::expectEveryTickSampled(log, 20.0, {"0.001", "987.5", "-3.25"});

  // The server received every line the program sent, in order.
  std::vector<std::string> sent, received;
  for (const auto& e : log) {
    if (const std::string c = testing::sentCommand(e); !c.empty() || e.text == "send \"\"")
      sent.push_back(c);
  }
  for (const auto& e : testing::readLogEvents(folder / "sim.log")) {
    if (e.text.starts_with("received \""))
      received.push_back(e.text.substr(10, e.text.size() - 11));
  }
  EXPECT_EQ(received, sent);
}

TEST(Px730OnANetworkSerialPort, AServerThatDiesMidScanIsALostLinkWithARescueFile) {
  TempFolder folder("px730_tcp_lost");
  auto sim =
      std::make_unique<La320simProcess>(PX730_BIN_DIR, La320simProcess::Listen{}, folder.path());
  ASSERT_TRUE(sim->ready());
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", "wait 3.5\nkey F1\nwait 3600\n");
  testing::BackgroundProgram px730(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      {"PX730_COM1=" + sim->setting(), "PX730_REPLY_TIMEOUT_MS=5000"});
  ASSERT_TRUE(px730.started());
  const auto samples = [&] {
    return testing::loggedSamples(testing::readLogEvents(folder / "run.log"));
  };
  ASSERT_TRUE(px730.waitUntil([&] { return samples().size() >= 10; }, 30)) << px730.output();
  const auto killedAt = std::chrono::steady_clock::now();
  sim->stop(SIGKILL);
  EXPECT_EQ(px730.waitForExit(30), 1);
  // The connection closed: the loss is seen at once, not after the 5 s bound, and the five
  // beeps take about a second and a half.
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - killedAt).count();
  EXPECT_LT(took, 4.0);
  const std::string out = px730.output();
  EXPECT_NE(out.find(kLinkLost), std::string::npos) << out;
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

// A loopback port nobody listens on: bound for a moment, then let go.
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(Px730OnANetworkSerialPort, AServerThatCannotBeReachedIsRefusedWithItsReasonBeforeTheWindow) {
  const std::string port = std::to_string(closedPort());
  struct Case {
    std::string setting, said;
  };
  const Case cases[] = {
      {"tcp:nohost.invalid:1", "RS-232 on COM1: cannot find the host nohost.invalid: "},
      {"tcp:127.0.0.1:" + port,
       "RS-232 on COM1: cannot connect to 127.0.0.1 port " + port + ": Connection refused\n"},
      {"tcp:127.0.0.1:65536",
       "RS-232 on COM1: tcp:127.0.0.1:65536: the port \"65536\" is not a "
       "number from 1 to 65535\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TempFolder folder("px730_tcp_refused");
    folder.write("PX730.CFG", kCom1Config);
    folder.write("run.script", "wait 5\n");
    const RunResult r = testing::runProgram(
        "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
        "PX730_COM1=" + testing::shellQuote(c.setting) + " ", 30);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Stop - Program terminated."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(kAdaptorReport), std::string::npos) << "the window was to open";
    EXPECT_EQ(folder.read("run.log").find("send "), std::string::npos);
  }
}

}  // namespace
}  // namespace px
