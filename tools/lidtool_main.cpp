// lidtool: the data files px730 writes, for other tools. "info" shows the header in words,
// "csv" writes the samples as CSV, "check" says whether the file is sound (the checks of
// px730's recall, and time stamps that never go backwards). A settings file (.lia) takes
// info (each setting in words) and check (the checks of its recall on the Lockin Setup
// screen). Exit status 0 done, 1 the file cannot be read, is damaged or the output cannot be
// written, 2 a bad command line.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/lia_file.h"
#include "formats/lia_report.h"
#include "formats/lid_file.h"
#include "formats/lid_report.h"
#include "tool_files.h"

namespace {

constexpr int kDone = 0;
constexpr int kFileFault = 1;
constexpr int kUsageFault = 2;

constexpr const char* kUsage =
    "usage: lidtool COMMAND FILE.lid | FILE.lia\n"
    "  info FILE.lid              the header in words: saved date and time, samples, the\n"
    "                             quantity of each trace, timing, the ramps of X5 and X6\n"
    "  info FILE.lia              a settings file in words: each setting with its unit, the\n"
    "                             saved date and time\n"
    "  csv FILE.lid [-o OUT.csv]  the samples as CSV: index,ticks,time_s and one column per\n"
    "                             trace (output_V, magnitude_V, phase_deg, frequency_Hz,\n"
    "                             X1_V .. X6_V, Temp1, Temp2); to standard output without -o\n"
    "  check FILE.lid             \"FILE.lid: ok\", or one line per fault found\n"
    "  check FILE.lia             the same for a settings file: what its recall refuses\n"
    "  --help                     this text\n"
    "  --version                  the program's name and version\n"
    "exit status: 0 done; 1 the file cannot be read or is damaged, or the output cannot be\n"
    "written; 2 a bad command line\n";

int usageFault(const std::string& why) {
  std::fprintf(stderr, "lidtool: %s\nlidtool --help lists the commands\n", why.c_str());
  return kUsageFault;
}

int fileFault(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "lidtool: %s: %s\n", name.c_str(), why.c_str());
  return kFileFault;
}

bool readDataFile(const std::string& path, std::string& bytes, std::string& why) {
  return px::tools::readWholeFile(path, px::kLidMaxFileBytes, "a data file", "a data file can be",
                                  bytes, why);
}

// Reads and checks the file; on a fault says so on stderr and returns false.
bool loadDataFile(const std::string& path, px::LidContents& contents) {
  std::string bytes, why;
  if (!readDataFile(path, bytes, why)) {
    fileFault(path, why);
    return false;
  }
  std::vector<std::string> faults;
  if (!px::decodeLid(bytes, contents, faults)) {
    for (const std::string& f : faults) fileFault(path, f);
    return false;
  }
  return true;
}

int writeStandardOutput(const std::string& text) {
  if (!px::tools::writeAll(STDOUT_FILENO, text)) {
    return fileFault("standard output", std::string("cannot write: ") + std::strerror(errno));
  }
  return kDone;
}

int writeOutputFile(const std::string& path, const std::string& text) {
  std::string why;
  if (!px::tools::writeFileAtomically(path, text, why))
    return fileFault(path, "cannot write: " + why);
  return kDone;
}

struct CommandLine {
  std::string command, file, output;
  bool hasOutput = false;
};

// kDone with the command line read, or the exit status of a refused one (said on stderr);
// help is set for --help.
int parseCommandLine(int argc, char** argv, CommandLine& cl, bool& help) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      help = true;
      return kDone;
    }
  }
  if (argc < 2) return usageFault("no command given (info, csv or check)");
  cl.command = argv[1];
  if (cl.command != "info" && cl.command != "csv" && cl.command != "check") {
    return usageFault("unknown command \"" + cl.command + "\" (info, csv or check)");
  }
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg == "-o") {
      if (cl.command != "csv") return usageFault("-o belongs to csv only");
      if (cl.hasOutput) return usageFault("-o given twice");
      if (i + 1 >= argc) return usageFault("-o needs the name of the CSV file to write");
      cl.output = argv[++i];
      cl.hasOutput = true;
      if (cl.output.empty()) return usageFault("-o needs the name of the CSV file to write");
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      return usageFault("unknown option \"" + arg + "\"");
    } else if (cl.file.empty()) {
      if (arg.empty()) return usageFault("an empty file name");
      cl.file = arg;
    } else {
      return usageFault("one file at a time: \"" + arg + "\" is one too many");
    }
  }
  if (cl.file.empty()) {
    return usageFault(cl.command + " needs a data file (FILE.lid) or a settings file (FILE.lia)");
  }
  return kDone;
}

// "FILE: ok", or one line per fault; status 1 for a fault.
int checkReport(const std::string& file, const std::vector<std::string>& faults) {
  std::string report;
  if (faults.empty()) {
    report = file + ": ok\n";
  } else {
    for (const std::string& f : faults) report += file + ": " + f + "\n";
  }
  const int written = writeStandardOutput(report);
  return faults.empty() ? written : kFileFault;
}

// A settings file is told by its extension, in any case (px730 writes ".lia").
bool isSettingsFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".lia";
}

int settingsFileCommand(const CommandLine& cl) {
  if (cl.command == "csv") {
    return usageFault(cl.file +
                      " is a settings file, which holds no samples: csv reads data files (.lid)");
  }
  std::string bytes, why;
  if (!px::tools::readWholeFile(cl.file, px::kLiaBytes, "a settings file", "a settings file can be",
                                bytes, why)) {
    return fileFault(cl.file, why);
  }
  px::LiaRecord record;
  std::vector<std::string> faults;
  const bool sound = px::decodeLia(bytes, record, faults);
  if (cl.command == "check") return checkReport(cl.file, faults);
  if (!sound) {
    for (const std::string& f : faults) fileFault(cl.file, f);
    return kFileFault;
  }
  std::string text;
  for (const std::string& line : px::liaInfoLines(record)) text += line + "\n";
  return writeStandardOutput(text);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (lidtool csv x.lid | head) gives a write error, not a kill.
  ::signal(SIGPIPE, SIG_IGN);

  if (px::tools::answeredVersion(argc, argv, "lidtool")) return kDone;
  CommandLine cl;
  bool help = false;
  if (const int status = parseCommandLine(argc, argv, cl, help); status != kDone) return status;
  if (help) return writeStandardOutput(kUsage);

  if (isSettingsFile(cl.file)) return settingsFileCommand(cl);

  auto contents = std::make_unique<px::LidContents>();
  if (cl.command == "check") {
    std::string bytes, why;
    if (!readDataFile(cl.file, bytes, why)) return fileFault(cl.file, why);
    std::vector<std::string> faults;
    if (px::decodeLid(bytes, *contents, faults)) faults = px::lidOrderFaults(*contents);
    return checkReport(cl.file, faults);
  }

  if (!loadDataFile(cl.file, *contents)) return kFileFault;
  if (cl.command == "info") {
    std::string text;
    for (const std::string& line : px::lidInfoLines(*contents)) text += line + "\n";
    return writeStandardOutput(text);
  }
  const std::string csv = px::lidCsv(*contents);
  return cl.hasOutput ? writeOutputFile(cl.output, csv) : writeStandardOutput(csv);
}
