// The GPIB transports: selector 2 (a National Instruments card), 3 (a Capital Equipment
// card with a TMS 9914A) and 5 (a Capital Equipment card with a uPD7210). Each drives its
// card's controller chip register by register, as the original drove the hardware, and
// polls the chip's status for every byte. Where the original counted status polls, each
// wait here has a time bound (the reply time-out): while the chip is not ready the wait
// sleeps on the program's clock until the bus may change, yielding to the platform so that
// ticks, keys and signals go on and the CPU rests; when the time runs out the link is lost.
//
// This file holds what the chips share: the card a configuration names, the bounded waits,
// and storing a reply; the chip sequences are in upd7210_transport and tms9914_transport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/link_config.h"
#include "link/transport.h"
#include "platform/device_waiter.h"
#include "platform/gpib/gpib_card.h"

namespace px {

struct ReplyBuffer;

// The card a configuration names for a GPIB transport: National Instruments type 0 (PC2),
// 1 (PC2A) or any other type (PC3) at niPortBase; the Capital Equipment 7210 card at
// cecPortBase with its ROM at cardSegment; the 9914 card at cardSegment.
gpib::CardPlacement cardPlacementFor(TransportKind kind, const LinkConfig& link);
// The lock-in's GPIB address from the configuration's listen address (20h + address), or
// -1 when that is no GPIB listen address.
int lockinAddressOf(const LinkConfig& link);

class GpibTransport : public Transport {
 public:
  // config: the addresses of the card and the instruments; card: the card to drive, which
  // the caller owns and keeps for the transport's life.
  GpibTransport(TransportKind kind, const LinkConfig& config, gpib::GpibCard& card, int timeoutMs,
                DeviceWaiter& waiter, ReplyBuffer& reply);

  TransportKind kind() const { return kind_; }
  int timeoutMs() const { return timeoutMs_; }
  gpib::GpibCard& card() { return card_; }

  LinkOutcome sendLine(std::string_view command, std::string& sent) override;

 protected:
  // The framed characters and the CR, each when the chip is ready for it.
  virtual LinkOutcome sendChars(std::string_view chars) = 0;
  // Polls ready() until it holds; false when the time bound passed first.
  bool waitFor(const std::function<bool()>& ready);
  // Receives bytes up to the CR into the reply buffer, then the byte after it, and blanks
  // behind the stored reply, as every GPIB path does.
  LinkOutcome receiveReply(const std::function<bool(uint8_t&)>& receiveByte, std::string& received);

  const TransportKind kind_;
  const LinkConfig config_;
  gpib::GpibCard& card_;

 private:
  const int timeoutMs_;
  DeviceWaiter& waiter_;
  ReplyBuffer& reply_;
};

// The transport for a GPIB kind (kNiGpib, kCec9914 or kCec7210) on the given card.
std::unique_ptr<GpibTransport> makeGpibTransport(TransportKind kind, const LinkConfig& config,
                                                 gpib::GpibCard& card, int timeoutMs,
                                                 DeviceWaiter& waiter, ReplyBuffer& reply);

}  // namespace px
