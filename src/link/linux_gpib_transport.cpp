// The lock-in on a linux-gpib board. A call that ends in a time-out of its own (ERR with TIMO,
// iberr EABO) has moved what its count says and is made again for the rest: on the bus the
// talker keeps its bytes until they are taken, so nothing is lost between two calls.
#include "link/linux_gpib_transport.h"

#include <array>

#include "core/program.h"
#include "link/gpib_reply.h"

namespace px {

namespace {

const char* const kName = "GPIB through linux-gpib";

}  // namespace

LinuxGpibTransport::LinuxGpibTransport(std::string libraryPath, int board, int address,
                                       int timeoutMs, DeviceWaiter& waiter, ReplyBuffer& reply)
    : libraryPath_(std::move(libraryPath)),
      board_(board),
      address_(address),
      timeoutMs_(timeoutMs),
      waiter_(waiter),
      reply_(reply) {}

LinuxGpibTransport::~LinuxGpibTransport() {
  if (ud_ >= 0) library_.ibonl(ud_, 0);
}

std::string LinuxGpibTransport::failure(const std::string& what) const {
  return std::string(kName) + ": " + what + ": ibsta " +
         GpibLibrary::statusText(library_.status()) + ", iberr " +
         GpibLibrary::errorText(library_.error(), library_.count());
}

bool LinuxGpibTransport::open(std::string& error) {
  std::string reason;
  if (!library_.load(libraryPath_, reason)) {
    error = std::string(kName) + ": " + reason +
            " (install linux-gpib, or name the library in PX730_GPIB_LIBRARY)";
    return false;
  }
  const std::string board = "board " + std::to_string(board_);
  // EOI goes with the last byte of each write; reads end at END or when the block is full.
  ud_ = library_.ibdev(board_, address_, gpib488::kNoSecondaryAddress, kCallTimeout, 1, 0);
  if (ud_ < 0 || (library_.status() & gpib488::kErr)) {
    error = failure(board + " does not answer");
    ud_ = -1;
    return false;
  }
  if (library_.hasIbln()) {
    short found = 0;
    const int sta = library_.ibln(ud_, address_, gpib488::kNoSecondaryAddress, &found);
    if (sta & gpib488::kErr) {
      error =
          failure(board + " cannot look for the lock-in at address " + std::to_string(address_));
      return false;
    }
    if (!found) {
      error = std::string(kName) + ": no instrument listens at address " +
              std::to_string(address_) + " on " + board +
              " (is the lock-in on, and set to that address?)";
      return false;
    }
  }
  return true;
}

LinkOutcome LinuxGpibTransport::sendLine(std::string_view command, std::string& sent) {
  sent = framedCommand(command);
  const std::string wire = sent + kCarriageReturn;
  const double deadline = waiter_.realNow() + timeoutMs_ / 1000.0;
  size_t done = 0;
  for (;;) {
    const int sta = library_.ibwrt(ud_, wire.data() + done, static_cast<long>(wire.size() - done));
    const long count = library_.count();
    if (!(sta & gpib488::kErr)) return LinkOutcome::kDone;
    if (!(sta & gpib488::kTimo)) return LinkOutcome::kLineGone;  // nobody listens any more
    if (count > 0) done += std::min(static_cast<size_t>(count), wire.size() - done);
    if (done >= wire.size()) return LinkOutcome::kDone;
    waiter_.yieldNow();
    if (waiter_.realNow() >= deadline) return LinkOutcome::kTimedOut;
  }
}

LinkOutcome LinuxGpibTransport::readLine(std::string& received) {
  GpibReplyReader reader(reply_);
  const double deadline = waiter_.realNow() + timeoutMs_ / 1000.0;
  std::array<char, kReadBlock> block{};
  for (;;) {
    const int sta = library_.ibrd(ud_, block.data(), kReadBlock);
    const long count = std::min(library_.count(), kReadBlock);
    for (long i = 0; i < count; ++i) {
      const GpibReplyReader::Step step = reader.take(block[static_cast<size_t>(i)]);
      if (step == GpibReplyReader::Step::kDone) {
        reader.finish(received);
        return LinkOutcome::kDone;
      }
      if (step == GpibReplyReader::Step::kTooLong) return LinkOutcome::kTimedOut;
    }
    // The talker ended its message with the CR: no byte follows it.
    if ((sta & gpib488::kEnd) && reader.sawCr()) {
      reader.finish(received);
      return LinkOutcome::kDone;
    }
    if ((sta & gpib488::kErr) && !(sta & gpib488::kTimo)) return LinkOutcome::kLineGone;
    waiter_.yieldNow();
    if (waiter_.realNow() >= deadline) return LinkOutcome::kTimedOut;
  }
}

}  // namespace px
