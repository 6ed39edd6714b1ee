// lidtool on a data file from anywhere: "check", "info" and "csv" agree on whether the file
// is sound (exit status 0, or 1 with a message for a damaged one, never anything else), the
// report says why for every refusal, and the CSV of a sound file holds one row per sample
// whose values read back as the very floats of the file. lidtool's own main runs here,
// renamed, on a file in the scratch folder, its standard output caught in memory.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/lid_file.h"
#include "formats/lid_report.h"
#include "fuzz_support.h"

int lidtoolMain(int argc, char** argv);

namespace {

struct Run {
  int status;
  std::string out;
};

// lidtool with these arguments, what it writes on standard output caught.
Run lidtool(std::vector<std::string> args) {
  static const int memory = memfd_create("lidtool-out", MFD_CLOEXEC);
  if (memory < 0) px::fuzz::fail("memfd_create");
  std::fflush(stdout);
  ftruncate(memory, 0);
  lseek(memory, 0, SEEK_SET);
  const int saved = dup(STDOUT_FILENO);
  dup2(memory, STDOUT_FILENO);
  std::vector<char*> argv;
  args.insert(args.begin(), "lidtool");
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // stderr takes lidtool's messages; they are not wanted here.
  const int savedErr = dup(STDERR_FILENO);
  static const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, STDERR_FILENO);
  Run run{lidtoolMain(static_cast<int>(args.size()), argv.data()), {}};
  std::fflush(stderr);
  dup2(savedErr, STDERR_FILENO);
  close(savedErr);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  const off_t length = lseek(memory, 0, SEEK_END);
  run.out.resize(static_cast<size_t>(length));
  if (length > 0 && pread(memory, run.out.data(), run.out.size(), 0) != length) {
    px::fuzz::fail("cannot read lidtool's output back");
  }
  return run;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(separator, at);
    out.emplace_back(
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

bool sameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || px::fuzz::sameBits(a, b);
}

void checkCsv(const std::string& csv, const px::LidContents& c) {
  const px::TraceStore& t = c.store;
  FUZZ_REQUIRE(!csv.empty() && csv.back() == '\n', "the CSV does not end its last line");
  const std::vector<std::string> lines =
      split(std::string_view(csv).substr(0, csv.size() - 1), '\n');
  std::vector<int> traces;
  for (int k = 1; k <= 3; ++k) {
    if (!t.isEmpty(k)) traces.push_back(k);
  }
  FUZZ_REQUIRE(lines.size() == static_cast<size_t>(t.pointCount()) + 1,
               "the CSV has " + std::to_string(lines.size()) + " lines for " +
                   std::to_string(t.pointCount()) + " samples");
  const std::vector<std::string> names = split(lines[0], ',');
  FUZZ_REQUIRE(names.size() == 3 + traces.size(),
               "the CSV's column line " + px::fuzz::shown(lines[0]));
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], ',');
    FUZZ_REQUIRE(cells.size() == names.size(),
                 "row " + std::to_string(i) + " has another number of columns");
    const int index = static_cast<int>(i);
    FUZZ_REQUIRE(
        cells[0] == std::to_string(index) && cells[1] == std::to_string(t.sampleTicks[index]),
        "row " + std::to_string(i) + " does not begin with its index and ticks");
    for (size_t j = 0; j < traces.size(); ++j) {
      const std::string& cell = cells[3 + j];
      char* end = nullptr;
      const float v = std::strtof(cell.c_str(), &end);
      FUZZ_REQUIRE(end == cell.c_str() + cell.size(),
                   "row " + std::to_string(i) + " holds " + px::fuzz::shown(cell));
      const float stored = t.trace[static_cast<size_t>(traces[j])][index];
      FUZZ_REQUIRE(sameFloat(v, stored), "row " + std::to_string(i) + " holds " +
                                             px::fuzz::shown(cell) + ", not the float of the file");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = (px::fuzz::ScratchFolder::path() / "FUZZ.lid").string();
  px::fuzz::writeFile(file, bytes);

  auto contents = std::make_unique<px::LidContents>();
  std::vector<std::string> faults;
  const bool sound = px::decodeLid(bytes, *contents, faults);

  const Run check = lidtool({"check", file});
  const Run info = lidtool({"info", file});
  const Run csv = lidtool({"csv", file});
  if (!sound && bytes.size() > px::kLidMaxFileBytes) {
    // Refused before it is read whole: the reason goes to stderr alone.
    FUZZ_REQUIRE(check.status == 1 && info.status == 1 && csv.status == 1 && check.out.empty() &&
                     info.out.empty() && csv.out.empty(),
                 "a file longer than a data file can be is not refused");
    return 0;
  }
  if (!sound) {
    FUZZ_REQUIRE(check.status == 1 && info.status == 1 && csv.status == 1,
                 "a damaged file is not refused with status 1 by every command");
    FUZZ_REQUIRE(info.out.empty() && csv.out.empty(), "a damaged file gave output");
    FUZZ_REQUIRE(check.out.find(": ") != std::string::npos && check.out.back() == '\n' &&
                     split(check.out.substr(0, check.out.size() - 1), '\n').size() == faults.size(),
                 "check does not list every fault: " + px::fuzz::shown(check.out));
    return 0;
  }
  FUZZ_REQUIRE(check.status == 0 && check.out == file + ": ok\n", "a sound file does not check ok");
  FUZZ_REQUIRE(info.status == 0 && csv.status == 0, "a sound file is refused by info or csv");
  for (const std::string& line : split(info.out, '\n')) {
    for (unsigned char ch : line) {
      FUZZ_REQUIRE(ch >= 0x20 && ch != 0x7F,
                   "info writes a control character: " + px::fuzz::shown(line));
    }
  }
  checkCsv(csv.out, *contents);
  return 0;
}
