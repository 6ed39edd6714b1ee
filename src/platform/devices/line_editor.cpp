// Reading typed lines: through the editline library when it is there, else plainly.
#include "platform/devices/line_editor.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace px {

LineEditor::LineEditor(std::string prompt) : prompt_(std::move(prompt)) {
  terminal_ = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  if (!terminal_) return;
  library_ = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return;
  readline_ = reinterpret_cast<char* (*)(const char*)>(dlsym(library_, "readline"));
  addHistory_ = reinterpret_cast<int (*)(const char*)>(dlsym(library_, "add_history"));
  if (readline_ == nullptr) {
    dlclose(library_);
    library_ = nullptr;
    addHistory_ = nullptr;
  }
}

LineEditor::~LineEditor() {
  // The library stays loaded: it may hold the terminal's settings until the process ends.
}

bool LineEditor::next(std::string& line) {
  if (readline_ != nullptr) {
    char* text = readline_(prompt_.c_str());
    if (text == nullptr) return false;
    line = text;
    std::free(text);
    if (addHistory_ != nullptr && line.find_first_not_of(" \t") != std::string::npos) {
      addHistory_(line.c_str());
    }
    return true;
  }
  if (terminal_) {
    std::fputs(prompt_.c_str(), stdout);
    std::fflush(stdout);
  }
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace px
