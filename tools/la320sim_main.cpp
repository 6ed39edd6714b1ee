// la320sim: the simulated LA320 on a line. With --link PATH it makes a pseudo-terminal and
// a symbolic link PATH to its other side, which px730 opens as its serial port; with
// --device DEV it serves a real serial device; with --listen [HOST:]PORT it serves as a
// network serial port, one TCP client at a time (a second one is turned away: its
// connection is closed at once). With --plus it answers as a "++" GPIB controller with the
// LA320 behind it at --address (8 by default), on any of these lines. It serves until SIGINT
// or SIGTERM, then removes its link.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/devices/serial_port.h"
#include "platform/devices/tcp_line.h"
#include "sim/la320_model.h"
#include "sim/line_loop.h"
#include "sim/line_server.h"
#include "sim/plus_controller.h"
#include "tool_files.h"

namespace {

// The defaults told here are written by hand: the 8 for --address repeats Options::address below,
// so the two must change together.
constexpr const char* kUsage =
    "usage: la320sim --link PATH | --device DEV | --listen [HOST:]PORT [options]\n"
    "  --link PATH        make a pseudo-terminal and a symbolic link PATH to it\n"
    "  --device DEV       serve on a serial device instead (19200 baud, 8N2)\n"
    "  --listen [HOST:]PORT  serve as a network serial port on TCP (HOST defaults to\n"
    "                     127.0.0.1, PORT 0 takes a free one); one client at a time,\n"
    "                     a second is disconnected at once\n"
    "  --plus             answer as a \"++\" GPIB controller with the LA320 behind it\n"
    "  --address N        the LA320's GPIB address behind --plus (default 8)\n"
    "  --log FILE         one line per command received and reply sent (and with\n"
    "                     --plus, per line to the controller)\n"
    "  --pace             characters at the 19200-baud wire rate (11 bits each)\n"
    "  --amplitude V      input signal, rms volts (default 1e-3)\n"
    "  --phase DEG        signal phase against the reference (default 30)\n"
    "  --frequency HZ     reference frequency (default 1000)\n"
    "  --noise V          rms noise on each output reading (default 0)\n"
    "  --x1 V ... --x4 V  the voltages on the ports X1-X4\n"
    "  --fault KIND       silent-after=N | late=MS | garble | no-cr | long-reply\n"
    "  --sample MODEL     a sample behind the input whose signal depends on time and on the\n"
    "                     D/A outputs (without it, the fixed signal above):\n"
    "      decay:TAU      the in-phase signal falls as exp(-t/TAU), TAU in seconds, from\n"
    "                     each Run (a reading after a pause of over 1.5 s). In PX730: F1\n"
    "                     (Run), F1 again once it has decayed; F2 (X-Y Format), the decay\n"
    "                     as the region, X = t, Y = the output; F1, F2 (Fit), Exponential:\n"
    "                     the fitted rate is -1/TAU\n"
    "      resonance:X5:F0:WIDTH  amplitude and phase follow a resonance over the voltage\n"
    "                     on X5 (or X6): the --amplitude at X5 = F0 volts, falling to\n"
    "                     1/sqrt(2) of it at F0 +- WIDTH/2, the phase 0 well below F0, 90\n"
    "                     at F0 and 180 well above. In PX730: F3 (Select Y) |V|, phase and\n"
    "                     X5; F8 (Program D/A) a ramp of X5 across F0; F1 (Run); F2 with\n"
    "                     X = X5 and Y = |V| shows the peak, Y = phase the turn through 90\n"
    "      drift:RATE     the amplitude drifts by RATE volts a second from the start, with\n"
    "                     the --noise on each reading. In PX730: F1 (Run), and a Linear\n"
    "                     fit of the output against t gives RATE (times cos of --phase)\n"
    "  --help             this text\n"
    "  --version          the program's name and version\n";

// Shared between onStopSignal and the loops that run until it is set. A volatile sig_atomic_t is a
// type a signal handler may write while the interrupted code reads it.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, since little else may be done inside a signal handler; closing the line,
// removing the link and closing the log are left to the end of main.
void onStopSignal(int) {
  stopRequested = 1;
}

// Once parseOptions has returned 0, exactly one of linkPath, devicePath and listenText is
// non-empty, and main picks the kind of line by testing which. listenAddress is filled only from
// listenText.
struct Options {
  std::string linkPath, devicePath, listenText, logPath;
  bool pace = false;
  bool plus = false;
  // Tells an explicit "--address 8" from the default 8, so that --address without --plus can be
  // refused.
  bool addressGiven = false;
  int address = 8;
  px::sim::SignalSettings signal;
  px::sim::Fault fault;
  px::sim::SampleModel sample;
  px::TcpAddress listenAddress;
};

// The options that take a value; --pace and --help take none.
bool takesValue(std::string_view arg) {
  // Each name here needs its own branch in parseOptions: the last branch there takes whatever is
  // left for --x1 to --x4 and uses the fourth character as an array index.
  for (const char* name :
       {"--link", "--device", "--listen", "--address", "--log", "--fault", "--sample",
        "--amplitude", "--phase", "--frequency", "--noise", "--x1", "--x2", "--x3", "--x4"}) {
    if (arg == name) return true;
  }
  return false;
}

// Accepts the text only if strtod uses all of it: "1e-3" passes, while "5V", an empty text, "inf"
// and the overflowing "1e999" fail. errno is cleared first because strtod sets it on a range error
// but does not reset it on success. On failure value keeps what it had.
bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// 0: go on; 1: --help was asked; -1: bad command line (said on stderr).
int parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help is answered as soon as it is reached, so a mistake further along the command line goes
    // unreported, while one before it has already ended the parse.
    if (arg == "--help" || arg == "-h") return 1;
    if (arg == "--pace") {
      o.pace = true;
      continue;
    }
    if (arg == "--plus") {
      o.plus = true;
      continue;
    }
    if (!takesValue(arg)) {
      std::fprintf(stderr, "la320sim: unknown option %s\n%s", argv[i], kUsage);
      return -1;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "la320sim: %s needs a value\n%s", argv[i], kUsage);
      return -1;
    }
    // Steps past the value, whatever it looks like: "--link --plus" makes a link named "--plus".
    // arg still views the option's name, which from here on is argv[i - 1].
    const char* value = argv[++i];
    double number = 0;
    // Options with a plain number only point this at their field and share the parse after the
    // chain; the others do their own work and leave it null.
    double* target = nullptr;
    if (arg == "--link") {
      o.linkPath = value;
    } else if (arg == "--device") {
      o.devicePath = value;
    } else if (arg == "--listen") {
      o.listenText = value;
    } else if (arg == "--address") {
      double n = -1;
      if (!parseNumber(value, n) || n != static_cast<int>(n) || n < 0 || n > 30) {
        std::fprintf(stderr, "la320sim: --address wants a GPIB address from 0 to 30, not \"%s\"\n",
                     value);
        return -1;
      }
      o.address = static_cast<int>(n);
      o.addressGiven = true;
    } else if (arg == "--log") {
      o.logPath = value;
    } else if (arg == "--fault") {
      if (!px::sim::parseFault(value, o.fault)) {
        std::fprintf(stderr, "la320sim: unknown fault \"%s\"\n%s", value, kUsage);
        return -1;
      }
    } else if (arg == "--sample") {
      std::string error;
      if (!px::sim::parseSampleModel(value, o.sample, error)) {
        std::fprintf(stderr, "la320sim: %s\n", error.c_str());
        return -1;
      }
    } else if (arg == "--amplitude") {
      target = &o.signal.amplitudeV;
    } else if (arg == "--phase") {
      target = &o.signal.phaseDeg;
    } else if (arg == "--frequency") {
      target = &o.signal.frequencyHz;
    } else if (arg == "--noise") {
      target = &o.signal.noiseV;
    } else {  // --x1 ... --x4
      // The digit in the name is the index: for "--x3", arg[3] is '3' and portsV[3] is set. Index
      // 0 is therefore not reached from the command line.
      target = &o.signal.portsV[arg[3] - '0'];
    }
    if (target) {
      if (!parseNumber(value, number)) {
        std::fprintf(stderr, "la320sim: %s wants a number, not \"%s\"\n", argv[i - 1], value);
        return -1;
      }
      *target = number;
    }
  }
  // Each test counts as 0 or 1, so the sum is the number of lines named: --link with --listen
  // gives 2, none gives 0, and both are refused.
  const int lines = !o.linkPath.empty() + !o.devicePath.empty() + !o.listenText.empty();
  if (lines != 1) {
    std::fprintf(stderr,
                 "la320sim: give one of --link PATH, --device DEV or --listen [HOST:]PORT\n%s",
                 kUsage);
    return -1;
  }
  // Checked after the loop, so --address may stand before or after --plus.
  if (o.addressGiven && !o.plus) {
    std::fprintf(stderr, "la320sim: --address is the LA320's address behind --plus\n");
    return -1;
  }
  if (!o.listenText.empty()) {
    std::string reason;
    if (!px::parseListenAddress(o.listenText, o.listenAddress, reason)) {
      std::fprintf(stderr, "la320sim: --listen %s: %s\n", o.listenText.c_str(), reason.c_str());
      return -1;
    }
  }
  // Zero is allowed and is the documented default. The value is an rms figure, which cannot be
  // negative.
  if (o.signal.noiseV < 0) {
    std::fprintf(stderr, "la320sim: --noise must not be negative\n");
    return -1;
  }
  return 0;
}

