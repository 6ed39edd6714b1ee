// The uPD7210 cards: the National Instruments PC2, PC2A and PC3 (selector 2) and the Capital
// Equipment 7210 card (selector 5). Their open, and the send and read sequences register
// write by register write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/gpib_transport.h"

namespace px {

class Upd7210Transport : public GpibTransport {
 public:
  // The uPD7210 register set in use: register n at port base + n * stride.
  struct RegisterSet {
    int32_t base;
    int32_t stride;
  };

  // kind: kNiGpib or kCec7210.
  Upd7210Transport(TransportKind kind, const LinkConfig& config, gpib::GpibCard& card,
                   int timeoutMs, DeviceWaiter& waiter, ReplyBuffer& reply);

  bool open(std::string& error) override;
  LinkOutcome readLine(std::string& received) override;
  // Before the open the set is the PC2A layout; the Capital Equipment card starts from its
  // own default.
  RegisterSet registerSet() const { return registers_; }

 private:
  LinkOutcome sendChars(std::string_view chars) override;
  void openNationalInstruments();
  void openCec7210();
  void out(int reg, uint8_t value);
  uint8_t in(int reg);
  // Takes control, the chip in the given address mode after an interface clear, the
  // lock-in addressed with the given byte (ATN on), then standby.
  void address(uint8_t addressMode, int16_t addressByte);

  RegisterSet registers_;
};

}  // namespace px
