// A line of bytes to an instrument or its controller, whatever carries it: a serial device
// or a TCP connection to a serial device server. Its descriptor is non-blocking; whoever
// waits for it does so through Platform::waitForDevice. Received bytes are taken from the
// descriptor in blocks (one system call for what came together) and handed out one by one.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace px {

class ByteLine {
 public:
  // The outcome of a read or write on an open line.
  enum class Io { kDone, kWouldBlock, kGone };

  ByteLine() = default;
  virtual ~ByteLine() = default;
  ByteLine(const ByteLine&) = delete;
  ByteLine& operator=(const ByteLine&) = delete;

  virtual int fd() const = 0;
  bool isOpen() const { return fd() >= 0; }
  // What the line is, for messages: "/dev/ttyUSB0", "tcp:lab-server:4001".
  virtual std::string name() const = 0;

  // One received byte, kWouldBlock when none waits, kGone when the line went away (hang-up,
  // a closed or reset connection, end of file, an I/O error).
  Io readByte(char& c);
  // Writes as much of bytes as the line takes now; written says how much went out.
  Io write(std::string_view bytes, size_t& written);
  // Whether received bytes are held here, not yet handed out.
  bool holdsBytes() const { return inAt_ < inEnd_; }
  // Drops the received bytes held here and not yet handed out.
  void dropHeldBytes() { inAt_ = inEnd_ = 0; }

 protected:
  // One non-blocking system call of the carrier, as read(2) and write(2) report it: the
  // count, 0 for the end of the line (reading), or -1 with errno.
  virtual ssize_t receiveSome(char* into, size_t size) = 0;
  virtual ssize_t sendSome(const char* bytes, size_t size) = 0;

 private:
  // Reads what has arrived, up to size bytes, into into; got says how many. kDone with got
  // > 0, kWouldBlock when nothing waits, kGone when the line went away.
  Io readBlock(char* into, size_t size, size_t& got);

  std::array<char, 256> in_{};  // bytes read and not yet handed out: in_[inAt_..inEnd_)
  size_t inAt_ = 0, inEnd_ = 0;
};

}  // namespace px
