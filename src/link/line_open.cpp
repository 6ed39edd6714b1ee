// Opening a serial device or connecting to a network serial port, by the setting's form, and
// writing to the line within a time bound.
#include "link/line_open.h"

#include "platform/device_waiter.h"
#include "platform/devices/serial_port.h"
#include "platform/devices/tcp_line.h"

namespace px {

std::unique_ptr<ByteLine> openLine(const std::string& setting, DeviceWaiter& waiter,
                                   std::string& error) {
  if (namesTcpLine(setting)) {
    TcpAddress address;
    std::string reason;
    // The parser gets only what follows the prefix, while the error quotes the whole setting.
    if (!parseTcpAddress(std::string_view(setting).substr(kTcpPrefix.size()), address, reason)) {
      error = setting + ": " + reason;
      return nullptr;
    }
    auto line = std::make_unique<TcpLine>();
    // The bound is a point in real time, not a length: called at 100.0, the connection has until
    // 105.0.
    if (!line->connect(address, waiter, waiter.realNow() + kConnectSeconds, error)) return nullptr;
    return line;
  }
  auto port = std::make_unique<SerialPort>();
  if (!port->open(setting, error)) return nullptr;
  return port;
}

LinkOutcome writeUntil(ByteLine& line, DeviceWaiter& waiter, std::string_view bytes,
                       double deadline) {
  size_t done = 0;
  for (;;) {
    size_t written = 0;
    const ByteLine::Io io = line.write(bytes.substr(done), written);
    // Counted before the outcome is looked at, so a partly taken write resumes at the right byte:
    // with 3 of 10 taken, the next pass offers the last 7.
    done += written;
    if (io == ByteLine::Io::kDone) return LinkOutcome::kDone;
    if (io == ByteLine::Io::kGone) return LinkOutcome::kLineGone;
    // The deadline is tested only here, so one write is tried even when it has already passed.
    if (!waiter.waitForDevice(line.fd(), DeviceWaiter::Direction::kWrite, deadline)) {
      return LinkOutcome::kTimedOut;
    }
  }
}

}  // namespace px
