// The uPD7210 model: its registers, the auxiliary commands the transports give, and the
// handshakes with the bus. A byte written to data out goes on the bus as soon as the chip
// may drive it (a command while it is in charge with ATN on, data while it is talk only
// with ATN off); a byte from the talker is taken when the program polls the status.
#include "platform/gpib/upd7210.h"

#include <cstdio>
#include <string>

#include "platform/gpib/gpib_bus.h"

namespace px::gpib {

namespace {

enum Register { kData = 0, kStatus1 = 1, kAddressMode = 4, kAuxiliaryMode = 5 };

constexpr uint8_t kTalkOnly = 0x80, kListenOnly = 0x40;
constexpr uint8_t kTakeControl = 0x11, kFinishHandshake = 0x03, kSetIfc = 0x1E, kClearIfc = 0x16,
                  kGoToStandby = 0x10;

std::string hex(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", b);
  return text;
}

}  // namespace

void Upd7210::pump() {
  if (dataOut_) {
    const bool mayDrive = bus_.atn() ? controllerInCharge_ : talkOnly_;
    if (mayDrive && bus_.offer(*dataOut_)) {
      dataOut_.reset();
      status1_ |= kDataOut;
    }
  }
}

// Entering the active controller state or the active talker state with data out empty
// raises DO.
void Upd7210::enterActiveState() {
  const bool active = bus_.atn() ? controllerInCharge_ : talkOnly_;
  if (active && !dataOut_) status1_ |= kDataOut;
}

uint8_t Upd7210::read(int reg) {
  switch (reg) {
    case kData: {
      pump();
      if (!dataIn_) {
        bus_.fault("uPD7210: data in was read before a byte arrived");
        return 0;
      }
      const uint8_t b = *dataIn_;
      dataIn_.reset();
      return b;
    }
    case kStatus1: {
      pump();
      uint8_t b;
      if (!dataIn_ && listenOnly_ && !bus_.atn() && bus_.take(b)) {
        dataIn_ = b;
        status1_ |= kDataIn;
      }
      const uint8_t status = status1_;
      status1_ = 0;
      return status;
    }
    default:
      bus_.fault("uPD7210: read of register " + std::to_string(reg) +
                 ", which the transports do not use");
      return 0;
  }
}

void Upd7210::write(int reg, uint8_t value) {
  switch (reg) {
    case kData:
      if (dataOut_) bus_.fault("uPD7210: data out was written before the last byte was taken");
      dataOut_ = value;
      status1_ &= static_cast<uint8_t>(~kDataOut);
      break;
    case kAddressMode:
      if (value == kTalkOnly || value == kListenOnly) {
        talkOnly_ = value == kTalkOnly;
        listenOnly_ = value == kListenOnly;
        enterActiveState();
      } else {
        bus_.fault("uPD7210: address mode " + hex(value));
      }
      break;
    case kAuxiliaryMode:
      auxiliary(value);
      break;
    default:
      bus_.fault("uPD7210: write of " + hex(value) + " to register " + std::to_string(reg) +
                 ", which the transports do not use");
      return;
  }
  pump();
}

void Upd7210::auxiliary(uint8_t command) {
  switch (command) {
    case kTakeControl:
      // Before the first IFC the chip is not in charge and the command does nothing.
      if (!controllerInCharge_) return;
      if (dataIn_) bus_.fault("uPD7210: data in still holds a byte that was not read");
      bus_.setAtn(true);
      enterActiveState();
      return;
    case kFinishHandshake:
      return;  // no holdoff is pending: reading data in already released the handshake
    case kSetIfc:
      if (!ifcSet_) bus_.setIfc(true);
      ifcSet_ = true;
      return;
    case kClearIfc:
      if (!ifcSet_) return;
      ifcSet_ = false;
      bus_.setIfc(false);
      // The system controller that sent IFC is in charge, with ATN asserted.
      controllerInCharge_ = true;
      bus_.setAtn(true);
      enterActiveState();
      return;
    case kGoToStandby:
      if (!controllerInCharge_) {
        bus_.fault("uPD7210: go to standby while not in charge of the bus");
        return;
      }
      bus_.setAtn(false);
      enterActiveState();
      return;
    default:
      bus_.fault("uPD7210: auxiliary command " + hex(command));
  }
}

void Upd7210::resetAsSystemController() {
  auxiliary(kSetIfc);
  auxiliary(kClearIfc);
}

}  // namespace px::gpib
