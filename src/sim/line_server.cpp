// The simulated instrument's line: framing of received lines, the reply queue with its
// wire-rate times, and the fault modes.
#include "sim/line_server.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/event_log.h"

namespace px::sim {

namespace {

// The whole text has to be the number: "12ms" stops at the m and fails. from_chars accepts a minus
// sign, so the last test is what refuses "-5", by which time value already holds -5.
bool parseCount(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

// Works on a local Fault and copies it out at the end, so the caller's fault is unchanged whenever
// this returns false.
bool parseFault(std::string_view text, Fault& fault) {
  Fault f;
  if (text == "garble") {
    f.kind = Fault::kGarble;
  } else if (text == "no-cr") {
    f.kind = Fault::kNoCr;
  } else if (text == "long-reply") {
    f.kind = Fault::kLongReply;
  } else if (text.starts_with("silent-after=")) {
    f.kind = Fault::kSilentAfter;
    // A count of 0 is accepted and makes the line silent from the start, since answered_ begins at
    // 0.
    if (!parseCount(text.substr(13), f.count)) return false;
  } else if (text.starts_with("late=")) {
    f.kind = Fault::kLate;
    if (!parseCount(text.substr(5), f.lateMs)) return false;
  } else {
    return false;
  }
  fault = f;
  return true;
}

LineServer::LineServer(La320Model& model, ServeOptions options)
    : model_(model), options_(std::move(options)) {}

bool LineServer::silent() const {
  return options_.fault.kind == Fault::kSilentAfter && answered_ >= options_.fault.count;
}

void LineServer::received(std::string_view bytes, double now) {
  for (char c : bytes) {
    double arrival = now;
    if (options_.pace) {
      // Each byte takes its place behind the one before it. Three bytes read together at 1.0 on an
      // idle line arrive at about 1.00057, 1.00115 and 1.00172, so a line's time can lie later
      // than the caller's now.
      arrival = std::max(now, inputFreeAt_) + kCharSeconds;
      inputFreeAt_ = arrival;
    }
    // Skipped only after the pacing above, so an LF still takes up wire time.
    if (c == '\n') continue;
    if (c == '\r') {
      handleLine(arrival);
      line_.clear();
    } else if (line_.size() < kMaxLineLength) {
      line_ += c;
    }
  }
}

void LineServer::handleLine(double now) {
  if (options_.log) options_.log(now, "received " + EventLog::quoted(line_));
  // Checked before the model is asked, so a line met with silence is logged but changes nothing in
  // the model.
  if (silent()) return;
  auto answer = model_.handleLine(line_, now);
  if (!answer) return;
  ++answered_;
  const std::string reply = applyFault(*answer);
  // Starting no earlier than the end of the previous reply keeps the due times in out_ in
  // ascending order, which takeDue and nextDue rely on when they look only at the front.
  double start = std::max(now, outputFreeAt_);
  // Added after the max, so the delay accumulates over queued replies: unpaced with late=100, two
  // lines handled at 0 are answered at 0.1 and 0.2.
  if (options_.fault.kind == Fault::kLate) start += options_.fault.lateMs / 1000.0;
  if (options_.log) {
    std::string_view shown = reply;
    if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
    options_.log(start, "reply " + EventLog::quoted(shown));
  }
  double due = start;
  for (char c : reply) {
    if (options_.pace) due += kCharSeconds;
    out_.push_back(Pending{due, c});
  }
  outputFreeAt_ = due;
}

// The reply with its CR, as the fault leaves it.
std::string LineServer::applyFault(std::string reply) {
  switch (options_.fault.kind) {
    case Fault::kGarble: {
      std::uniform_int_distribution<int> byte(0, 255);
      for (char& c : reply) {
        int b;
        do b = byte(random_);
        while (b == '\r' || b == '\n');
        c = static_cast<char>(b);
      }
      break;
    }
    case Fault::kLongReply:
      // The digit is the position modulo 10; a reply already at the full length or longer is not
      // padded.
      for (size_t i = reply.size(); i < kLongReplyLength; ++i) {
        reply += static_cast<char>('0' + i % 10);
      }
      break;
    case Fault::kNoCr:
      return reply;
    default:
      break;
  }
  return reply + '\r';
}

std::string LineServer::takeDue(double now, size_t maxBytes) {
  std::string bytes;
  while (!out_.empty() && out_.front().due <= now && bytes.size() < maxBytes) {
    bytes += out_.front().byte;
    out_.pop_front();
  }
  return bytes;
}

double LineServer::nextDue() const {
  return out_.empty() ? std::numeric_limits<double>::infinity() : out_.front().due;
}

void LineServer::reset() {
  line_.clear();
  out_.clear();
  // With both times back at 0, the next line is timed from its own arrival and does not wait for
  // the wire time of dropped bytes.
  inputFreeAt_ = outputFreeAt_ = 0;
}

}  // namespace px::sim
