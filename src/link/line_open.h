// The line a device setting names: "tcp:HOST:PORT" a network serial port (a serial device
// server, ser2net in raw mode), anything else a serial device. Used by the RS-232 transport
// and by the "++" GPIB controllers, which sit on such a line too: opening it, and writing to
// it within a time bound.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/devices/byte_line.h"

namespace px {

class DeviceWaiter;

// Resolving a server's name and connecting to it must be done within this time.
constexpr double kConnectSeconds = 5.0;

// Opens the line: a serial device in the lock-in's line settings, or a TCP connection made
// within kConnectSeconds (its line settings are the server's). Null with a reason that names
// the device or the host and port.
std::unique_ptr<ByteLine> openLine(const std::string& setting, DeviceWaiter& waiter,
                                   std::string& error);

// Writes every byte, waiting on the device (through the platform, so that ticks go on)
// whenever it takes no more, until the deadline in real time: kDone, kLineGone, or kTimedOut
// with only a part written.
LinkOutcome writeUntil(ByteLine& line, DeviceWaiter& waiter, std::string_view bytes,
                       double deadline);

}  // namespace px
