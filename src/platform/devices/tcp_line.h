// Network serial ports: a TCP connection to a serial device server (or ser2net in raw mode)
// that passes the bytes to and from the instrument's serial line unchanged, the line's
// settings being the server's business. Also the listening side that la320sim serves on.
// Names are resolved and connections made within a time bound; the descriptors are
// non-blocking and waited for through the platform, as a serial device is.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices/byte_line.h"

namespace px {

class DeviceWaiter;

// A COM setting of this form names a network serial port: "tcp:HOST:PORT".
constexpr std::string_view kTcpPrefix = "tcp:";
inline bool namesTcpLine(std::string_view setting) {
  return setting.starts_with(kTcpPrefix);
}

struct TcpAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address (without its brackets)
  int port = 0;
  // "host:port", "[::1]:port": as it is written.
  std::string text() const;
};

// "HOST:PORT": HOST a name or IPv4 address of letters, digits, '.', '-' and '_', or an IPv6
// address in brackets; PORT a decimal number from 1 to 65535 (0 too when zeroPortAllowed,
// for a listener that takes any free port). False with the reason ("the port \"x\" is not
// a number from 1 to 65535"), for the caller to put behind the text it was given.
bool parseTcpAddress(std::string_view text, TcpAddress& address, std::string& error,
                     bool zeroPortAllowed = false);
// "[HOST:]PORT" for a listener: without HOST, the loopback address 127.0.0.1.
bool parseListenAddress(std::string_view text, TcpAddress& address, std::string& error);

class TcpLine : public ByteLine {
 public:
  TcpLine() = default;
  ~TcpLine() override { close(); }

  // Resolves the host and connects, trying each of its addresses, all before the deadline
  // (monotonic seconds, DeviceWaiter::realNow()); the wait for the connection goes through
  // waiter. False with a reason that names the host and port: "cannot find the host
  // nohost.invalid: Name or service not known", "cannot connect to 127.0.0.1 port 9:
  // Connection refused", "... no answer within 5 s".
  bool connect(const TcpAddress& address, DeviceWaiter& waiter, double realDeadline,
               std::string& error);
  void close();
  int fd() const override { return fd_; }
  std::string name() const override { return std::string(kTcpPrefix) + address_.text(); }

 protected:
  ssize_t receiveSome(char* into, size_t size) override;
  ssize_t sendSome(const char* bytes, size_t size) override;

 private:
  int fd_ = -1;
  TcpAddress address_;
};

// --- the listening side (la320sim) ---------------------------------------------------------

// A non-blocking listening socket on the address (SO_REUSEADDR, so that a server started
// again takes its port at once). bound: the address it listens on, with the port chosen
// when 0 was asked. -1 with a reason.
int openTcpListener(const TcpAddress& address, std::string& bound, std::string& error);
// Takes a waiting connection: its non-blocking descriptor (no delay on small writes), or -1
// when none waits. peer: the client's address, for messages.
int acceptTcpClient(int listener, std::string& peer);

}  // namespace px
