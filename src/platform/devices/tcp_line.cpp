// TCP connections for network serial ports, and the listener la320sim serves on. Names are
// resolved with the asynchronous resolver so that a resolver that does not answer cannot
// hold the start-up beyond its bound.
#include "platform/devices/tcp_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/device_waiter.h"

namespace px {

namespace {

// Turns HOST:PORT texts into addresses and addresses into non-blocking stream sockets, either
// connected to a far end or listening for one. A connection goes from parsing through name
// resolution to trying each resolved address in turn, with one deadline shared by resolving and
// connecting. The listening side resolves without a deadline, binds the first address that works
// and reports where it ended up. Once connected, TcpLine supplies the single send and receive
// calls on which ByteLine builds its reads and writes. Failures come back as a false or -1 result,
// mostly with a reason in words.
bool hostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// The dot admits forms with an IPv4 tail, such as ::ffff:10.0.0.1. This tests characters only;
// whether they form an address shows when it is resolved.
bool ipv6Character(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
         c == '.';
}

bool parsePort(std::string_view text, bool zeroAllowed, int& port) {
  // Five digits give at most 99999, which fits an int, so the conversion below cannot overflow.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // 65536 is refused here, and so is 0 unless the caller allows it. port keeps its old value on
  // failure.
  if (value > 65535 || (value == 0 && !zeroAllowed)) return false;
  port = value;
  return true;
}

// "5 s", "0.4 s": the bound as it was given, not as the clock measured it.
std::string secondsText(double seconds) {
  char text[32];
  // Rounding to hundredths hides the time already spent: 4.9998 becomes "5 s".
  std::snprintf(text, sizeof text, "%g s", std::round(seconds * 100) / 100);
  return text;
}

// A request to the asynchronous resolver with the texts it reads. One that could not be
// cancelled when its bound ran out is still being worked on, so it is kept (reachable) for
// the life of the process.
struct ResolverRequest {
  // cb points into the other members, so the request lives on the heap: moving its unique_ptr
  // leaves those addresses unchanged.
  gaicb cb{};
  std::string host, service;
  addrinfo hints{};
};

std::vector<std::unique_ptr<ResolverRequest>>& abandonedRequests() {
  static std::vector<std::unique_ptr<ResolverRequest>> requests;
  return requests;
}

// Owns a resolver result and frees it on every way out of the caller. Pass it by reference, as a
// copy would free the same list twice.
struct AddressList {
  addrinfo* list = nullptr;
  ~AddressList() {
    if (list) freeaddrinfo(list);
  }
};

// The host's addresses for a stream connection, resolved before the deadline.
bool resolve(const TcpAddress& a, DeviceWaiter& waiter, double deadline, AddressList& out,
             std::string& error) {
  auto request = std::make_unique<ResolverRequest>();
  request->host = a.host;
  request->service = std::to_string(a.port);
  request->hints.ai_family = AF_UNSPEC;
  request->hints.ai_socktype = SOCK_STREAM;
  request->hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
  const std::string head = "cannot find the host " + a.host + ": ";

  // An address written as numbers needs no resolver.
  addrinfo numeric = request->hints;
  numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (getaddrinfo(a.host.c_str(), request->service.c_str(), &numeric, &out.list) == 0) return true;
  // A failed getaddrinfo gives no usable list, and the destructor would free whatever pointer
  // stood here.
  out.list = nullptr;

  gaicb& cb = request->cb;
  cb.ar_name = request->host.c_str();
  cb.ar_service = request->service.c_str();
  cb.ar_request = &request->hints;
  gaicb* list[1] = {&cb};
  // GAI_NOWAIT only queues the request, so from here on the resolver may be reading the request's
  // texts.
  if (const int e = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); e != 0) {
    error = head + gai_strerror(e);
    return false;
  }
  const double bound = deadline - waiter.realNow();
  for (;;) {
    const int state = gai_error(&cb);
    if (state != EAI_INPROGRESS) {
      if (state != 0) {
        error = head + gai_strerror(state);
        return false;
      }
      // The list now belongs to out, which frees it.
      out.list = cb.ar_result;
      return true;
    }
    const double left = deadline - waiter.realNow();
    if (left <= 0) break;
    timespec wait{};
    // Waits at most 50 ms at a time, then reads the waiter's clock again. A slice of 0.05 becomes
    // 0 s and about 50,000,000 ns; gai_suspend returns sooner when the answer comes.
    const double slice = std::min(left, 0.05);
    wait.tv_sec = static_cast<time_t>(slice);
    wait.tv_nsec = static_cast<long>((slice - static_cast<double>(wait.tv_sec)) * 1e9);
    const gaicb* pending[1] = {&cb};
    gai_suspend(pending, 1, &wait);
  }
  // Once cancelled, the request can be destroyed on return. Otherwise it has either finished, and
  // its result is freed, or is still running, and its memory must outlive this function.
  if (gai_cancel(&cb) != EAI_CANCELED) {
    if (gai_error(&cb) == 0 && cb.ar_result) {
      freeaddrinfo(cb.ar_result);  // it finished after all, too late
    } else if (gai_error(&cb) == EAI_INPROGRESS) {
      abandonedRequests().push_back(std::move(request));
    }
  }
  error = head + "no answer within " + secondsText(std::max(bound, 0.0));
  return false;
}

void setNoDelay(int fd) {
  // Commands are a few bytes each, and each waits for its reply: none may wait for more.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Writes an address the way parseTcpAddress reads it, with IPv6 in brackets. A family other than
// the two gives "?".
std::string addressText(const sockaddr* sa) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    port = ntohs(in6->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  return host;
}

}  // namespace

std::string TcpAddress::text() const {
  // The host is stored without brackets, so a colon in it marks IPv6: ::1 with port 4001 becomes
  // "[::1]:4001".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool parseTcpAddress(std::string_view text, TcpAddress& address, std::string& error,
                     bool zeroPortAllowed) {
  // Filled in privately and copied out at the end, so a failed parse leaves the caller's address
  // as it was.
  TcpAddress a;
  std::string_view portText;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) {
      error = "an IPv6 address in brackets lacks its \"]\"";
      return false;
    }
    // In "[::1]:4001" the bracket closes at 4, so the host is the 3 characters from 1 and the port
    // text starts at 6.
    const std::string_view host = text.substr(1, close - 1);
    if (host.empty() || host.find(':') == std::string_view::npos) {
      error = "no IPv6 address between the brackets";
      return false;
    }
    for (char c : host) {
      if (!ipv6Character(c)) {
        error = "no IPv6 address between the brackets";
        return false;
      }
    }
    if (close + 1 >= text.size() || text[close + 1] != ':') {
      error = "the port is missing (HOST:PORT, such as lab-server:4001)";
      return false;
    }
    a.host = host;
    portText = text.substr(close + 2);
  } else {
    // The first colon ends the host. An IPv6 address without brackets therefore fails:
    // "fe80::1:4001" leaves ":1:4001" as the port.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      error = "the port is missing (HOST:PORT, such as lab-server:4001)";
      return false;
    }
    const std::string_view host = text.substr(0, colon);
    if (host.empty()) {
      error = "the host is missing (HOST:PORT, such as lab-server:4001)";
      return false;
    }
    for (char c : host) {
      if (!hostCharacter(c)) {
        error = "\"" + std::string(host) +
                "\" is no host name or address (an IPv6 address goes in brackets: [::1]:4001)";
        return false;
      }
    }
    a.host = host;
    portText = text.substr(colon + 1);
  }
  if (!parsePort(portText, zeroPortAllowed, a.port)) {
    error = "the port \"" + std::string(portText) + "\" is not a number from " +
            (zeroPortAllowed ? "0" : "1") + " to 65535";
    return false;
  }
  address = a;
  return true;
}

