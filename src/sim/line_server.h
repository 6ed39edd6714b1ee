// The byte side of the simulated instrument, without any I/O of its own: bytes in, lines
// out to the model, replies back as bytes with the times at which they leave (paced at the
// 19200-baud wire rate when asked), and the fault modes of a misbehaving line. la320sim runs
// it on a pseudo-terminal or a serial device; tests and the GPIB bus feed it directly.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "sim/la320_model.h"

namespace px::sim {

struct Fault {
  enum Kind { kNone, kSilentAfter, kLate, kGarble, kNoCr, kLongReply } kind = kNone;
  int count = 0;   // kSilentAfter: lines answered before the line goes silent
  int lateMs = 0;  // kLate: delay before each reply
};
// Parses "silent-after=N", "late=MS", "garble", "no-cr", "long-reply"; false if malformed.
bool parseFault(std::string_view text, Fault& fault);

struct ServeOptions {
  bool pace = false;                  // characters at 11 bits each at 19200 baud
  Fault fault;
  // Called for each line received and each reply sent, e.g. for a log in px730's form.
  std::function<void(double timeSeconds, const std::string& event)> log;
};

class LineServer {
 public:
  LineServer(La320Model& model, ServeOptions options);
  // Bytes that arrived at time now: complete lines (ended by CR; LF is ignored) are handled.
  void received(std::string_view bytes, double now);
  // The reply bytes whose time has come by now (removed from the queue).
  std::string takeDue(double now);
  // When the next queued byte is due; infinity when nothing is queued.
  double nextDue() const;
  bool silent() const;  // kSilentAfter has run out

 private:
  struct Pending {
    double due;
    char byte;
  };
  La320Model& model_;
  ServeOptions options_;
  std::string line_;
  std::deque<Pending> out_;
  int answered_ = 0;
};

}  // namespace px::sim
