// The RS-232 transport (COM1 for selector 1, COM2 for 6 and every selector outside 1..6):
// the command goes out framed and ended by a CR, the reply is read up to its CR into the
// reply buffer and blanked up to the 14th character. Each send and each whole reply has one
// time bound; when it runs out, or the line goes away, the link is lost. The line is a
// serial device, or a network serial port ("tcp:HOST:PORT") with the same framing and bounds.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/device_waiter.h"
#include "platform/devices/byte_line.h"

namespace px {

struct ReplyBuffer;

class SerialTransport : public Transport {
 public:
  // A reply shorter than this is followed by blanks up to here; characters behind it are
  // left as they were.
  static constexpr size_t kReplyField = 14;

  // port 1 (COM1) or 2 (COM2) on the device at devicePath, or on the network serial port
  // it names ("tcp:HOST:PORT").
  SerialTransport(int port, std::string devicePath, int timeoutMs, DeviceWaiter& waiter,
                  ReplyBuffer& reply);

  int port() const { return port_; }
  const std::string& devicePath() const { return devicePath_; }
  int timeoutMs() const { return timeoutMs_; }

  // False with "RS-232 on COM1: cannot open ..." when the device cannot be had, or "RS-232 on
  // COM1: cannot connect to HOST port PORT: ..." when the server cannot be reached.
  bool open(std::string& error) override;
  // The line on a descriptor that is already open, instead of the device (see
  // SerialPort::adopt): the tests drive the transport from bytes this way.
  void adoptLine(int fd);
  LinkOutcome sendLine(std::string_view command, std::string& sent) override;
  // received: the reply as stored (no CR, at most the buffer's size).
  LinkOutcome readLine(std::string& received) override;

 private:
  int port_;
  std::string devicePath_;
  int timeoutMs_;
  DeviceWaiter& waiter_;
  ReplyBuffer& reply_;
  std::unique_ptr<ByteLine> line_;
};

}  // namespace px
