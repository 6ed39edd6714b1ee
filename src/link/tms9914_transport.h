// The Capital Equipment card with a TMS 9914A (selector 3): its open (the ROM's start-up
// entry, then both interrupt masks cleared), and the send and read sequences register write
// by register write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/gpib_transport.h"

namespace px {

class Tms9914Transport : public GpibTransport {
 public:
  Tms9914Transport(const LinkConfig& config, gpib::GpibCard& card, int timeoutMs,
                   DeviceWaiter& waiter, ReplyBuffer& reply);

  bool open(std::string& error) override;
  LinkOutcome readLine(std::string& received) override;

 private:
  LinkOutcome sendChars(std::string_view chars) override;
  void write(int reg, uint8_t value);
  uint8_t read(int reg);
  bool byteOutReady();
  bool sendByte(uint8_t byte);
  // Takes control and sends the addressing byte (ATN on), then the two auxiliary commands
  // that put the chip into talk-only or listen-only, and standby.
  bool address(int16_t addressByte, uint8_t modeOff, uint8_t modeOn);

  uint32_t segment_;
};

}  // namespace px
