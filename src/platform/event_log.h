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
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  bool open(const std::string& path, std::string& error);
  void close();
  bool active() const { return file_ != nullptr; }
  void write(std::string_view event);  // the text after the time stamp; nothing when closed
  // "send \"w0;j13\"": the characters that went to the instrument (without the CR).
  void send(std::string_view chars) {
    if (active()) write("send " + quoted(chars));
  }
  // "reply \"1.25E3\"": a reply as received (without the CR).
  void reply(std::string_view chars) {
    if (active()) write("reply " + quoted(chars));
  }
  // A quoted text with non-printable characters as \xNN (for send and reply lines); the
  // quote mark and the backslash are written as \x22 and \x5C, so that a line reads back
  // without doubt.
  static std::string quoted(std::string_view text);

 private:
  const Clock& clock_;
  std::FILE* file_ = nullptr;
};

}  // namespace px
