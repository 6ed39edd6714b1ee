// The TMS 9914A GPIB controller chip as the transports drive it: talk only or listen only
// while it is controller in charge (which the card's start-up routine makes it), one byte
// each way at a time, status by polling interrupt status 0.
//
//   r | read                 | write
//   --+----------------------+------------------------------------------------------
//   0 | interrupt status 0   | interrupt mask 0
//   1 | (interrupt status 1) | interrupt mask 1
//   2 | (address status)     | (no register: the write is lost)
//   3 | (bus status)         | auxiliary command: the commands below
//   7 | data in              | data out (a command while ATN is on)
//
//   auxiliary commands (bit 7 sets, clear bit 7 clears): 0Ch take control asynchronously
//   (ATN on), 02h release RFD holdoff, 09h / 89h listen only off / on, 0Ah / 8Ah talk only
//   off / on, 0Bh go to standby (ATN off).
//   interrupt status 0: bit 5 BI (byte in), bit 4 BO (byte out); both are cleared when the
//   register is read, BO also by a write to data out, BI by a read of data in.
//
// Registers and commands the transports do not use are reported to the bus as faults.
// Interrupts are not wired: the masks are kept and have no effect.
#pragma once

#include <cstdint>
#include <optional>

namespace px::gpib {

class GpibBus;

class Tms9914a {
 public:
  static constexpr uint8_t kByteOut = 0x10;  // interrupt status 0, bit 4
  static constexpr uint8_t kByteIn = 0x20;   // interrupt status 0, bit 5

  explicit Tms9914a(GpibBus& bus) : bus_(bus) {}
  uint8_t read(int reg);
  void write(int reg, uint8_t value);
  // What the card's ROM does at start-up: pulse IFC and take charge of the bus as system
  // controller at the computer's own address.
  void resetAsSystemController(int ownAddress);

  uint8_t mask0() const { return mask0_; }
  uint8_t mask1() const { return mask1_; }
  int ownAddress() const { return ownAddress_; }

 private:
  void auxiliary(uint8_t command);
  void enterActiveState();
  void pump();

  GpibBus& bus_;
  bool controllerInCharge_ = false;
  bool talkOnly_ = false;
  bool listenOnly_ = false;
  int ownAddress_ = 0;
  uint8_t mask0_ = 0xFF, mask1_ = 0xFF;  // as power-on leaves them, until the open clears them
  std::optional<uint8_t> dataOut_;
  std::optional<uint8_t> dataIn_;
  uint8_t status0_ = 0;
};

}  // namespace px::gpib
