// COM1 and COM2: a serial device (a UART, a USB adapter or a pseudo-terminal) set up as the
// lock-in's line wants it: raw, 19200 baud, 8 data bits, no parity, 2 stop bits, no flow
// control, DTR and RTS on, pending input dropped. The descriptor is non-blocking; whoever
// waits for it does so through Platform::waitForDevice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/devices/byte_line.h"

namespace px {

// The device for COM1 (port 1) or COM2 (port 2): PX730_COM1 / PX730_COM2, else /dev/ttyS0
// or /dev/ttyS1.
std::string comDevicePath(int port);

// Puts an open terminal device into the lock-in's line settings: 19200 baud, 8 data bits, no
// parity, 2 stop bits, no flow control, modem status lines ignored, receiver on, bytes
// unchanged both ways. kRaw hands received bytes to the reader as they come (the instrument's
// side); kReplyLines hands them over a line at a time, a line ending at CR or LF (the
// program's side, waiting for replies). False (errno set) when the device refuses them.
enum class LineInput { kRaw, kReplyLines };
bool applyLineSettings(int fd, LineInput input = LineInput::kRaw);

// Makes a pseudo-terminal whose other side is already in the line settings. Returns the
// non-blocking master descriptor and the other side's path, or -1 with a reason.
int openPseudoTerminal(std::string& slavePath, std::string& error);

// Drops whatever the line holds in both directions: bytes received and not yet read, and
// bytes written and not yet sent.
void dropLineBytes(int fd);

// Opens a serial device for the simulated instrument's side of a line: non-blocking, in the
// line settings, pending bytes dropped. Returns the descriptor, or -1 with a reason.
int openLineDevice(const std::string& path, std::string& error);

class SerialPort : public ByteLine {
 public:
  // Why an open failed, for the tests; the text in open's error says it to the user.
  enum class OpenFailure { kNone, kMissing, kPermission, kBusy, kNotSerial, kOther };

  SerialPort() = default;
  ~SerialPort() override { close(); }

  // Opens and sets up the device, and takes it for this process alone (a lock that other
  // programs see, and exclusive mode against later opens). False with a reason that names
  // the device ("cannot open /dev/ttyS0: permission denied ...").
  bool open(const std::string& path, std::string& error);
  // Takes a descriptor that is already open as the line, as it is: no settings, no lock, no
  // flush (one end of a socket pair standing for the line, in the tests). The port closes it.
  void adopt(int fd, const std::string& name);
  void close();
  int fd() const override { return fd_; }
  std::string name() const override { return path_; }
  const std::string& path() const { return path_; }
  OpenFailure lastFailure() const { return failure_; }

 protected:
  ssize_t receiveSome(char* into, size_t size) override;
  ssize_t sendSome(const char* bytes, size_t size) override;

 private:
  int fd_ = -1;
  std::string path_;
  OpenFailure failure_ = OpenFailure::kNone;
};

}  // namespace px
