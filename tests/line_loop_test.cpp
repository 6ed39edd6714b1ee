// The real-time serve loop against a peer that writes commands and leaves the replies
// unread: the loop stops taking input once its replies back up, and answers every command
// intact and in order once the peer reads.
#include "sim/line_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace px::sim {
namespace {

using Clock = std::chrono::steady_clock;

int sendBuffer(int fd) {
  int size = 0;
  socklen_t length = sizeof size;
  getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length);
  return size;
}

TEST(LineLoop, GivenRepliesLeftUnreadThenItStopsReadingUntilTheyAreTaken) {
  signal(SIGPIPE, SIG_IGN);
  // A socket pair with small buffers stands in for the line, so that what the kernel holds
  // does not hide what the loop holds.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int loopEnd = fds[0], peer = fds[1];
  for (int fd : fds) {
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }

  La320Model model{SignalSettings{}};
  LineServer server(model, {});
  LineLoopOptions options;
  options.waitOnHangUp = false;  // the peer's close ends the loop
  options.maxWaitingReplyBytes = 1000;
  volatile std::sig_atomic_t stop = 0;
  std::string error;
  bool ok = true;
  std::thread loop([&] { ok = runLineLoop(loopEnd, server, stop, options, error); });

  // "q" CR until the loop takes no more for a while (or far more than it may take).
  const std::string reply = "8.660E-04\r";
  std::string burst;
  for (int i = 0; i < 256; ++i) burst += "q\r";
  const size_t cap = 256 * 1024;
  size_t written = 0;
  auto lastProgress = Clock::now();
  while (written < cap && Clock::now() - lastProgress < std::chrono::milliseconds(300)) {
    const size_t from = written % 2;  // keep the stream "q\r q\r ..." after a short write
    const ssize_t n = write(peer, burst.data() + from, burst.size() - from);
    if (n > 0) {
      written += static_cast<size_t>(n);
      lastProgress = Clock::now();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The loop took replies up to its limit, plus those to one read (512 bytes, 256 lines),
  // plus what its side of the socket holds; the peer's side holds the commands after them.
  const size_t mostLines =
      (options.maxWaitingReplyBytes + 256 * reply.size() + sendBuffer(loopEnd)) / reply.size();
  EXPECT_LE(written, 2 * mostLines + sendBuffer(peer) + 1) << "the loop kept reading";

  // The peer reads now: each command it wrote is answered once, in order and intact.
  bool crOwed = written % 2 == 1;
  const size_t lines = (written + 1) / 2;
  std::string replies;
  while (replies.size() < lines * reply.size()) {
    pollfd p{peer, static_cast<short>(POLLIN | (crOwed ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 2000) <= 0) break;
    if ((p.revents & POLLOUT) && write(peer, "\r", 1) == 1) crOwed = false;
    char buffer[4096];
    const ssize_t n = read(peer, buffer, sizeof buffer);
    if (n > 0) replies.append(buffer, static_cast<size_t>(n));
  }
  std::string answers;
  for (size_t i = 0; i < lines; ++i) answers += reply;
  EXPECT_EQ(replies.size(), answers.size());
  EXPECT_TRUE(replies == answers) << "the replies were changed";

  close(peer);
  loop.join();
  close(loopEnd);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "the line went away");
  EXPECT_EQ(server.answered(), static_cast<int>(lines));
}

}  // namespace
}  // namespace px::sim
