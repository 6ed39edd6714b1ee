// The byte side of the simulated instrument, without any I/O of its own: bytes in, lines
// out to the model, replies back as bytes with the times at which they leave (paced at the
// 19200-baud wire rate when asked), and the fault modes of a misbehaving line. la320sim runs
// it on a pseudo-terminal or a serial device; tests and the GPIB bus feed it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "sim/la320_model.h"

namespace px::sim {

// What a misbehaving line does to the replies.
//   silent-after=N   the first N replies go out, then none at all (the line seems dead)
//   late=MS          each reply starts MS milliseconds later than it would
//   garble           each reply character is replaced by a random byte (printable or not,
//                    never CR or LF), so the reply keeps its length and its CR
//   no-cr            replies go out without their CR
//   long-reply       each reply is padded with digits to 300 characters before its CR
struct Fault {
  enum Kind { kNone, kSilentAfter, kLate, kGarble, kNoCr, kLongReply } kind = kNone;
  int count = 0;   // kSilentAfter: lines answered before the line goes silent
  int lateMs = 0;  // kLate: delay before each reply
};
// Parses "silent-after=N", "late=MS", "garble", "no-cr", "long-reply"; false if malformed.
bool parseFault(std::string_view text, Fault& fault);

struct ServeOptions {
  bool pace = false;  // characters at 11 bits each at 19200 baud
  Fault fault;
  // Called for each line received and each reply sent, e.g. for a log in px730's form:
  // `received "q"` at the time the line's CR arrived, `reply "1.234E-03"` at the time the
  // reply starts to leave (non-printable characters as \xNN, as px730 writes them).
  std::function<void(double timeSeconds, const std::string& event)> log;
};

// What a serve loop talks to: bytes in from the other side, bytes out when they are due.
// The simulated LA320's line is one; a "++" GPIB controller with the LA320 behind it is
// another.
class LineEndpoint {
 public:
  virtual ~LineEndpoint() = default;
  // Bytes that arrived at time now.
  virtual void received(std::string_view bytes, double now) = 0;
  // The bytes whose time has come by now (removed from the queue).
  virtual std::string takeDue(double now) = 0;
  // When the next queued byte is due (or something else happens); infinity when nothing is
  // queued.
  virtual double nextDue() const = 0;
  // Bytes queued and not yet taken, due or not.
  virtual size_t queuedBytes() const = 0;
  // The other side went away: what was half done and not yet sent is dropped.
  virtual void reset() = 0;
};

// Pacing: with pace on, the wire carries one character per kCharSeconds in each direction.
// A received line counts as complete when its last character would have crossed the wire
// (bytes that arrive faster than the wire rate queue up behind each other); each reply
// character is due kCharSeconds after the previous one, the first kCharSeconds after the
// reply starts. Without pace, a line is handled at once and its reply is due at once.
class LineServer : public LineEndpoint {
 public:
  static constexpr double kCharSeconds = 11.0 / 19200.0;
  static constexpr size_t kLongReplyLength = 300;
  static constexpr size_t kMaxLineLength = 1024;  // longer lines are cut

  LineServer(La320Model& model, ServeOptions options);
  // Bytes that arrived at time now: complete lines (ended by CR; LF is ignored) are handled.
  void received(std::string_view bytes, double now) override;
  // The reply bytes whose time has come by now (removed from the queue), at most maxBytes.
  std::string takeDue(double now) override { return takeDue(now, SIZE_MAX); }
  std::string takeDue(double now, size_t maxBytes);
  // When the next queued byte is due; infinity when nothing is queued.
  double nextDue() const override;
  // Reply bytes queued and not yet taken, due or not.
  size_t queuedBytes() const override { return out_.size(); }
  bool silent() const;  // kSilentAfter has run out
  // The other side went away: the half-received line and the replies not yet sent are
  // dropped (the count of answered lines stays, so a silent line stays silent).
  void reset() override;
  int answered() const { return answered_; }

 private:
  struct Pending {
    double due;
    char byte;
  };
  void handleLine(double now);
  std::string applyFault(std::string reply);

  La320Model& model_;
  ServeOptions options_;
  std::string line_;
  std::deque<Pending> out_;
  int answered_ = 0;
  double inputFreeAt_ = 0;   // with pace: when the wire in could carry the next character
  double outputFreeAt_ = 0;  // with pace: when the last queued reply character has left
  std::mt19937 random_{7};
};

}  // namespace px::sim
