// Reading and writing a line whatever carries it: received bytes handed out one by one from
// the block last read, writes taken as far as the line takes them now.
#include "platform/devices/byte_line.h"

#include <cerrno>

namespace px {

ByteLine::Io ByteLine::readBlock(char* into, size_t size, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = receiveSome(into, size);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Io::kDone;
    }
    if (n == 0) return Io::kGone;  // hang-up, or the far end closed the connection
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::kWouldBlock;
    return Io::kGone;  // reset, or any other failure
  }
}

ByteLine::Io ByteLine::write(std::string_view bytes, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = sendSome(bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::kWouldBlock;
    return Io::kGone;
  }
  return Io::kDone;
}

ByteLine::Io ByteLine::readByte(char& c) {
  if (inAt_ < inEnd_) {
    c = in_[inAt_++];
    return Io::kDone;
  }
  size_t got = 0;
  const Io io = readBlock(in_.data(), in_.size(), got);
  if (io != Io::kDone || got == 0) return io == Io::kDone ? Io::kWouldBlock : io;
  inAt_ = 1;
  inEnd_ = got;
  c = in_[0];
  return Io::kDone;
}

}  // namespace px
