// Handing out a line's received bytes one by one from the block last read.
#include "platform/byte_line.h"

namespace px {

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
