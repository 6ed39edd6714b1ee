// la320term: a terminal to the lock-in over PX730's own line, transports and command layer.
// Each line typed goes out framed as PX730 frames its commands and the reply comes back
// with the exchange's time; --probe greets the lock-in and reads its settings in words.
// Exit status 0 done, 1 the line cannot be opened, the link was lost or the probe found no
// sensible answer, 2 a bad command line.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/configuration.h"
#include "app/instrument_line.h"
#include "app/lockin_probe.h"
#include "core/program.h"
#include "formats/config_file.h"
#include "link/transport.h"
#include "platform/clock.h"
#include "platform/devices/line_editor.h"
#include "platform/devices/serial_port.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

// These are the process's exit statuses, which scripts can test. parseOptions returns kDone also
// for "go on", so main must still look at help and version.
constexpr int kDone = 0;
constexpr int kLinkFault = 1;
constexpr int kUsageFault = 2;

constexpr const char* kUsage =
    "usage: la320term [LINE] [--probe | -c \"COMMANDS\"]\n"
    "A terminal to the LA320 over the line PX730 uses: PX730.CFG in the working folder with\n"
    "PX730_COM1, PX730_COM2, PX730_GPIB and PX730_REPLY_TIMEOUT_MS, or the line named here:\n"
    "  --com N          RS-232 on COM1 or COM2 (its device from PX730_COM1 / PX730_COM2)\n"
    "  --device DEV     RS-232 on the serial device DEV, or tcp:HOST:PORT\n"
    "  --gpib ADAPTER   GPIB: emulated, linux-gpib[:BOARD], plus:DEVICE or plus:tcp:HOST:PORT\n"
    "  --address N      the lock-in's GPIB address, 0..30 (with --gpib, or over PX730.CFG's)\n"
    "What it does:\n"
    "  (nothing)        each line read is sent (blanks dropped, \"$\" ends it, \";\" joins\n"
    "                   commands) and the reply printed with the exchange's time in ms;\n"
    "                   line editing and history at a terminal, plain lines from a pipe\n"
    "  -c \"q;f\"         send one line, print its reply and end\n"
    "  --probe          greet the lock-in and read the status poll's settings in words;\n"
    "                   exit status 0 when it answered sensibly, 1 with the reason when not\n"
    "  --help, --version\n"
    "exit status: 0 done; 1 the line cannot be opened, the link was lost or the probe found\n"
    "no sensible answer; 2 a bad command line\n";

struct Options {
  int com = 0;  // 1 or 2; 0 not given
  std::string device, gpib;
  // -1 means not given; 0 cannot serve for that, being a valid GPIB address.
  int address = -1;
  bool probe = false, help = false, version = false;
  bool hasCommand = false;
  std::string command;
};

// Returns the status so that a caller can report and leave in one return statement.
int usageFault(const std::string& why) {
  std::fprintf(stderr, "la320term: %s\nla320term --help lists the options\n", why.c_str());
  return kUsageFault;
}

// Takes digits only, so "-1", "+5" and " 7" are refused while "007" gives 7. The limit of three
// characters keeps atoi from overflowing. The value is stored before the range test, so it means
// something only when the result is true.
bool wholeNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

int parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference and moves it past the value taken. A missing or empty value is
    // refused, but one that looks like an option is not: "--device --probe" names a device
    // "--probe".
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc || *argv[i + 1] == '\0') return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--probe") {
      o.probe = true;
    } else if (a == "-c") {
      if (!value(o.command)) return usageFault("-c needs the commands to send");
      o.hasCommand = true;
    } else if (a == "--com") {
      if (!value(v) || !wholeNumber(v, 1, 2, o.com)) return usageFault("--com takes 1 or 2");
    } else if (a == "--device") {
      if (!value(o.device)) return usageFault("--device needs the serial device");
    } else if (a == "--gpib") {
      if (!value(o.gpib)) return usageFault("--gpib needs what drives the bus");
    } else if (a == "--address") {
      if (!value(v) || !wholeNumber(v, 0, 30, o.address))
        return usageFault("--address takes the lock-in's GPIB address, 0 to 30");
    } else {
      return usageFault("unknown argument \"" + a + "\"");
    }
  }
  // Leaves before the combination checks, so "--help --probe -c q" still prints the help. An
  // unknown argument is reported even beside --help, because the loop has been through all of them
  // by now.
  if (o.help || o.version) return kDone;
  if (o.probe && o.hasCommand) return usageFault("--probe and -c do not go together");
  // --com together with --device is allowed: the first then picks the port and the second the
  // device behind it.
  if (!o.gpib.empty() && (o.com != 0 || !o.device.empty()))
    return usageFault("--gpib names a GPIB line; --com and --device a serial one");
  // --address without --gpib passes, since it may replace the address read from PX730.CFG.
  if (o.address >= 0 && (o.com != 0 || !o.device.empty()))
    return usageFault("--address belongs to a GPIB line");
  return kDone;
}

