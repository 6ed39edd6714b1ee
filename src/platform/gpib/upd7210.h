// The NEC uPD7210 GPIB controller chip as the transports drive it: system controller, talk
// only or listen only, one byte each way at a time, status by polling interrupt status 1.
//
//   reg | read                  | write
//   ----+-----------------------+---------------------------------------------
//    0  | data in               | command / data out (a command while ATN is on)
//    1  | interrupt status 1    | (interrupt mask 1: not used)
//    4  | (address status)      | address mode: 80h talk only, 40h listen only
//    5  | (command pass-through)| auxiliary mode: the commands below
//
//   auxiliary commands: 11h take control asynchronously (ATN on), 03h finish handshake,
//   1Eh set IFC, 16h clear IFC (the chip is then controller in charge, ATN on), 10h go to
//   standby (ATN off).
//   interrupt status 1: bit 1 DO (data out ready), bit 0 DI (data in); both are cleared
//   when the register is read, DO also by a write to data out, DI by a read of data in.
//
// Registers and commands the transports do not use are reported to the bus as faults.
#pragma once

#include <cstdint>
#include <optional>

namespace px::gpib {

class GpibBus;

class Upd7210 {
 public:
  static constexpr uint8_t kDataIn = 0x01;   // interrupt status 1, bit 0
  static constexpr uint8_t kDataOut = 0x02;  // interrupt status 1, bit 1

  explicit Upd7210(GpibBus& bus) : bus_(bus) {}
  uint8_t read(int reg);
  void write(int reg, uint8_t value);
  // What a card's start-up routine does: pulse IFC and take charge of the bus.
  void resetAsSystemController();

 private:
  void auxiliary(uint8_t command);
  void enterActiveState();
  void pump();

  GpibBus& bus_;
  bool controllerInCharge_ = false;
  bool ifcSet_ = false;
  bool talkOnly_ = false;
  bool listenOnly_ = false;
  std::optional<uint8_t> dataOut_;
  std::optional<uint8_t> dataIn_;
  uint8_t status1_ = 0;
};

}  // namespace px::gpib
