// The --log file: each event on its own line behind the program time, flushed at once so
// that a run that is killed still leaves every line it wrote; only the link's traffic is
// held back a little, so that a scan does not pay a file write for every command and reply.
#include "platform/event_log.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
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
  const char* fine = std::getenv("PX730_LOG_MICROSECONDS");
  stampDecimals_ = fine != nullptr && std::strcmp(fine, "1") == 0 ? 6 : 3;
  return true;
}

void EventLog::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  heldSince_ = -1;
}

void EventLog::put(std::string_view event) {
  // "%.3f", without printf's cost on every line of a scan.
  char stamp[48];
  const auto r = std::to_chars(stamp, stamp + sizeof stamp - 1, clock_.now(),
                               std::chars_format::fixed, stampDecimals_);
  char* end = r.ptr;
  if (r.ec != std::errc()) {  // a time beyond any run's length
    stamp[0] = '?';
    end = stamp + 1;
  }
  *end++ = ' ';
  line_.assign(stamp, end);
  line_.append(event);
  line_.push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), file_);
}

void EventLog::write(std::string_view event) {
  if (file_ == nullptr) return;
  put(event);
  std::fflush(file_);
  heldSince_ = -1;
}

void EventLog::writeHeld(std::string_view event) {
  if (file_ == nullptr) return;
  put(event);
  if (heldSince_ < 0) heldSince_ = monotonicSeconds();
  flushStale();
}

void EventLog::flushHeld() {
  if (file_ == nullptr || heldSince_ < 0) return;
  std::fflush(file_);
  heldSince_ = -1;
}

void EventLog::flushStale() {
  if (heldSince_ >= 0 && monotonicSeconds() - heldSince_ >= kLongestHoldSeconds) flushHeld();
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