// GPIB forms its talk addresses from 64 and its listen addresses from 32: address 8 gives 72 and
// 40. Both are set together so they keep naming the same instrument.
void setLockinAddress(px::LinkConfig& link, int address) {
  link.lockinTalkAddress = static_cast<int16_t>(64 + address);
  link.lockinListenAddress = static_cast<int16_t>(32 + address);
}

// The line from the options, or from PX730.CFG and the settings. False with the message
// said on stderr.
bool chooseLine(const Options& o, px::Program& p, px::LineChoice& choice) {
  std::string error;
  // An address alone does not name a line; it only modifies the one from the configuration file.
  const bool named = o.com != 0 || !o.device.empty() || !o.gpib.empty();
  const bool configured = p.platform.dos().fileExists(px::kConfigFileName);
  // A damaged file matters only when the line is not named here.
  const bool fileRead = configured && px::readConfigFile(p.platform.dos(), p.link, error);
  if (configured && !fileRead && !named) {
    std::fprintf(stderr, "la320term: %s\n", error.c_str());
    return false;
  }
  if (!named) {
    if (!configured) {
      std::fprintf(stderr,
                   "la320term: no %s in this folder: name the line with --com, --device or "
                   "--gpib\n",
                   px::kConfigFileName);
      return false;
    }
    // Must come before lineFromSettings, which works from p.link, and after the file was read,
    // which would otherwise overwrite it.
    if (o.address >= 0) setLockinAddress(p.link, o.address);
    if (!px::lineFromSettings(p.link, choice, error)) {
      std::fprintf(stderr, "la320term: %s\n", error.c_str());
      return false;
    }
    return true;
  }
  // Filled apart and copied out at the end, so a failure on this path leaves the caller's choice
  // untouched.
  px::LineChoice c;
  c.timeoutMs = px::replyTimeoutMsFrom(std::getenv("PX730_REPLY_TIMEOUT_MS"));
  if (!o.gpib.empty()) {
    // On failure the message is cut after its first '='. If it has none, npos + 1 wraps to 0 and
    // the whole message is printed.
    if (!px::parseGpibChoice(o.gpib.c_str(), c.gpib, error)) {
      // The message quotes the setting; here it is the option.
      std::fprintf(stderr, "la320term: --gpib %s\n", error.substr(error.find('=') + 1).c_str());
      return false;
    }
    c.gpibBy = "--gpib";
    // The card of PX730.CFG's GPIB selector, else the National Instruments card.
    const px::TransportKind fromFile = px::transportKindFor(p.link.transportSelector);
    // True only if the file could be read and its selector is neither a COM port nor the demo.
    // Only then are the file's card and addresses used for the line named by --gpib.
    const bool gpibFile = fileRead && fromFile != px::TransportKind::kCom1 &&
                          fromFile != px::TransportKind::kCom2 &&
                          fromFile != px::TransportKind::kDemo;
    if (!gpibFile) p.link.transportSelector = px::selector::kNationalGpib;
    // Derived after the selector may have been replaced, so the kind and p.link agree.
    c.kind = px::transportKindFor(p.link.transportSelector);
    if (o.address >= 0) {
      setLockinAddress(p.link, o.address);
    } else if (!gpibFile) {
      // Without a GPIB set-up in the file there is no address to fall back on, so it has to come
      // from the command line.
      std::fprintf(stderr, "la320term: --gpib needs --address N, the lock-in's GPIB address\n");
      return false;
    }
  } else {
    // --device alone counts as COM1. With "--com 2 --device DEV" the line is COM2 on DEV, and the
    // environment is not asked for a path.
    const int port = o.com != 0 ? o.com : 1;
    c.kind = port == 1 ? px::TransportKind::kCom1 : px::TransportKind::kCom2;
    p.link.transportSelector = port == 1 ? px::selector::kCom1 : px::selector::kCom2;
    if (!o.device.empty()) {
      c.device = o.device;
      c.deviceBy = "--device";
    } else {
      const std::string setting = port == 1 ? "PX730_COM1" : "PX730_COM2";
      const char* value = std::getenv(setting.c_str());
      // Records which setting named the device. An unset or empty variable leaves it blank, while
      // the path still comes from comDevicePath.
      c.deviceBy = value != nullptr && *value != '\0' ? setting : "";
      c.device = px::comDevicePath(port);
    }
  }
  choice = c;
  return true;
}

