// lidtool: the data files px730 writes, for other tools. "info" shows the header in words,
// "csv" writes the samples as CSV, "check" says whether the file is sound (the checks of
// px730's recall). Exit status 0 done, 1 the file cannot be read, is damaged or the output
// cannot be written, 2 a bad command line.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/lid_file.h"
#include "formats/lid_report.h"

namespace {

constexpr int kDone = 0;
constexpr int kFileFault = 1;
constexpr int kUsageFault = 2;

constexpr const char* kUsage =
    "usage: lidtool COMMAND FILE.lid\n"
    "  info FILE.lid              the header in words: saved date and time, samples, the\n"
    "                             quantity of each trace, timing, the ramps of X5 and X6\n"
    "  csv FILE.lid [-o OUT.csv]  the samples as CSV: index,ticks,time_s and one column per\n"
    "                             trace (output_V, magnitude_V, phase_deg, frequency_Hz,\n"
    "                             X1_V .. X6_V, Temp1, Temp2); to standard output without -o\n"
    "  check FILE.lid             \"FILE.lid: ok\", or one line per fault found\n"
    "  --help                     this text\n"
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

// Reads the whole file, refusing a folder and anything longer than a data file can be
// without reading past that bound. False with the reason in why.
bool readDataFile(const std::string& path, std::string& bytes, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string tooLong =
      "longer than a data file can be (at most " + std::to_string(px::kLidMaxFileBytes) + " bytes)";
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "is a folder, not a data file";
  } else if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > px::kLidMaxFileBytes) {
    why = tooLong;
  } else {
    // Devices and pipes have no size to look at first: read one byte past the bound at most.
    bytes.resize(px::kLidMaxFileBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (why.empty() && got > px::kLidMaxFileBytes) why = tooLong;
  }
  ::close(fd);
  return why.empty();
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

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int writeStandardOutput(const std::string& text) {
  if (!writeAll(STDOUT_FILENO, text)) {
    return fileFault("standard output", std::string("cannot write: ") + std::strerror(errno));
  }
  return kDone;
}

// Writes text to path through a temporary file beside it, renamed over it when complete, so
// that a failed write leaves any earlier file of that name as it was.
int writeOutputFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fileFault(path, std::string("cannot write: ") + std::strerror(errno));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return fileFault(path, std::string("cannot write: ") + std::strerror(error));
  }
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
      return usageFault("one data file at a time: \"" + arg + "\" is one too many");
    }
  }
  if (cl.file.empty()) return usageFault(cl.command + " needs a data file (FILE.lid)");
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (lidtool csv x.lid | head) gives a write error, not a kill.
  ::signal(SIGPIPE, SIG_IGN);

  CommandLine cl;
  bool help = false;
  if (const int status = parseCommandLine(argc, argv, cl, help); status != kDone) return status;
  if (help) return writeStandardOutput(kUsage);

  auto contents = std::make_unique<px::LidContents>();
  if (cl.command == "check") {
    std::string bytes, why;
    if (!readDataFile(cl.file, bytes, why)) return fileFault(cl.file, why);
    std::vector<std::string> faults;
    std::string report;
    if (px::decodeLid(bytes, *contents, faults)) {
      report = cl.file + ": ok\n";
    } else {
      for (const std::string& f : faults) report += cl.file + ": " + f + "\n";
    }
    const int written = writeStandardOutput(report);
    return faults.empty() ? written : kFileFault;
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
