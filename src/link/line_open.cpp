// Opening a serial device or connecting to a network serial port, by the setting's form.
#include "link/line_open.h"

#include "platform/device_waiter.h"
#include "platform/serial_port.h"
#include "platform/tcp_line.h"

namespace px {

std::unique_ptr<ByteLine> openLine(const std::string& setting, DeviceWaiter& waiter,
                                   std::string& error) {
  if (namesTcpLine(setting)) {
    TcpAddress address;
    std::string reason;
    if (!parseTcpAddress(std::string_view(setting).substr(kTcpPrefix.size()), address, reason)) {
      error = setting + ": " + reason;
      return nullptr;
    }
    auto line = std::make_unique<TcpLine>();
    if (!line->connect(address, waiter, waiter.realNow() + kConnectSeconds, error)) return nullptr;
    return line;
  }
  auto port = std::make_unique<SerialPort>();
  if (!port->open(setting, error)) return nullptr;
  return port;
}

}  // namespace px
