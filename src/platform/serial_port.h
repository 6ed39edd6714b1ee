// COM1 and COM2: a serial device (a UART, a USB adapter or a pseudo-terminal) set up as the
// lock-in's line wants it: raw, 19200 baud, 8 data bits, no parity, 2 stop bits, no flow
// control, DTR and RTS on, pending input dropped. The descriptor is non-blocking; whoever
// waits for it does so through Platform::waitForDevice.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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

class SerialPort {
 public:
  // Why an open failed, for the tests; the text in open's error says it to the user.
  enum class OpenFailure { kNone, kMissing, kPermission, kBusy, kNotSerial, kOther };
  // The outcome of a read or write on an open port.
  enum class Io { kDone, kWouldBlock, kGone };

  SerialPort() = default;
  ~SerialPort() { close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens and sets up the device, and takes it for this process alone (a lock that other
  // programs see, and exclusive mode against later opens). False with a reason that names
  // the device ("cannot open /dev/ttyS0: permission denied ...").
  bool open(const std::string& path, std::string& error);
  // Takes a descriptor that is already open as the line, as it is: no settings, no lock, no
  // flush (one end of a socket pair standing for the line, in the tests). The port closes it.
  void adopt(int fd, const std::string& name);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  OpenFailure lastFailure() const { return failure_; }

  // One received byte, kWouldBlock when none waits, kGone when the line went away (hang-up,
  // end of file, an I/O error).
  Io readByte(char& c);
  // Writes as much of bytes as the device takes now; written says how much went out.
  Io write(std::string_view bytes, size_t& written);

 private:
  int fd_ = -1;
  std::string path_;
  OpenFailure failure_ = OpenFailure::kNone;
  std::array<char, 256> in_{};  // bytes read and not yet handed out: in_[inAt_..inEnd_)
  size_t inAt_ = 0, inEnd_ = 0;
};

}  // namespace px
