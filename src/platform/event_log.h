// The --log file: one line per event, "12.345 key F3", "12.345 beep", "12.345 send \"b\"".
// The number is program time in seconds with three decimals. Each line is flushed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace px {

class EventLog {
 public:
  explicit EventLog(const Clock& clock) : clock_(clock) {}
  ~EventLog();
  bool open(const std::string& path, std::string& error);
  bool active() const { return file_ != nullptr; }
  void write(std::string_view event);  // the text after the time stamp
  // A quoted text with non-printable characters as \xNN (for send and reply lines).
  static std::string quoted(std::string_view text);

 private:
  const Clock& clock_;
  std::FILE* file_ = nullptr;
};

}  // namespace px
