// The lock-in behind a "++" controller. Lines to the controller end with LF; a line that
// starts with "++" is for the controller itself, any other is data for the addressed
// instrument, which the controller sends with its end-of-string CR and EOI.
#include "link/plus_gpib_transport.h"

#include <algorithm>

#include "core/program.h"
#include "link/gpib_reply.h"
#include "link/line_open.h"

namespace px {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kLineEnd = '\n';

}  // namespace

std::string escapedForPlusController(std::string_view data) {
  std::string out;
  for (char c : data) {
    if (c == '\r' || c == '\n' || c == kEscape || c == '+') out += kEscape;
    out += c;
  }
  return out;
}

PlusGpibTransport::PlusGpibTransport(std::string device, int address, int timeoutMs,
                                     DeviceWaiter& waiter, ReplyBuffer& reply)
    : device_(std::move(device)),
      address_(address),
      timeoutMs_(timeoutMs),
      controllerReadMs_(std::clamp(timeoutMs, 1, kLongestControllerReadMs)),
      waiter_(waiter),
      reply_(reply) {}

std::string PlusGpibTransport::name() const {
  return "GPIB through the \"++\" controller on " + device_;
}

bool PlusGpibTransport::open(std::string& error) {
  std::string reason;
  line_ = openLine(device_, waiter_, reason);
  if (!line_) {
    error = name() + ": " + reason;
    return false;
  }
  // The version: the controller's first answer, a line ended by LF (its CR dropped).
  const double deadline = waiter_.realNow() + kVersionAnswerSeconds;
  const std::string noAnswer =
      name() +
      ": the controller does not answer ++ver within 2 s (is it a \"++\" controller, "
      "switched on, and the right device?)";
  if (writeUntil(*line_, waiter_, std::string("++ver") + kLineEnd, deadline) !=
      LinkOutcome::kDone) {
    error = noAnswer;
    return false;
  }
  std::string answer;
  for (bool done = false; !done;) {
    char c = 0;
    const ByteLine::Io io = line_->readByte(c);
    if (io == ByteLine::Io::kDone) {
      if (c == kLineEnd && !answer.empty()) {
        done = true;
      } else if (c != '\r' && c != kLineEnd && answer.size() < 200) {
        answer += c;
      }
      continue;
    }
    if (io == ByteLine::Io::kGone) {
      error = name() + ": the line went away before the controller answered ++ver";
      return false;
    }
    if (waiter_.realNow() >= deadline ||
        !waiter_.waitForDevice(line_->fd(), DeviceWaiter::Direction::kRead, deadline)) {
      error = noAnswer;
      return false;
    }
  }
  version_ = answer;

  const std::string setUp[] = {
      "++mode 1",                                           // the controller in charge
      "++addr " + std::to_string(address_),                 // the lock-in
      "++auto 0",                                           // no read after each write
      "++eos 1",                                            // CR ends each command sent
      "++eoi 1",                                            // EOI with the last byte
      "++eot_enable 0",                                     // replies as the instrument sends them
      "++read_tmo_ms " + std::to_string(controllerReadMs_)  // its own read time-out
  };
  for (const std::string& line : setUp) {
    const double bound = waiter_.realNow() + timeoutMs_ / 1000.0;
    if (writeUntil(*line_, waiter_, line + kLineEnd, bound) != LinkOutcome::kDone) {
      error = name() + ": the controller does not take its set-up (\"" + line + "\")";
      return false;
    }
  }
  return true;
}

LinkOutcome PlusGpibTransport::sendLine(std::string_view command, std::string& sent) {
  sent = framedCommand(command);
  return writeUntil(*line_, waiter_, escapedForPlusController(sent) + kLineEnd,
                    waiter_.realNow() + timeoutMs_ / 1000.0);
}

// The reply bound covers the whole reply. The controller gives up its read once it has had
// no byte for its own time-out; while the bound lasts longer than that, the read is asked
// for again (the instrument keeps its bytes until they are taken).
LinkOutcome PlusGpibTransport::readLine(std::string& received) {
  static const std::string kRead = std::string("++read eoi") + kLineEnd;
  const double start = waiter_.realNow();
  const double deadline = start + timeoutMs_ / 1000.0;
  if (const LinkOutcome o = writeUntil(*line_, waiter_, kRead, deadline); o != LinkOutcome::kDone)
    return o;
  double lastActivity = waiter_.realNow();
  const double controllerGivesUp = controllerReadMs_ / 1000.0 + kControllerSlackSeconds;
  GpibReplyReader reader(reply_);
  for (;;) {
    char c = 0;
    const ByteLine::Io io = line_->readByte(c);
    if (io == ByteLine::Io::kDone) {
      lastActivity = waiter_.realNow();
      const GpibReplyReader::Step step = reader.take(c);
      if (step == GpibReplyReader::Step::kDone) {
        reader.finish(received);
        return LinkOutcome::kDone;
      }
      if (step == GpibReplyReader::Step::kTooLong) return LinkOutcome::kTimedOut;
      if (waiter_.realNow() >= deadline) return LinkOutcome::kTimedOut;
      continue;
    }
    if (io == ByteLine::Io::kGone) return LinkOutcome::kLineGone;
    const double now = waiter_.realNow();
    if (now >= deadline) return LinkOutcome::kTimedOut;
    if (now - lastActivity >= controllerGivesUp) {
      if (const LinkOutcome o = writeUntil(*line_, waiter_, kRead, deadline);
          o != LinkOutcome::kDone)
        return o;
      lastActivity = waiter_.realNow();
    }
    const double wake = std::min(deadline, lastActivity + controllerGivesUp);
    if (!waiter_.waitForDevice(line_->fd(), DeviceWaiter::Direction::kRead, wake) &&
        waiter_.realNow() >= deadline) {
      return LinkOutcome::kTimedOut;
    }
  }
}

}  // namespace px
