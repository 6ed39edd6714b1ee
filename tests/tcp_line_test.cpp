// Network serial ports at the platform: the strict reading of HOST:PORT, connections refused
// or never answered within their bound (without spinning), and a connection's bytes read in
// blocks up to the far end's close, with a write to a closed connection reported, not
// signalled.
#include "platform/devices/tcp_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/thread_cpu.h"

namespace px {
namespace {

using testing::threadCpuSeconds;

struct AddressCase {
  const char* text;
  const char* host;  // null: refused, with a reason containing `reason`
  int port;
  const char* reason;
};

class TcpAddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(TcpAddressText, IsReadStrictly) {
  const AddressCase& c = GetParam();
  TcpAddress a;
  std::string error;
  const bool ok = parseTcpAddress(c.text, a, error);
  if (c.host) {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.text(), c.text) << "written as it was given";
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TcpAddressText,
    ::testing::Values(
        AddressCase{"lab-server:4001", "lab-server", 4001, nullptr},
        AddressCase{"192.168.1.20:1", "192.168.1.20", 1, nullptr},
        AddressCase{"serial_box.lab.example:65535", "serial_box.lab.example", 65535, nullptr},
        AddressCase{"[::1]:7000", "::1", 7000, nullptr},
        AddressCase{"[fe80::1:2]:23", "fe80::1:2", 23, nullptr},
        AddressCase{"lab-server", nullptr, 0, "the port is missing"},
        AddressCase{"lab-server:", nullptr, 0, "the port \"\" is not a number from 1 to 65535"},
        AddressCase{":4001", nullptr, 0, "the host is missing"},
        AddressCase{"lab:0", nullptr, 0, "the port \"0\" is not a number from 1 to 65535"},
        AddressCase{"lab:65536", nullptr, 0, "\"65536\" is not a number"},
        AddressCase{"lab:+80", nullptr, 0, "\"+80\" is not a number"},
        AddressCase{"lab:80 ", nullptr, 0, "\"80 \" is not a number"},
        AddressCase{"lab:0x50", nullptr, 0, "\"0x50\" is not a number"},
        AddressCase{"lab:4001:2", nullptr, 0, "\"4001:2\" is not a number"},
        AddressCase{"::1:7000", nullptr, 0, "the host is missing"},
        AddressCase{"lab server:80", nullptr, 0, "is no host name or address"},
        AddressCase{"[::1:7000", nullptr, 0, "lacks its \"]\""},
        AddressCase{"[::1]7000", nullptr, 0, "the port is missing"},
        AddressCase{"[lab]:7000", nullptr, 0, "no IPv6 address between the brackets"}));

TEST(TcpListenAddress, IsThePortAloneOnTheLoopbackOrAHostAndPortAndMayAskForAnyPort) {
  TcpAddress a;
  std::string error;
  ASSERT_TRUE(parseListenAddress("4001", a, error)) << error;
  EXPECT_EQ(a.text(), "127.0.0.1:4001");
  ASSERT_TRUE(parseListenAddress("0.0.0.0:0", a, error)) << error;
  EXPECT_EQ(a.text(), "0.0.0.0:0");
  EXPECT_FALSE(parseListenAddress("lab:x", a, error));
}

class TcpLineTest : public ::testing::Test {
 protected:
  TcpLineTest() : platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {}
  // A listening socket on a free loopback port.
  int listenOn(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return fd;
  }
  bool connect(TcpLine& line, const std::string& host, int port, double boundSeconds,
               std::string& error) {
    return line.connect(TcpAddress{host, port}, platform, platform.realNow() + boundSeconds, error);
  }

  Platform platform;
};

TEST_F(TcpLineTest, APortNobodyListensOnAndAHostWithoutAddressAreRefusedWithTheirReason) {
  int port = 0;
  ::close(listenOn(1, port));
  TcpLine line;
  std::string error;
  EXPECT_FALSE(connect(line, "127.0.0.1", port, 2, error));
  EXPECT_EQ(error,
            "cannot connect to 127.0.0.1 port " + std::to_string(port) + ": Connection refused");
  EXPECT_FALSE(line.isOpen());
  EXPECT_FALSE(connect(line, "nohost.invalid", 4001, 2, error));
  EXPECT_TRUE(error.starts_with("cannot find the host nohost.invalid: ")) << error;
}

// A server whose queue of connections is full lets a new one's request go unanswered, as a
// host that is switched off does.
TEST_F(TcpLineTest, AServerThatDoesNotAnswerIsGivenUpAtTheBoundWithoutSpinning) {
  int port = 0;
  const int listener = listenOn(0, port);
  TcpLine first;
  std::string error;
  ASSERT_TRUE(connect(first, "127.0.0.1", port, 2, error)) << error;
  TcpLine second;
  const double cpuBefore = threadCpuSeconds();
  const double before = Platform::monotonicSeconds();
  const bool connected = connect(second, "127.0.0.1", port, 0.4, error);
  const double waited = Platform::monotonicSeconds() - before;
  ::close(listener);
  ASSERT_FALSE(connected) << "the queue was not full";
  EXPECT_EQ(error, "cannot connect to 127.0.0.1 port " + std::to_string(port) +
                       ": no answer within 0.4 s");
  EXPECT_GE(waited, 0.4);
  EXPECT_LT(waited, 1.0);
  EXPECT_LT(threadCpuSeconds() - cpuBefore, 0.3 * waited) << "the wait spun the processor";
}

TEST_F(TcpLineTest, BytesComeInBlocksUpToTheFarEndsCloseAndAWriteAfterItIsGone) {
  int port = 0;
  const int listener = listenOn(1, port);
  TcpLine line;
  std::string error;
  ASSERT_TRUE(connect(line, "localhost", port, 2, error)) << error;
  EXPECT_EQ(line.name(), "tcp:localhost:" + std::to_string(port));
  const int server = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(server, 0);

  size_t written = 0;
  EXPECT_EQ(line.write("q\r", written), ByteLine::Io::kDone);
  EXPECT_EQ(written, 2u);
  char got[8] = {};
  ASSERT_EQ(::recv(server, got, 2, MSG_WAITALL), 2);
  EXPECT_EQ(std::string(got, 2), "q\r");

  // A reply and the close right behind it: every byte is read before the line is gone.
  const std::string reply = "1.25E3\r";
  ASSERT_EQ(::send(server, reply.data(), reply.size(), 0), static_cast<ssize_t>(reply.size()));
  ::close(server);
  std::string read;
  char c = 0;
  for (;;) {
    ASSERT_TRUE(
        platform.waitForDevice(line.fd(), DeviceWaiter::Direction::kRead, platform.realNow() + 2));
    const ByteLine::Io io = line.readByte(c);
    if (io == ByteLine::Io::kGone) break;
    if (io == ByteLine::Io::kDone) read += c;
  }
  EXPECT_EQ(read, reply);
  // Writing to the closed connection: no SIGPIPE ends the test, the line reports it gone
  // (the first write may still be taken before the far end's reset comes back).
  ByteLine::Io io = ByteLine::Io::kDone;
  for (int i = 0; i < 50 && io != ByteLine::Io::kGone; ++i) {
    io = line.write("q\r", written);
    platform.sleepFor(0.01);
  }
  EXPECT_EQ(io, ByteLine::Io::kGone);
  ::close(listener);
}

}  // namespace
}  // namespace px
