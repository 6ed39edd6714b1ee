// Serves a LineServer on an open file descriptor in real time (the monotonic clock): bytes
// read from the descriptor go to the server, reply bytes are written as they fall due. The
// loop sleeps in ppoll until input, the next due byte, or a signal, so it never spins.
// While the other side leaves the replies unread, the loop stops taking its commands, as an
// instrument whose output is stuck does: the replies waiting stay bounded.
#pragma once

#include <signal.h>

#include <csignal>
#include <functional>
#include <string>

#include "sim/line_server.h"

namespace px::sim {

struct LineLoopOptions {
  // A pseudo-terminal's master reports a hang-up while nobody holds the other side (the
  // program closed it, or has not opened it yet): then the loop drops what was half done
  // and looks again every hangUpPollMs, until the other side is back. Off for a real
  // device, where a hang-up ends the loop with an error.
  bool waitOnHangUp = true;
  int hangUpPollMs = 20;
  // Without waitOnHangUp: a hang-up ends the loop as a success instead of an error (a TCP
  // client that leaves; the server then waits for the next one).
  bool returnOnHangUp = false;
  // Another descriptor watched while the loop serves (a listening socket): when it can be
  // read, turnAway is called (to close the second client that knocks).
  int turnAwayFd = -1;
  std::function<void()> turnAway;
  // The signal mask while the loop sleeps: the caller blocks its stop signals and passes a
  // mask without them, so that a signal can only arrive while the loop sleeps.
  const sigset_t* sleepMask = nullptr;
  // While more reply bytes than this wait to be written (due or not), no input is read
  // until the other side has taken enough of them. The replies to one read's bytes may
  // come on top.
  size_t maxWaitingReplyBytes = 64 * 1024;
  // The monotonic time (monotonicSeconds()) that counts as the server's time 0; below 0, the
  // start of this loop. A server that serves one client after another keeps one origin.
  double originSeconds = -1;
};

// Runs until stop is set (by the caller's signal handler), or until a hang-up with
// returnOnHangUp. False with a reason when the descriptor failed.
bool runLineLoop(int fd, LineEndpoint& server, const volatile std::sig_atomic_t& stop,
                 const LineLoopOptions& options, std::string& error);

// Seconds on the monotonic clock.
double monotonicSeconds();

}  // namespace px::sim
