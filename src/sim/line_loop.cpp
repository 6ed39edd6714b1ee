// The real-time serve loop of la320sim over a pseudo-terminal master or a serial device.
#include "sim/line_loop.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/devices/serial_port.h"

namespace px::sim {

namespace {

timespec toTimespec(double seconds) {
  if (seconds < 0) seconds = 0;
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  if (t.tv_nsec >= 1000000000L) t.tv_nsec = 999999999L;
  return t;
}

}  // namespace

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool runLineLoop(int fd, LineEndpoint& server, const volatile std::sig_atomic_t& stop,
                 const LineLoopOptions& options, std::string& error) {
  const double origin = options.originSeconds >= 0 ? options.originSeconds : monotonicSeconds();
  auto now = [origin] { return monotonicSeconds() - origin; };
  std::string outbox;  // due bytes the descriptor has not taken yet
  bool hungUp = false;
  char buffer[512];

  bool leave = false;
  auto hangUp = [&]() -> bool {
    if (!options.waitOnHangUp && options.returnOnHangUp) {
      leave = true;
      return true;
    }
    if (!options.waitOnHangUp) {
      error = "the line went away";
      return false;
    }
    // Everything in flight goes: the replies not sent, and what the line still holds in
    // either direction (with back-pressure, the commands the other side wrote and we never
    // read), so that whoever opens the line next meets none of it.
    server.reset();
    outbox.clear();
    dropLineBytes(fd);
    hungUp = true;
    return true;
  };

  while (!stop && !leave) {
    if (hungUp) {
      // Nobody on the other side: look again shortly (a hang-up shows at once in poll, so
      // waiting on the descriptor would spin).
      const timespec pause = toTimespec(options.hangUpPollMs / 1000.0);
      if (ppoll(nullptr, 0, &pause, options.sleepMask) < 0 && errno != EINTR) {
        error = std::string("ppoll: ") + std::strerror(errno);
        return false;
      }
      hungUp = false;
      continue;  // a stop signal may have ended the pause
    }

    outbox += server.takeDue(now());
    if (!outbox.empty()) {
      const ssize_t n = ::write(fd, outbox.data(), outbox.size());
      if (n > 0) {
        outbox.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        if (errno == EIO || errno == EPIPE || errno == ECONNRESET) {
          if (!hangUp()) return false;
          continue;
        }
        error = std::string("write: ") + std::strerror(errno);
        return false;
      }
    }

    // Back-pressure: with too many replies waiting, input stays where it is until the
    // other side reads. A hang-up still shows (poll reports it whatever is asked).
    const bool takeInput = outbox.size() + server.queuedBytes() <= options.maxWaitingReplyBytes;
    pollfd watched[2] = {
        {fd, static_cast<short>((takeInput ? POLLIN : 0) | (outbox.empty() ? 0 : POLLOUT)), 0},
        {options.turnAwayFd, POLLIN, 0}};
    pollfd& p = watched[0];
    const double due = server.nextDue();
    timespec wait{};
    const timespec* timeout = nullptr;
    if (!outbox.empty()) {
      wait = toTimespec(0.001);  // the descriptor was full: POLLOUT wakes us, or this
      timeout = &wait;
    } else if (std::isfinite(due)) {
      wait = toTimespec(due - now());
      timeout = &wait;
    }
    const nfds_t count = options.turnAwayFd >= 0 ? 2 : 1;
    const int ready = ppoll(watched, count, timeout, options.sleepMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = std::string("ppoll: ") + std::strerror(errno);
      return false;
    }
    if (ready == 0) continue;
    // A knock while the line has news waits for the next round: the news may be that the
    // client left, and then the one knocking is the next to be served.
    if (count == 2 && (watched[1].revents & POLLIN) && options.turnAway && p.revents == 0) {
      options.turnAway();
      continue;
    }

    if (p.revents & POLLIN) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        server.received(std::string_view(buffer, static_cast<size_t>(n)), now());
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n < 0 && errno != EIO && errno != ECONNRESET) {
        error = std::string("read: ") + std::strerror(errno);
        return false;
      }
      if (!hangUp()) return false;  // end of file, EIO or a reset: the other side closed
      continue;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (p.revents & POLLNVAL) {
        error = "the descriptor is not open";
        return false;
      }
      if (!hangUp()) return false;
    }
  }
  return true;
}

}  // namespace px::sim
