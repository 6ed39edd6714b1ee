// The --log file: one line per event, "12.345 key F3", "12.345 beep", "12.345 send \"b\"".
// The number is program time in seconds with three decimals (six when the environment sets
// PX730_LOG_MICROSECONDS=1, for measuring how late the tick's commands leave). Each line is flushed
// at once, except the link's traffic (send and reply lines, many a second while a scan runs): those
// go out with the next other line, when the program next waits for a key or the clock, or
// after a fifth of a second at the latest.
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
    if (active()) writeHeld("send " + quoted(chars));
  }
  // "reply \"1.25E3\"": a reply as received (without the CR).
  void reply(std::string_view chars) {
    if (active()) writeHeld("reply " + quoted(chars));
  }
  // Writes out the traffic lines held back: all of them (flushHeld), or only when the
  // first of them has waited too long (flushStale).
  void flushHeld();
  void flushStale();
  // A quoted text with non-printable characters as \xNN (for send and reply lines); the
  // quote mark and the backslash are written as \x22 and \x5C, so that a line reads back
  // without doubt.
  static std::string quoted(std::string_view text);

 private:
  static constexpr double kLongestHoldSeconds = 0.2;

  void put(std::string_view event);
  void writeHeld(std::string_view event);

  const Clock& clock_;
  std::FILE* file_ = nullptr;
  int stampDecimals_ = 3;
  std::string line_;       // the line being written, kept for its storage
  double heldSince_ = -1;  // real time of the first line held back, -1 when none is
};

}  // namespace px
