// The RS-232 transport on a network serial port ("tcp:HOST:PORT"), against an instrument
// served behind a TCP port from a thread of the test (the framing and the reply buffer are
// tested over every transport alike): a long reply cut at the buffer as on a serial device,
// the same time bound without spinning, a connection closed while we wait lost at once,
// ticks going on while a reply comes, and the servers that cannot be reached, each refused
// with the port and the reason.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "core/program.h"
#include "link/serial_transport.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/tcp_instrument.h"
#include "support/thread_cpu.h"
#include "support/transport_exchange.h"

namespace px {
namespace {

using testing::threadCpuSeconds;

using Outcome = LinkOutcome;
using testing::CannedAnswers;
using testing::TcpInstrument;

class NetworkSerial : public ::testing::Test {
 protected:
  NetworkSerial() : platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {}

  // Answers each line with answer(line), after the delay, characters perChar apart.
  void start(std::function<std::string(const std::string&)> answer, int timeoutMs = 500,
             double delaySeconds = 0, double perCharSeconds = 0) {
    instrument = std::make_unique<TcpInstrument>(
        std::make_unique<CannedAnswers>(std::move(answer), delaySeconds, perCharSeconds));
    ASSERT_TRUE(instrument->ok());
    transport =
        std::make_unique<SerialTransport>(1, instrument->setting(), timeoutMs, platform, reply);
    std::string error;
    ASSERT_TRUE(transport->open(error)) << error;
  }
  Outcome exchange(std::string_view command, std::string* received = nullptr) {
    return testing::exchangeOver(*transport, command, received);
  }
  std::string replyText(size_t from, size_t count) const {
    return std::string(reply.text.data() + from, count);
  }

  Platform platform;
  ReplyBuffer reply;
  std::unique_ptr<TcpInstrument> instrument;
  std::unique_ptr<SerialTransport> transport;
};

TEST_F(NetworkSerial, ALongReplyIsCutAtTheBufferAndItsRestIsNotTheNextReply) {
  const std::string longReply(300, '7');
  start([&](const std::string& line) {
    if (line == "x1") return longReply + "\r";
    if (line == "g") return std::string("9\r");
    return std::string();
  });
  reply.text.fill('#');
  std::string received;
  ASSERT_EQ(exchange("x1$", &received), Outcome::kDone);
  EXPECT_EQ(received, std::string(ReplyBuffer::kSize, '7'));
  ASSERT_EQ(exchange("g$", &received), Outcome::kDone);
  EXPECT_EQ(received, "9");
  EXPECT_EQ(replyText(0, 15), "9             7") << "blanks up to the 14th character only";
}

TEST_F(NetworkSerial, AReplyThatComesInPiecesIsReadWholeWhileTicksGoOn) {
  start([](const std::string&) { return "-1.234E-6\r"; }, 2000, 0.3, 0.02);
  int ticks = 0;
  platform.ticks().install([&] { ++ticks; });
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  EXPECT_EQ(received, "-1.234E-6");
  // 0.3 s and 0.2 s of characters are about nine ticks.
  EXPECT_GE(ticks, 6);
}

struct Stall {
  const char* what;
  const char* answer;
};

class NetworkSerialStall : public NetworkSerial, public ::testing::WithParamInterface<Stall> {};

TEST_P(NetworkSerialStall, RunsOutAtTheTimeBoundWithoutSpinning) {
  constexpr int kBoundMs = 300;
  const std::string answer = GetParam().answer;
  start([answer](const std::string&) { return answer; }, kBoundMs);
  const double cpuBefore = threadCpuSeconds();
  const double before = Platform::monotonicSeconds();
  EXPECT_EQ(exchange("q$"), Outcome::kTimedOut);
  const double waited = Platform::monotonicSeconds() - before;
  EXPECT_GE(waited, kBoundMs / 1000.0);
  EXPECT_LT(waited, kBoundMs / 1000.0 + 1.0);
  EXPECT_LT(threadCpuSeconds() - cpuBefore, 0.3 * waited) << "the wait spun the processor";
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkSerialStall,
                         ::testing::Values(Stall{"silent", ""}, Stall{"no_cr", "1.25E3"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(NetworkSerial, AConnectionClosedWhileWeWaitIsLostAtOnceNotAtTheTimeBound) {
  start([](const std::string&) { return ""; }, 5000);
  std::thread closer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    instrument->hangUp();
  });
  const double before = Platform::monotonicSeconds();
  const Outcome o = exchange("q$");
  const double waited = Platform::monotonicSeconds() - before;
  closer.join();
  EXPECT_EQ(o, Outcome::kLineGone);
  EXPECT_LT(waited, 2.0);
}

TEST(NetworkSerialOpen, AServerThatCannotBeReachedIsRefusedWithThePortAndTheReason) {
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  ReplyBuffer reply;
  // A port that was just let go: nobody listens there.
  int closedPort = 0;
  {
    TcpInstrument gone(std::make_unique<CannedAnswers>([](const std::string&) { return ""; }));
    closedPort = gone.port();
  }
  struct Case {
    int port;
    std::string setting, error;
  };
  const Case cases[] = {
      {2, "tcp:127.0.0.1:" + std::to_string(closedPort),
       "RS-232 on COM2: cannot connect to 127.0.0.1 port " + std::to_string(closedPort) +
           ": Connection refused"},
      {1, "tcp:nohost.invalid:4001", "RS-232 on COM1: cannot find the host nohost.invalid: "},
      {1, "tcp:lab-server", "RS-232 on COM1: tcp:lab-server: the port is missing"},
      {2, "tcp:lab-server:http",
       "RS-232 on COM2: tcp:lab-server:http: the port \"http\" is not a number from 1 to 65535"},
  };
  for (const Case& c : cases) {
    SerialTransport transport(c.port, c.setting, 500, platform, reply);
    std::string error;
    EXPECT_FALSE(transport.open(error)) << c.setting;
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

}  // namespace
}  // namespace px
