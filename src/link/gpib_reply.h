// A GPIB reply as the real adapters hand it over, byte by byte: stored from the reply
// buffer's first character up to the CR (a reply longer than the buffer is cut there and
// its rest dropped), the byte after the CR (the LF) taken and discarded, and blanks written
// behind the stored reply: ten, as the cards' transports write them, and at least up to the
// 14th character, as far as the buffer goes.
#pragma once

#include <cstddef>
#include <string>

namespace px {

struct ReplyBuffer;

class GpibReplyReader {
 public:
  // A talker that sends this many bytes without a CR has lost the line.
  static constexpr size_t kMaxReplyBytes = 4096;
  static constexpr size_t kBlanksBehindReply = 10;
  static constexpr size_t kShortestField = 14;

  explicit GpibReplyReader(ReplyBuffer& reply) : reply_(reply) {}
  enum class Step { kMore, kDone, kTooLong };
  // Takes the next byte of the reply.
  Step take(char byte);
  // The CR has come (the byte after it may not).
  bool sawCr() const { return sawCr_; }
  // Writes the blanks behind the reply; received: the reply as received (no CR).
  void finish(std::string& received);

 private:
  ReplyBuffer& reply_;
  std::string received_;
  size_t stored_ = 0;
  bool sawCr_ = false;
};

}  // namespace px
