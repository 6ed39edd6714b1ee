// Scripts of scripted runs: keys to type, program time to let pass, screenshots, quit.
//
//   # a comment
//   key F3 | key Down x3 | key Alt+2 | key a
//   type B:RUN1
//   wait 2.5
//   shot main.png
//   quit
//
// A script is checked whole before the program starts; a bad line is refused with its
// number. Keys queue up in the key buffer as typed (a key waits while the buffer is full,
// it is never dropped). "key Space" names the space bar. The run ends after the last line,
// once the program has taken every typed key and asks for another (the platform decides
// that: see Platform::PollKey), or at "quit" once the program has taken the keys typed before
// it, as a closed window ends it.
#pragma once

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/kit/framebuffer.h"

namespace px {

struct ScriptLine {
  enum Kind { kKey, kWait, kShot, kQuit } kind = kKey;
  int number = 0;      // line number in the file
  KeyStroke key{};     // kKey
  double seconds = 0;  // kWait
  std::string path;    // kShot
};

class Script {
 public:
  // The largest script file that is read (16 MB: far beyond any hand-written run).
  static constexpr long long kMaxScriptBytes = 16LL << 20;
  // How long "quit" waits, in program time, for the program to take the keys typed before it.
  static constexpr double kQuitGraceSeconds = 60.0;

  // Parses a whole script; false with "line N: ..." in error.
  bool parse(const std::string& text, std::string& error);
  // Reads and parses a script file; false with "PATH: ..." in error (also for a folder,
  // a device or a pipe, and a file larger than kMaxScriptBytes).
  bool load(const std::string& path, std::string& error);

  // Runs every line that is due at program time now: queues keys, takes shots, starts
  // waits. Sets quit at a "quit" line once the key buffer is empty; sets error ("line N: ...") when
  // a shot cannot be written.
  void run(double now, KeyBuffer& keys, const Framebuffer& screen, bool& quit, std::string& error);
  // Program time at which run() has more to do (a wait's end); infinity when it only waits
  // for the key buffer or is done.
  double wakeTime() const;
  bool done() const { return next_ >= lines_.size(); }
  const std::vector<ScriptLine>& lines() const { return lines_; }

 private:
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  double waitUntil_ = 0;
  bool waiting_ = false;
};

}  // namespace px
