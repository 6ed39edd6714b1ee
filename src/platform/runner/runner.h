// The command line both programs share, and the run around a program's body:
//
//   prog [/H] [/E:4 ...] [--script FILE [--start 2026-12-30T09:00:00] [--clock real]]
//        [--log FILE]
//
// Without --script the program runs in a window on the real clock; with it, headless on a
// virtual clock (unless --clock real), driven by the script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace px {

struct RunOptions {
  std::string switchText;  // the "/" switches, joined
  std::string scriptPath;  // empty: a normal run in a window
  std::string logPath;
  std::string startTime = "2026-12-30T09:00:00";
  bool realClock = false;  // only read with a script
  bool help = false;       // --help: print the usage text and end
  bool version = false;    // --version: print "NAME VERSION" and end
};

// The usage text (ends with a newline); ownOptions are the program's own lines, shown before
// --help.
std::string usageText(const std::string& programName, const std::string& ownOptions = "");

// Parses the arguments after the program name; false with a message in error.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& options, std::string& error);

using ProgramBody = std::function<int(Platform&)>;

// Builds the platform for the options and runs the body; returns the exit code. Bad options
// or a script that cannot be read or does not parse end with a message on standard error and
// code 2. SIGPIPE is ignored from the start: a closed standard output never ends the run.
// ownOptions: the usage lines of the options the program takes out of argv itself.
int runProgram(int argc, char** argv, const std::string& programName, const ProgramBody& body,
               const std::string& ownOptions = "");

}  // namespace px
