// What the GPIB transports share: the card a configuration names, the bounded waits on the
// chip's status, and storing a reply into the reply buffer.
#include "link/gpib_transport.h"

#include <algorithm>

#include "core/program.h"
#include "link/gpib_reply.h"
#include "link/tms9914_transport.h"
#include "link/upd7210_transport.h"
#include "platform/gpib/gpib_bus.h"

namespace px {

namespace {

constexpr int kMaxGpibAddress = 30;
// The shortest nap of a wait whose bus has something due at once but the chip is not yet
// ready: never a busy loop, even on the virtual clock.
constexpr double kShortestWaitSeconds = 0.0005;

}  // namespace

gpib::CardPlacement cardPlacementFor(TransportKind kind, const LinkConfig& link) {
  gpib::CardPlacement card;
  switch (kind) {
    case TransportKind::kCec9914:
      card.kind = gpib::CardKind::kCec9914;
      card.segment = static_cast<uint32_t>(link.cardSegment);
      break;
    case TransportKind::kCec7210:
      card.kind = gpib::CardKind::kCec7210;
      card.portBase = static_cast<uint32_t>(link.cecPortBase);
      card.segment = static_cast<uint32_t>(link.cardSegment);
      break;
    default:
      card.kind = link.niCardType == 0   ? gpib::CardKind::kNiPc2
                  : link.niCardType == 1 ? gpib::CardKind::kNiPc2a
                                         : gpib::CardKind::kNiPc3;
      card.portBase = static_cast<uint32_t>(link.niPortBase);
      break;
  }
  return card;
}

int lockinAddressOf(const LinkConfig& link) {
  const int address = link.lockinListenAddress - gpib::kListenAddressBase;
  return address >= 0 && address <= kMaxGpibAddress ? address : -1;
}

GpibTransport::GpibTransport(TransportKind kind, const LinkConfig& config, gpib::GpibCard& card,
                             int timeoutMs, DeviceWaiter& waiter, ReplyBuffer& reply)
    : kind_(kind),
      config_(config),
      card_(card),
      timeoutMs_(timeoutMs),
      waiter_(waiter),
      reply_(reply) {}

LinkOutcome GpibTransport::sendLine(std::string_view command, std::string& sent) {
  sent = framedCommand(command);
  return sendChars(sent);
}

// Each poll reads the chip's status. While it is not ready the wait sleeps until the bus
// may change (the instrument's next byte is due) or the bound is reached, letting the
// platform deliver ticks meanwhile.
bool GpibTransport::waitFor(const std::function<bool()>& ready) {
  if (ready()) return true;
  const double deadline = waiter_.now() + timeoutMs_ / 1000.0;
  for (;;) {
    const double now = waiter_.now();
    if (now >= deadline) return false;
    const double wake = std::min(deadline, card_.bus().nextEventTime());
    waiter_.sleepFor(std::max(wake - now, kShortestWaitSeconds));
    if (ready()) return true;
  }
}

// The reply as every GPIB path assembles it (GpibReplyReader): from the buffer's first
// character up to the CR, the byte after the CR received and discarded, blanks behind.
LinkOutcome GpibTransport::receiveReply(const std::function<bool(uint8_t&)>& receiveByte,
                                        std::string& received) {
  GpibReplyReader reader(reply_);
  uint8_t b = 0;
  for (;;) {
    if (!receiveByte(b)) return LinkOutcome::kTimedOut;
    switch (reader.take(static_cast<char>(b))) {
      case GpibReplyReader::Step::kMore:
        continue;
      case GpibReplyReader::Step::kTooLong:
        return LinkOutcome::kTimedOut;
      case GpibReplyReader::Step::kDone:
        reader.finish(received);
        return LinkOutcome::kDone;
    }
  }
}

std::unique_ptr<GpibTransport> makeGpibTransport(TransportKind kind, const LinkConfig& config,
                                                 gpib::GpibCard& card, int timeoutMs,
                                                 DeviceWaiter& waiter, ReplyBuffer& reply) {
  if (kind == TransportKind::kCec9914) {
    return std::make_unique<Tms9914Transport>(config, card, timeoutMs, waiter, reply);
  }
  return std::make_unique<Upd7210Transport>(kind, config, card, timeoutMs, waiter, reply);
}

}  // namespace px
