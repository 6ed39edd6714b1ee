// Assembling a GPIB reply in the reply buffer.
#include "link/gpib_reply.h"

#include <algorithm>

#include "core/program.h"
#include "link/transport.h"

namespace px {

// Nothing resets the state, so each reply needs a fresh reader.
GpibReplyReader::Step GpibReplyReader::take(char byte) {
  if (sawCr_) return Step::kDone;  // the byte after the CR, discarded
  if (byte == kCarriageReturn) {
    sawCr_ = true;
    return Step::kMore;
  }
  // Tested after the CR, so a CR following exactly 4096 bytes still ends the reply.
  if (received_.size() >= kMaxReplyBytes) return Step::kTooLong;
  received_ += byte;
  auto& text = reply_.text;
  if (stored_ < text.size()) text[stored_++] = byte;
  return Step::kMore;
}

void GpibReplyReader::finish(std::string& received) {
  auto& text = reply_.text;
  // A 3-character reply gives max(13, 14) = 14, blanking indexes 3 to 13; since stored_ stops at
  // the buffer size, end never falls below it.
  const size_t end = std::min(text.size(), std::max(stored_ + kBlanksBehindReply, kShortestField));
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(stored_),
            text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
  received = received_;
}

}  // namespace px
