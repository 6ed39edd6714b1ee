// PX730: the acquisition program beside the LA320 lock-in amplifier.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "core/program.h"
#include "platform/runner/runner.h"

namespace {

// Takes "--csv FILE" out of the arguments (the runner reads the others); PX730_CSV when the
// option is not there. False when the option has no file.
bool takeCsvOption(std::vector<char*>& args, std::string& csvPath) {
  const char* env = std::getenv("PX730_CSV");
  csvPath = env ? env : "";
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::string_view(args[i]) != "--csv") continue;
    if (i + 1 >= args.size() || *args[i + 1] == '\0') return false;
    csvPath = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    --i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string csvPath;
  if (!takeCsvOption(args, csvPath)) {
    std::fprintf(stderr, "PX730: --csv needs the name of the CSV file to write\n");
    return 2;
  }
  args.push_back(nullptr);
  return px::runProgram(
      static_cast<int>(args.size()) - 1, args.data(), "PX730",
      [&csvPath](px::Platform& platform) {
        px::Program program(platform);
        return px::runPx730(program, csvPath);
      },
      "  --csv FILE      append each stored sample to FILE as a CSV row (or PX730_CSV)\n");
}
