// A script of a scripted run, from anywhere: the parser takes it whole or refuses it with a
// line number inside the text, and what it takes means the same when written out again line
// by line (key names, seconds, paths) and parsed anew.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/script.h"

namespace {

using px::ScriptLine;

// Gives entry i of the list line i + 1 of the text, whatever line it was parsed from, so blank or
// skipped lines of the source do not come back.
std::string written(const std::vector<ScriptLine>& lines) {
  std::string out;
  for (const ScriptLine& l : lines) {
    switch (l.kind) {
      case ScriptLine::kKey:
        out += "key " + px::keyName(l.key) + "\n";
        break;
      case ScriptLine::kWait: {
        char seconds[40];
        // Seventeen significant digits bring a finite double back exactly, which lets sameLine
        // compare seconds with ==; 0.1 goes out as 0.10000000000000001.
        std::snprintf(seconds, sizeof seconds, "%.17g", l.seconds);
        out += std::string("wait ") + seconds + "\n";
        break;
      }
      case ScriptLine::kShot:
        out += "shot " + l.path + "\n";
        break;
      case ScriptLine::kQuit:
        out += "quit\n";
        break;
    }
  }
  return out;
}

// The line number is left out because written() renumbers. Comparing seconds with == relies on the
// earlier finite check, since a NaN never equals itself.
bool sameLine(const ScriptLine& a, const ScriptLine& b) {
  return a.kind == b.kind && a.key.character == b.key.character &&
         a.key.scanCode == b.key.scanCode && a.seconds == b.seconds && a.path == b.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Counting starts at 1 because text without a newline is still one line; "quit\n" counts as 2,
  // so a number naming the empty end line is accepted.
  size_t lineCount = 1;
  for (char c : text) lineCount += c == '\n';

  px::Script script;
  std::string error;
  if (!script.parse(text, error)) {
    int number = 0;
    FUZZ_REQUIRE(std::sscanf(error.c_str(), "line %d: ", &number) == 1 && number >= 1 &&
                     static_cast<size_t>(number) <= lineCount,
                 "a refusal without the number of a line of the text: " + px::fuzz::shown(error));
    FUZZ_REQUIRE(script.lines().empty(), "a refused script keeps lines");
    return 0;
  }
  int last = 0;
  for (const ScriptLine& l : script.lines()) {
    // Numbers may repeat but not fall back, as the comparison with last is not strict.
    FUZZ_REQUIRE(
        l.number >= last && l.number >= 1 && static_cast<size_t>(l.number) <= lineCount,
        "a line numbered " + std::to_string(l.number) + " out of order or outside the text");
    last = l.number;
    if (l.kind == ScriptLine::kWait) {
      FUZZ_REQUIRE(std::isfinite(l.seconds) && l.seconds >= 0, "a wait of no sensible length");
    }
    if (l.kind == ScriptLine::kShot) {
      bool plain = !l.path.empty();
      // Read as unsigned, bytes from 0x80 up count as above the blank, so non-ASCII paths pass
      // while blanks, control characters and DEL do not.
      for (unsigned char c : l.path) plain = plain && c > ' ' && c != 0x7F;
      FUZZ_REQUIRE(plain, "a shot path " + px::fuzz::shown(l.path));
    }
  }

  const std::string again = written(script.lines());
  px::Script reparsed;
  FUZZ_REQUIRE(reparsed.parse(again, error),
               "a script written out again is refused: " + error + " in " + px::fuzz::shown(again));
  // Must precede the loop, which indexes both lists by the first one's size.
  FUZZ_REQUIRE(reparsed.lines().size() == script.lines().size(),
               "a script written out again has another number of lines");
  for (size_t i = 0; i < script.lines().size(); ++i) {
    FUZZ_REQUIRE(sameLine(reparsed.lines()[i], script.lines()[i]),
                 "line " + std::to_string(i + 1) +
                     " written out again means something else: " + px::fuzz::shown(again));
  }
  return 0;
}
