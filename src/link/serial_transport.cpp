// The RS-232 transport over a serial device. The original polled the UART's line status
// with a count for the whole reply and waited on the transmitter without a limit; here both
// waits are a time bound in real time, spent waiting on the device through the platform so
// that ticks go on while the reply comes.
#include "link/serial_transport.h"

#include <algorithm>
#include <cstdlib>

#include "link/lockin_link.h"
#include "platform/platform.h"
#include "shell/program.h"

namespace px {

int replyTimeoutMsFrom(const char* text) {
  if (text == nullptr || *text == '\0') return kDefaultReplyTimeoutMs;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0 || value > 3600000) return kDefaultReplyTimeoutMs;
  return static_cast<int>(value);
}

int replyTimeoutMs() {
  return replyTimeoutMsFrom(std::getenv("PX730_REPLY_TIMEOUT_MS"));
}

SerialTransport::SerialTransport(int port, std::string devicePath, int timeoutMs)
    : port_(port), devicePath_(std::move(devicePath)), timeoutMs_(timeoutMs) {}

bool SerialTransport::openDevice(std::string& error) {
  std::string reason;
  if (line_.open(devicePath_, reason)) return true;
  error = std::string(transportName(port_ == 1 ? TransportKind::kCom1 : TransportKind::kCom2)) +
          ": " + reason;
  return false;
}

bool SerialTransport::open(Program&, std::string& error) {
  return openDevice(error);
}

SerialTransport::Outcome SerialTransport::send(Platform& platform, std::string_view command,
                                               std::string& sent) {
  sent = framedCommand(command);
  const std::string wire = sent + kCarriageReturn;
  const double deadline = Platform::monotonicSeconds() + timeoutMs_ / 1000.0;
  size_t done = 0;
  for (;;) {
    size_t written = 0;
    const SerialPort::Io io = line_.write(std::string_view(wire).substr(done), written);
    done += written;
    if (io == SerialPort::Io::kDone) return Outcome::kDone;
    if (io == SerialPort::Io::kGone) return Outcome::kLineGone;
    if (!platform.waitForDevice(line_.fd(), Platform::DeviceWait::kWrite, deadline)) {
      return Outcome::kTimedOut;
    }
  }
}

// Bytes are stored as they come, garbled or not, up to the CR. A reply longer than the
// buffer is cut there, and the rest of it up to the CR is read and dropped, so that it does
// not turn up as the next reply. The bound covers the whole reply, also a line that never
// stops sending.
SerialTransport::Outcome SerialTransport::read(Platform& platform, ReplyBuffer& reply,
                                               std::string& received) {
  auto& text = reply.text;
  const double deadline = Platform::monotonicSeconds() + timeoutMs_ / 1000.0;
  size_t stored = 0;
  for (;;) {
    char c = 0;
    const SerialPort::Io io = line_.readByte(c);
    if (io == SerialPort::Io::kDone) {
      if (c == kCarriageReturn) break;
      if (stored < text.size()) text[stored++] = c;
      if (Platform::monotonicSeconds() >= deadline) return Outcome::kTimedOut;
      continue;
    }
    if (io == SerialPort::Io::kGone) return Outcome::kLineGone;
    if (!platform.waitForDevice(line_.fd(), Platform::DeviceWait::kRead, deadline)) {
      return Outcome::kTimedOut;
    }
  }
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(stored),
            text.begin() + static_cast<std::ptrdiff_t>(std::max(stored, kReplyField)), ' ');
  received.assign(text.data(), stored);
  return Outcome::kDone;
}

std::string SerialTransport::sendLine(Program& p, std::string_view command) {
  std::string sent;
  if (send(p.platform, command, sent) != Outcome::kDone) LinkLost(p);
  return sent;
}

std::string SerialTransport::readLine(Program& p) {
  std::string received;
  if (read(p.platform, p.replyBuffer, received) != Outcome::kDone) LinkLost(p);
  return received;
}

std::unique_ptr<Transport> makeSerialTransport(int port) {
  return std::make_unique<SerialTransport>(port, comDevicePath(port), replyTimeoutMs());
}

}  // namespace px