bool parseListenAddress(std::string_view text, TcpAddress& address, std::string& error) {
  const bool hasHost = text.starts_with('[') || text.find(':') != std::string_view::npos;
  if (hasHost) return parseTcpAddress(text, address, error, true);
  return parseTcpAddress("127.0.0.1:" + std::string(text), address, error, true);
}

bool TcpLine::connect(const TcpAddress& address, DeviceWaiter& waiter, double realDeadline,
                      std::string& error) {
  close();
  address_ = address;
  // Measured before resolving, so a time-out message names the whole bound and not what resolving
  // left of it.
  const double bound = realDeadline - waiter.realNow();
  AddressList addresses;
  if (!resolve(address, waiter, realDeadline, addresses, error)) return false;

  const std::string head =
      "cannot connect to " + address.host + " port " + std::to_string(address.port) + ": ";
  std::string reason = "the host has no address";
  for (const addrinfo* ai = addresses.list; ai; ai = ai->ai_next) {
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int e = 0;
    // On a non-blocking socket EINPROGRESS means that the attempt goes on; other errors move on to
    // the next address.
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      e = errno;
      if (e == EINPROGRESS) {
        // Running out of time ends the whole attempt, since the addresses share one deadline and
        // none is left for the next.
        if (!waiter.waitForDevice(fd, DeviceWaiter::Direction::kWrite, realDeadline)) {
          ::close(fd);
          error = head + "no answer within " + secondsText(std::max(bound, 0.0));
          return false;
        }
        socklen_t length = sizeof e;
        // Writable only says that the attempt has ended. SO_ERROR tells how: 0 for connected, else
        // the errno of the failure.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &length) != 0) e = errno;
      }
    }
    if (e != 0) {
      // A later failure replaces this, so the final message gives the reason of the last address
      // tried.
      reason = std::strerror(e);
      ::close(fd);
      continue;
    }
    setNoDelay(fd);
    const int on = 1;
    // Keepalive probes let an idle connection notice a far end that vanished without closing.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    fd_ = fd;
    return true;
  }
  error = head + reason;
  return false;
}

