// Scripts of scripted runs: parsed whole before the program starts, then played against
// program time at each yield.
#include "platform/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/kit/png_writer.h"

namespace px {

namespace {

std::string_view trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool parseCount(std::string_view word, int& count) {
  if (word.size() < 2 || word.size() > 5 || word[0] != 'x') return false;
  count = 0;
  for (char c : word.substr(1)) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + (c - '0');
  }
  return count >= 1;
}

// One line of a script, cut into its words; the parse of its command adds what it means to
// lines (a key line as many keys as it types) or says what is wrong with it.
struct CommandLine {
  std::string_view text;  // the line, blanks around it taken off
  std::vector<std::string_view> words;
  int number;
};
using CommandParse = std::string (*)(const CommandLine& line, std::vector<ScriptLine>& lines);

ScriptLine scriptLine(ScriptLine::Kind kind, int number, KeyStroke key = {}) {
  ScriptLine out;
  out.kind = kind;
  out.number = number;
  out.key = key;
  return out;
}

std::string hexByte(unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  return hex;
}

std::string parseKey(const CommandLine& line, std::vector<ScriptLine>& lines) {
  const auto& w = line.words;
  if (w.size() < 2 || w.size() > 3) return "key needs a key name and an optional count (x3)";
  const auto key = keyFromName(w[1]);
  if (!key) return "unknown key \"" + std::string(w[1]) + "\"";
  int count = 1;
  if (w.size() == 3 && !parseCount(w[2], count)) {
    return "bad repeat count \"" + std::string(w[2]) + "\"";
  }
  const ScriptLine out = scriptLine(ScriptLine::kKey, line.number, *key);
  lines.insert(lines.end(), static_cast<size_t>(count), out);
  return {};
}

std::string parseType(const CommandLine& line, std::vector<ScriptLine>& lines) {
  // Everything after "type " is typed, inner spaces included.
  std::string_view typed = line.text.substr(4);
  if (!typed.empty()) typed.remove_prefix(1);
  if (typed.empty()) return "type needs a text";
  for (char c : typed) {
    const auto key = keyFromName(std::string_view(&c, 1));
    if (!key) {
      return "cannot type the character " + hexByte(static_cast<unsigned char>(c)) + " (use key)";
    }
    lines.push_back(scriptLine(ScriptLine::kKey, line.number, *key));
  }
  return {};
}

std::string parseWait(const CommandLine& line, std::vector<ScriptLine>& lines) {
  if (line.words.size() != 2) return "wait needs a number of seconds";
  const std::string number(line.words[1]);
  char* stop = nullptr;
  errno = 0;
  const double seconds = std::strtod(number.c_str(), &stop);
  if (stop == number.c_str() || *stop != '\0' || errno != 0 || !std::isfinite(seconds) ||
      seconds < 0) {
    return "bad number of seconds \"" + number + "\"";
  }
  ScriptLine out = scriptLine(ScriptLine::kWait, line.number);
  out.seconds = seconds;
  lines.push_back(out);
  return {};
}

std::string parseShot(const CommandLine& line, std::vector<ScriptLine>& lines) {
  if (line.words.size() != 2) return "shot needs one file name";
  // A control character in a file name is a line ending of another system (a lone CR) or
  // damage, never a name anyone means.
  for (char c : line.words[1]) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      return "the file name of shot holds the control character " + hexByte(u);
    }
  }
  ScriptLine out = scriptLine(ScriptLine::kShot, line.number);
  out.path = std::string(line.words[1]);
  lines.push_back(out);
  return {};
}

std::string parseQuit(const CommandLine& line, std::vector<ScriptLine>& lines) {
  if (line.words.size() != 1) return "quit takes nothing after it";
  lines.push_back(scriptLine(ScriptLine::kQuit, line.number));
  return {};
}

struct ScriptCommand {
  std::string_view name;
  CommandParse parse;
};
constexpr ScriptCommand kCommands[] = {
    {"key", parseKey},   {"type", parseType}, {"wait", parseWait},
    {"shot", parseShot}, {"quit", parseQuit},
};

}  // namespace

bool Script::parse(const std::string& text, std::string& error) {
  lines_.clear();
  next_ = 0;
  waiting_ = false;
  std::vector<ScriptLine> lines;
  int number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view raw(text.data() + pos, end - pos);
    pos = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view trimmed = trim(raw);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const CommandLine line{trimmed, words(trimmed), number};
    const std::string_view name = line.words[0];
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const ScriptCommand& c) { return c.name == name; });
    const std::string why = command == std::end(kCommands)
                                ? "unknown command \"" + std::string(name) + "\""
                                : command->parse(line, lines);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  lines_ = std::move(lines);
  return true;
}

bool Script::load(const std::string& path, std::string& error) {
  // Opened without waiting (a pipe with no writer would hold the start-up) and checked on
  // the open file, so that what is read is what was checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string text;
  const std::string tooLarge = path + ": is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                               " MB, more than a script may hold";
  if (::fstat(fd, &st) != 0) {
    error = path + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = path + ": is a folder, not a script file";
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a pipe may never end (/dev/zero): only a file of known size is read.
    error = path + ": is not a regular file; a script must be one";
  } else if (st.st_size > kMaxScriptBytes) {
    error = tooLarge;
  } else {
    // The file may grow while it is read: never more than the bound and one byte.
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = path + ": " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > static_cast<size_t>(kMaxScriptBytes)) {
        error = tooLarge;
        break;
      }
    }
  }
  ::close(fd);
  if (!error.empty()) return false;
  if (!parse(text, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void Script::run(double now, KeyBuffer& keys, const Framebuffer& screen, bool& quit,
                 std::string& error) {
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_];
    switch (line.kind) {
      case ScriptLine::kKey:
        if (!keys.push(line.key)) return;  // waits for room in the buffer
        break;
      case ScriptLine::kWait:
        if (!waiting_) {
          waiting_ = true;
          waitUntil_ = now + line.seconds;
        }
        if (now < waitUntil_) return;
        waiting_ = false;
        break;
      case ScriptLine::kShot: {
        std::string why;
        if (!writePng(screen, line.path, why)) {
          error = "line " + std::to_string(line.number) + ": " + why;
        }
        break;
      }
      case ScriptLine::kQuit:
        // The keys typed before the quit are the program's to take first (a picture of F12,
        // the last key of a dialogue); a program that takes none ends after kQuitGraceSeconds.
        if (!keys.empty()) {
          if (!waiting_) {
            waiting_ = true;
            waitUntil_ = now + kQuitGraceSeconds;
          }
          if (now < waitUntil_) return;
        }
        waiting_ = false;
        next_ = lines_.size();
        quit = true;
        return;
    }
    ++next_;
    if (!error.empty()) return;
  }
}

double Script::wakeTime() const {
  return waiting_ ? waitUntil_ : std::numeric_limits<double>::infinity();
}

}  // namespace px
