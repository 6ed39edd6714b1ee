// The RS-232 transport over a serial device. The original polled the UART's line status
// with a count for the whole reply and waited on the transmitter without a limit; here both
// waits are a time bound in real time, spent waiting on the device through the platform so
// that ticks go on while the reply comes.
#include "link/serial_transport.h"

#include <algorithm>

#include "core/program.h"
#include "link/line_open.h"
#include "platform/devices/serial_port.h"

namespace px {

SerialTransport::SerialTransport(int port, std::string devicePath, int timeoutMs,
                                 DeviceWaiter& waiter, ReplyBuffer& reply)
    : port_(port),
      devicePath_(std::move(devicePath)),
      timeoutMs_(timeoutMs),
      waiter_(waiter),
      reply_(reply) {}

bool SerialTransport::open(std::string& error) {
  std::string reason;
  line_ = openLine(devicePath_, waiter_, reason);
  if (line_) return true;
  error = std::string(transportName(port_ == 1 ? TransportKind::kCom1 : TransportKind::kCom2)) +
          ": " + reason;
  return false;
}

void SerialTransport::adoptLine(int fd) {
  auto port = std::make_unique<SerialPort>();
  port->adopt(fd, devicePath_);
  line_ = std::move(port);
}

LinkOutcome SerialTransport::sendLine(std::string_view command, std::string& sent) {
  sent = framedCommand(command);
  const std::string wire = sent + kCarriageReturn;
  return writeUntil(*line_, waiter_, wire, waiter_.realNow() + timeoutMs_ / 1000.0);
}

// Bytes are stored as they come, garbled or not, up to the CR. A reply longer than the
// buffer is cut there, and the rest of it up to the CR is read and dropped, so that it does
// not turn up as the next reply. The bound covers the whole reply, also a line that never
// stops sending.
LinkOutcome SerialTransport::readLine(std::string& received) {
  auto& text = reply_.text;
  const double deadline = waiter_.realNow() + timeoutMs_ / 1000.0;
  size_t stored = 0;
  // Right after its command a reply cannot have come yet: the first read waits for it rather
  // than finding the line empty.
  if (!line_->holdsBytes() &&
      !waiter_.waitForDevice(line_->fd(), DeviceWaiter::Direction::kRead, deadline)) {
    return LinkOutcome::kTimedOut;
  }
  for (;;) {
    char c = 0;
    const ByteLine::Io io = line_->readByte(c);
    if (io == ByteLine::Io::kDone) {
      if (c == kCarriageReturn) break;
      if (stored < text.size()) text[stored++] = c;
      if (waiter_.realNow() >= deadline) return LinkOutcome::kTimedOut;
      continue;
    }
    if (io == ByteLine::Io::kGone) return LinkOutcome::kLineGone;
    // Nothing to read now: the bound holds also when the line says it is ready and then has
    // nothing (a reply that never ends fills the line without ever completing it).
    if (waiter_.realNow() >= deadline ||
        !waiter_.waitForDevice(line_->fd(), DeviceWaiter::Direction::kRead, deadline)) {
      return LinkOutcome::kTimedOut;
    }
  }
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(stored),
            text.begin() + static_cast<std::ptrdiff_t>(std::max(stored, kReplyField)), ' ');
  received.assign(text.data(), stored);
  return LinkOutcome::kDone;
}

}  // namespace px