// The link PATH -> the pseudo-terminal. A link left behind by an earlier run is replaced;
// anything else at PATH is left alone.
bool makeLink(const std::string& target, const std::string& path, std::string& error) {
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. A stale link whose pseudo-terminal
  // no longer exists would look absent to stat, and symlink would then fail because the name is
  // taken.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      error = path + " exists and is not a symbolic link";
      return false;
    }
    unlink(path.c_str());
  }
  if (symlink(target.c_str(), path.c_str()) != 0) {
    error = "cannot make the link " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Removes the link if it is still ours.
void removeLink(const std::string& target, const std::string& path) {
  char buffer[PATH_MAX];
  // readlink does not end the text with a zero byte, so one byte of the buffer is held back for
  // the terminator set below.
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  // Fails when PATH is gone or is no longer a symbolic link; in both cases there is nothing of
  // ours to remove.
  if (n < 0) return;
  buffer[n] = '\0';
  // Another run may have replaced the link with one to its own pseudo-terminal. Its target then
  // differs from ours and it stays.
  if (target == buffer) unlink(path.c_str());
}

// The TCP clients one after another: each is served until it leaves; one that comes while
// another is served has its connection closed at once, before anything is read from it or
// sent to it. The instrument's time and state go on from one client to the next.
bool serveClients(int listener, px::sim::LineEndpoint& endpoint, px::sim::LineLoopOptions loop,
                  const sigset_t& sleepMask, std::string& error) {
  // loop is a copy, so the settings made here do not reach the caller's options.
  loop.waitOnHangUp = false;
  loop.returnOnHangUp = true;
  // Taken once, before the first client, so that all sessions count their time from the same
  // origin; taking it per client would start the clock anew with each connection.
  loop.originSeconds = px::sim::monotonicSeconds();
  loop.turnAwayFd = listener;
  // Accepts until acceptTcpClient gives a negative result, so several callers waiting at once are
  // all turned away in one call. This relies on the accept returning, not blocking, when nobody is
  // waiting.
  loop.turnAway = [listener] {
    std::string peer;
    for (int second; (second = px::acceptTcpClient(listener, peer)) >= 0;) {
      close(second);
      std::fprintf(stderr, "la320sim: turned away %s: one client at a time\n", peer.c_str());
    }
  };
  while (!stopRequested) {
    pollfd p{listener, POLLIN, 0};
    // The stop signals are blocked except during this call. One that arrives between the test of
    // stopRequested and the sleep stays pending and interrupts ppoll at once, so it cannot be
    // missed until the next client comes.
    if (ppoll(&p, 1, nullptr, &sleepMask) < 0) {
      // A handled signal ends the sleep with EINTR; going back to the loop's condition is what
      // notices a stop request.
      if (errno == EINTR) continue;
      error = std::string("ppoll: ") + std::strerror(errno);
      return false;
    }
    std::string peer;
    const int client = px::acceptTcpClient(listener, peer);
    // A caller can be gone again between the poll and the accept; without a descriptor there is
    // nothing to serve, so the wait starts over.
    if (client < 0) continue;
    std::printf("la320sim: serving %s\n", peer.c_str());
    std::fflush(stdout);
    // One endpoint serves all clients, so it is reset on both sides of a session. The model behind
    // it is not rebuilt.
    endpoint.reset();
    const bool ok = px::sim::runLineLoop(client, endpoint, stopRequested, loop, error);
    close(client);
    endpoint.reset();
    if (!ok) {
      // A client that failed is gone; the next one is served all the same.
      std::fprintf(stderr, "la320sim: %s: %s\n", peer.c_str(), error.c_str());
      // The string belongs to main and is used again for the next client, so the old text must not
      // linger.
      error.clear();
    } else if (!stopRequested) {
      // Said only when the client ended the session; after a stop signal the loop may have
      // returned with the client still connected.
      std::printf("la320sim: %s left\n", peer.c_str());
      std::fflush(stdout);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before parseOptions, which does not know --version and would refuse it as unknown.
  if (px::tools::answeredVersion(argc, argv, "la320sim")) return 0;
  Options options;
  const int parsed = parseOptions(argc, argv, options);
  if (parsed == 1) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed < 0) return 2;

  std::FILE* log = nullptr;
  if (!options.logPath.empty()) {
    // Mode "w" empties a log left by an earlier run. Opening it before the line means a failure
    // here has no link or descriptor to undo.
    log = std::fopen(options.logPath.c_str(), "w");
    if (!log) {
      std::fprintf(stderr, "la320sim: cannot write the log %s: %s\n", options.logPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  // The stop signals arrive only while the loop sleeps (ppoll unblocks them).
  sigset_t stopSignals, sleepMask;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocks the two signals and saves the former mask in sleepMask, from which they are then
  // removed in case they were already blocked at the start. This precedes makeLink, so a stop
  // during set-up waits for the loop and the link still gets removed.
  sigprocmask(SIG_BLOCK, &stopSignals, &sleepMask);
  sigdelset(&sleepMask, SIGINT);
  sigdelset(&sleepMask, SIGTERM);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writing to a client that has left then fails with an error instead of ending the process,
  // which would skip the clean-up below.
  signal(SIGPIPE, SIG_IGN);

  std::string error, slavePath;
  int fd = -1;
  if (!options.linkPath.empty()) {
    fd = px::openPseudoTerminal(slavePath, error);
    // The pseudo-terminal has to be opened first because its path is the link's target. Without
    // the link it is closed again, and fd = -1 leads into the common error exit.
    if (fd >= 0 && !makeLink(slavePath, options.linkPath, error)) {
      close(fd);
      fd = -1;
    }
  } else if (!options.devicePath.empty()) {
    fd = px::openLineDevice(options.devicePath, error);
  } else {
    std::string bound;
    fd = px::openTcpListener(options.listenAddress, bound, error);
    // With PORT 0 the system picks the port, so the text shown to the user is replaced by the
    // address really bound.
    if (fd >= 0) options.listenText = bound;
  }
  if (fd < 0) {
    std::fprintf(stderr, "la320sim: %s\n", error.c_str());
    if (log) std::fclose(log);
    return 1;
  }
  if (!options.linkPath.empty()) {
    std::printf("la320sim: serving on %s (link %s)\n", slavePath.c_str(), options.linkPath.c_str());
  } else if (!options.devicePath.empty()) {
    std::printf("la320sim: serving on %s\n", options.devicePath.c_str());
  } else {
    std::printf("la320sim: listening on %s\n", options.listenText.c_str());
  }
  if (options.plus) {
    std::printf("la320sim: a \"++\" GPIB controller, the LA320 at address %d\n", options.address);
  }
  // Through a pipe stdout is buffered in blocks; flushing lets a script that waits for this
  // message see it as soon as the line is open.
  std::fflush(stdout);

  // The server is built on the model and the controller on the server. Declared in this order,
  // each is destroyed before the object it was built on.
  px::sim::La320Model model(options.signal, 1, options.sample);
  px::sim::ServeOptions serve;
  serve.pace = options.pace;
  serve.fault = options.fault;
  if (log) {
    // Flushed after each event, so the log can be followed while running and keeps its lines if
    // the process is killed. The FILE must stay open until the loops below have returned.
    serve.log = [log](double timeSeconds, const std::string& event) {
      std::fprintf(log, "%.3f %s\n", timeSeconds, event.c_str());
      std::fflush(log);
    };
  }
  px::sim::LineServer server(model, serve);
  // Built even without --plus, when it is simply not chosen as the endpoint. It shares the
  // server's log function, which is empty when there is no --log.
  px::sim::PlusController controller(server, options.address, serve.log);
  // The cast gives both arms of the conditional a common base type; the result refers to one of
  // the two objects above and copies neither.
  px::sim::LineEndpoint& endpoint =
      options.plus ? static_cast<px::sim::LineEndpoint&>(controller) : server;
  px::sim::LineLoopOptions loop;
  // On a pseudo-terminal a hang-up only means that nobody has the other side open at the moment; a
  // program may open the link again later.
  loop.waitOnHangUp = !options.linkPath.empty();
  loop.sleepMask = &sleepMask;
  bool ok = true;
  if (options.listenText.empty()) {
    ok = px::sim::runLineLoop(fd, endpoint, stopRequested, loop, error);
  } else {
    ok = serveClients(fd, endpoint, loop, sleepMask, error);
  }

  // Reached after a failure as well as after a stop, so the link is removed and the log closed
  // before the error is reported.
  close(fd);
  if (!options.linkPath.empty()) removeLink(slavePath, options.linkPath);
  if (log) std::fclose(log);
  if (!ok) {
    std::fprintf(stderr, "la320sim: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
