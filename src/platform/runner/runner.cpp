// The shared command line and the run around a program's body: options, the script, the
// clock, the backend, the log and the signals.
#include "platform/runner/runner.h"

#include <cctype>
#include <csignal>
#include <cstdio>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace px {

namespace {

// A signal can arrive in the middle of any code, so the handler does no more than leave a mark;
// the shutdown itself runs later, at a yield of the platform.
void onStopSignal(int) {
  noteQuitSignal();
}

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART a blocking read or write that the signal interrupts is resumed instead of
  // failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
}

// A reader that went away (a closed pipe on standard output, the log or a printer) must not
// end the program without its shutdown: the write fails with EPIPE instead, and its caller
// decides (the console drops its output, see Platform::console).
void ignoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

// ownOptions is spliced in as it is, so a text that is not empty must end with a newline, or the
// --help line runs on from it.
std::string usageText(const std::string& programName, const std::string& ownOptions) {
  return "usage: " + programName +
         " [/H] [/E:4 ...] [--script FILE [--start 2026-12-30T09:00:00] [--clock real|virtual]]"
         " [--log FILE]\n"
         "  /...            the graphics adaptor and mouse switches\n"
         "  --script FILE   run headless, typing the keys the script names\n"
         "  --start T       the date and time at which a scripted run starts\n"
         "  --clock C       a scripted run's clock: virtual (the default) or real\n"
         "  --log FILE      write one line per event (keys, beeps, instrument traffic)\n" +
         ownOptions +
         "  --help          this text\n"
         "  --version       the program's name and version\n";
}

// Fills a local copy and assigns it only at the end, so a failure leaves options untouched.
// Parsing goes on after --help, so an unknown argument behind it is still an error. A repeated
// --script, --log, --start or --clock replaces the earlier value, while "/" switches add up.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& options,
                     std::string& error) {
  RunOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so "--log /tmp/x" does
    // not turn /tmp/x into a switch. The reference a still names the option.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (!a.empty() && a[0] == '/') {
      // One blank between switches: "/H" then "/E:4" gives "/H /E:4".
      if (!o.switchText.empty()) o.switchText += ' ';
      o.switchText += a;
    } else if (a == "--script") {
      if (!value(o.scriptPath)) return false;
    } else if (a == "--log") {
      if (!value(o.logPath)) return false;
    } else if (a == "--start") {
      if (!value(o.startTime)) return false;
      // Parsed only as a check; the text is what is kept, and runProgram parses it again for the
      // virtual clock.
      CivilTime t{};
      if (!parseCivilTime(o.startTime.c_str(), t)) {
        error = "--start: not a date and time of the form 2026-12-30T09:00:00: " + o.startTime;
        return false;
      }
    } else if (a == "--clock") {
      std::string clock;
      if (!value(clock)) return false;
      if (clock != "real" && clock != "virtual") {
        error = "--clock: real or virtual, not " + clock;
        return false;
      }
      o.realClock = clock == "real";
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      error = "unknown argument: " + a;
      return false;
    }
  }
  options = o;
  return true;
}

int runProgram(int argc, char** argv, const std::string& programName, const ProgramBody& body,
               const std::string& ownOptions) {
  ignoreBrokenPipes();
  // With argc 0 there is no program name to skip, and the range is empty.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  RunOptions options;
  std::string error;
  if (!parseRunOptions(args, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", programName.c_str(), error.c_str(),
                 usageText(programName, ownOptions).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText(programName, ownOptions).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    // The command's name, as it is typed.
    std::string command = programName;
    // tolower is undefined for a negative char, hence the cast to unsigned char first.
    for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::printf("%s %s\n", command.c_str(), PX730_VERSION);
    return 0;
  }

  std::unique_ptr<Script> script;
  if (!options.scriptPath.empty()) {
    script = std::make_unique<Script>();
    // load takes a non-empty error as a failure, so error must still be empty here; a successful
    // parseRunOptions never writes to it.
    if (!script->load(options.scriptPath, error)) {
      std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
      return 2;
    }
  }

  std::unique_ptr<Clock> clock;
  if (script && !options.realClock) {
    CivilTime start{};
    parseCivilTime(options.startTime.c_str(), start);  // checked by parseRunOptions
    clock = makeVirtualClock(start);
  } else {
    clock = makeRealClock();
  }
  // The script picks both clock and backend, so both choices must come before it is moved into the
  // platform, which leaves this pointer null.
  std::unique_ptr<Backend> backend = script ? makeHeadlessBackend() : makeSdlBackend();

  Platform platform(programName, options.switchText, std::move(clock), std::move(backend),
                    std::move(script));
  if (!options.logPath.empty() && !platform.openLog(options.logPath, error)) {
    std::fprintf(stderr, "%s: cannot write the log: %s\n", programName.c_str(), error.c_str());
    return 2;
  }
  // Until here a stop signal ends the process at once; from here on it is only noted, and the
  // platform has to yield to act on it.
  installStopSignals();
  // Platform::exit never returns, so the caller gets a code back only from the early returns
  // above: 0 for --help and --version, 2 for bad options, script or log.
  platform.exit(body(platform));
}

}  // namespace px