void TcpLine::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Also run at the start of connect(), so bytes from an old connection are not handed out as
  // replies on the new one.
  dropHeldBytes();
}

ssize_t TcpLine::sendSome(const char* bytes, size_t size) {
  // No SIGPIPE: a connection the far end closed is reported as gone.
  return ::send(fd_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// A result of 0 is the far end's orderly close, which is how receiveSome reports the end of the
// line.
ssize_t TcpLine::receiveSome(char* into, size_t size) {
  return ::recv(fd_, into, size, MSG_DONTWAIT);
}

int openTcpListener(const TcpAddress& address, std::string& bound, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  AddressList addresses;
  const std::string service = std::to_string(address.port);
  if (const int e = getaddrinfo(address.host.c_str(), service.c_str(), &hints, &addresses.list);
      e != 0) {
    addresses.list = nullptr;
    error = "cannot find the host " + address.host + ": " + gai_strerror(e);
    return -1;
  }
  std::string reason = "the host has no address";
  for (const addrinfo* ai = addresses.list; ai; ai = ai->ai_next) {
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    const int on = 1;
    // Lets a restarted listener bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      continue;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // Asks the socket for its address because port 0 is replaced by a real port at binding; bound
    // then carries the number clients need.
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    bound = addressText(reinterpret_cast<const sockaddr*>(&local));
    return fd;
  }
  error = "cannot listen on " + address.text() + ": " + reason;
  return -1;
}

int acceptTcpClient(int listener, std::string& peer) {
  sockaddr_storage from{};
  socklen_t length = sizeof from;
  // The flags are given again because on Linux an accepted socket does not inherit non-blocking
  // mode from its listener.
  const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  // With a non-blocking listener this also covers no client waiting; errno tells the cases apart,
  // and peer is left alone.
  if (fd < 0) return -1;
  setNoDelay(fd);
  peer = addressText(reinterpret_cast<const sockaddr*>(&from));
  return fd;
}

}  // namespace px
