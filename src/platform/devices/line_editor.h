// Lines typed at a terminal, with editing and history when the BSD editline library
// (libedit.so.2, a permissive licence) can be loaded at run time; plain lines otherwise, and
// always when standard input is a pipe or a file. Nothing of the library's headers is used:
// its two entry points are declared here from their documented interface.
#pragma once

#include <string>

namespace px {

class LineEditor {
 public:
  // prompt: shown before each line when standard input and output are a terminal.
  explicit LineEditor(std::string prompt);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The next line without its end; false at the end of the input.
  bool next(std::string& line);
  // True when lines are edited (a terminal and the library found).
  bool editing() const { return readline_ != nullptr; }

 private:
  std::string prompt_;
  bool terminal_ = false;
  void* library_ = nullptr;
  char* (*readline_)(const char*) = nullptr;
  int (*addHistory_)(const char*) = nullptr;
};

}  // namespace px
