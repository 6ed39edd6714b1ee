// The TMS 9914A model: its registers, the auxiliary commands the transports give, and the
// handshakes with the bus, in the same manner as the uPD7210 model.
#include "platform/gpib/tms9914a.h"

#include <cstdio>
#include <string>

#include "platform/gpib/gpib_bus.h"

namespace px::gpib {

namespace {

enum Register { kStatus0 = 0, kMask1 = 1, kNoRegister = 2, kAuxiliary = 3, kData = 7 };
constexpr int kMask0 = kStatus0;  // written, the same register is interrupt mask 0

constexpr uint8_t kTakeControl = 0x0C, kReleaseHoldoff = 0x02, kListenOnlyOff = 0x09,
                  kListenOnlyOn = 0x89, kTalkOnlyOff = 0x0A, kTalkOnlyOn = 0x8A,
                  kGoToStandby = 0x0B;

std::string hex(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", b);
  return text;
}

}  // namespace

void Tms9914a::pump() {
  if (dataOut_) {
    const bool mayDrive = bus_.atn() ? controllerInCharge_ : talkOnly_;
    if (mayDrive && bus_.offer(*dataOut_)) {
      dataOut_.reset();
      status0_ |= kByteOut;
    }
  }
}

void Tms9914a::enterActiveState() {
  const bool active = bus_.atn() ? controllerInCharge_ : talkOnly_;
  if (active && !dataOut_) status0_ |= kByteOut;
}

uint8_t Tms9914a::read(int reg) {
  switch (reg) {
    case kStatus0: {
      pump();
      uint8_t b;
      if (!dataIn_ && listenOnly_ && !bus_.atn() && bus_.take(b)) {
        dataIn_ = b;
        status0_ |= kByteIn;
      }
      const uint8_t status = status0_;
      status0_ = 0;
      return status;
    }
    case kData: {
      pump();
      if (!dataIn_) {
        bus_.fault("TMS 9914A: data in was read before a byte arrived");
        return 0;
      }
      const uint8_t b = *dataIn_;
      dataIn_.reset();
      return b;
    }
    default:
      bus_.fault("TMS 9914A: read of register " + std::to_string(reg) +
                 ", which the transports do not use");
      return 0;
  }
}

void Tms9914a::write(int reg, uint8_t value) {
  switch (reg) {
    case kMask0:
      mask0_ = value;
      break;
    case kMask1:
      mask1_ = value;
      break;
    case kNoRegister:
      // The chip has no write register here (a word written to mask 1 reaches it).
      return;
    case kAuxiliary:
      auxiliary(value);
      break;
    case kData:
      if (dataOut_) bus_.fault("TMS 9914A: data out was written before the last byte was taken");
      dataOut_ = value;
      status0_ &= static_cast<uint8_t>(~kByteOut);
      break;
    default:
      bus_.fault("TMS 9914A: write of " + hex(value) + " to register " + std::to_string(reg) +
                 ", which the transports do not use");
      return;
  }
  pump();
}

void Tms9914a::auxiliary(uint8_t command) {
  switch (command) {
    case kTakeControl:
      if (!controllerInCharge_) return;  // only the controller in charge can take control
      if (dataIn_) bus_.fault("TMS 9914A: data in still holds a byte that was not read");
      bus_.setAtn(true);
      enterActiveState();
      return;
    case kReleaseHoldoff:
      return;  // no holdoff is pending: reading data in already released the handshake
    case kListenOnlyOff:
    case kListenOnlyOn:
      listenOnly_ = command == kListenOnlyOn;
      return;
    case kTalkOnlyOff:
    case kTalkOnlyOn:
      talkOnly_ = command == kTalkOnlyOn;
      enterActiveState();
      return;
    case kGoToStandby:
      if (!controllerInCharge_) {
        bus_.fault("TMS 9914A: go to standby while not in charge of the bus");
        return;
      }
      bus_.setAtn(false);
      enterActiveState();
      return;
    default:
      bus_.fault("TMS 9914A: auxiliary command " + hex(command));
  }
}

void Tms9914a::resetAsSystemController(int ownAddress) {
  ownAddress_ = ownAddress;
  bus_.setIfc(true);
  bus_.setIfc(false);
  controllerInCharge_ = true;
  bus_.setAtn(true);
  enterActiveState();
}

}  // namespace px::gpib
