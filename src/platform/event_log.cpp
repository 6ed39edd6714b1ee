// The --log file: each event on its own line behind the program time, flushed at once so
// that a run that is killed still leaves every line it wrote.
#include "platform/event_log.h"

#include <cerrno>
#include <cstring>

namespace px {

EventLog::~EventLog() {
  close();
}

bool EventLog::open(const std::string& path, std::string& error) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void EventLog::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void EventLog::write(std::string_view event) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%.3f %.*s\n", clock_.now(), static_cast<int>(event.size()), event.data());
  std::fflush(file_);
}

std::string EventLog::quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  out += '"';
  return out;
}

}  // namespace px