// One line out, its reply back. False when the link is lost (said on stderr).
bool exchange(px::Program& p, const px::LineChoice& choice, const std::string& line) {
  using Clock = std::chrono::steady_clock;
  // The steady clock is not moved by changes to the system time. The interval covers both sending
  // the line and waiting for the reply.
  const auto start = Clock::now();
  std::string sent, received;
  px::LinkOutcome outcome = p.transport->sendLine(line, sent);
  // The reply is awaited only if the line went out; a failed send goes straight to the switch with
  // its own outcome.
  if (outcome == px::LinkOutcome::kDone) outcome = p.transport->readLine(received);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const std::string where = px::describeLine(choice, p.link);
  switch (outcome) {
    case px::LinkOutcome::kDone:
      std::printf("%s  (%.1f ms)\n", px::shownReply(received).c_str(), ms);
      break;
    case px::LinkOutcome::kTimedOut:
      // A setting answers nothing; a query that gets nothing is what PX730 calls a lost link.
      std::printf("(no reply within %d ms from %s)\n", choice.timeoutMs, where.c_str());
      // Not treated as a failure: the function goes on to return true, so the terminal takes the
      // next line and -c ends with status 0 even without a reply.
      break;
    case px::LinkOutcome::kLineGone:
      // Pushes out the replies printed so far, so they come before the error message when both
      // streams go to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "la320term: the link is lost: the line %s went away\n", where.c_str());
      return false;
  }
  std::fflush(stdout);
  return true;
}

// What the probe read is printed before the verdict, also when it failed, so the user sees how far
// it got. The verdict goes to stdout on success and to stderr with the reason otherwise.
int probe(px::Program& p, const px::LineChoice& choice) {
  const std::string where = px::describeLine(choice, p.link);
  std::printf("probing the LA320 on %s\n", where.c_str());
  const px::ProbeResult r = px::probeLockin(p);
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (r.answered) {
    std::printf("the lock-in answered sensibly\n");
    return kDone;
  }
  std::fprintf(stderr, "la320term: %s: %s\n", where.c_str(), r.reason.c_str());
  return kLinkFault;
}

}  // namespace

// SIGPIPE is ignored before anything is opened, so a write to a connection that has closed returns
// an error instead of killing the process. Help and version are answered before the platform and
// the line are set up.
int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  Options o;
  if (const int status = parseOptions(argc, argv, o); status != kDone) return status;
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kDone;
  }
  if (o.version) {
    std::printf("la320term %s\n", PX730_VERSION);
    return kDone;
  }

  // The program is built on the platform, and the line declared further down is started on the
  // program; destruction runs in reverse, so the line goes first and the platform last.
  px::Platform platform("la320term", "", px::makeRealClock(), px::makeHeadlessBackend(), nullptr);
  px::Program p(platform);
  // A lost link ends what is under way; the probe and the terminal say so themselves.
  p.hooks.linkLost = [](px::Program&) {};
  px::LineChoice choice;
  // Besides choice this fills p.link, which the line's description uses, so it has to run before
  // line.start. Finding no line to use gives status 1, not the 2 of a bad command line.
  if (!chooseLine(o, p, choice)) return kLinkFault;
  px::InstrumentLine line;
  std::string error;
  // exchange works through p.transport, so nothing may be sent before this has succeeded.
  if (!line.start(p, choice, error)) {
    std::fprintf(stderr, "la320term: %s\n", error.c_str());
    return kLinkFault;
  }

  if (o.probe) return probe(p, choice);
  if (o.hasCommand) return exchange(p, choice, o.command) ? kDone : kLinkFault;

  px::LineEditor editor("la320> ");
  // Tests the input, not the output: with commands piped in, the banner is left out.
  if (::isatty(STDIN_FILENO) == 1) {
    std::printf("la320term on %s; replies within %d ms; Ctrl-D ends\n",
                px::describeLine(choice, p.link).c_str(), choice.timeoutMs);
  }
  std::string text;
  while (editor.next(text)) {
    // A line of blanks would send no command and only wait out the reply timeout, so it is
    // skipped.
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    // A lost link ends the session with status 1, while the end of the input leaves the loop and
    // gives 0. A timeout does neither, and the next line is read.
    if (!exchange(p, choice, text)) return kLinkFault;
  }
  return kDone;
}
