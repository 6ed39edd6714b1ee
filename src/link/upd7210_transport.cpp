// The uPD7210 cards (the National Instruments PC2, PC2A and PC3, and the Capital Equipment
// 7210 card): their open, and the send and read sequences register write by register write.
//
//   n | used as (register n lies at port base + n * stride)
//   0 | data in (read), command / data out (written)
//   1 | interrupt status 1 (read): bit 1 data out ready, bit 0 data in
//   4 | address mode (written): 80h talk only, 40h listen only
//   5 | auxiliary mode (written)
#include <array>

#include "link/gpib_transports.h"
#include "link/link_config.h"
#include "shell/program.h"

namespace px {

namespace {

constexpr int kData = 0, kStatus1 = 1, kAddressMode = 4, kAuxiliaryMode = 5;
constexpr uint8_t kDataIn = 0x01, kDataOutReady = 0x02;
constexpr uint8_t kTalkOnly = 0x80, kListenOnly = 0x40;
constexpr uint8_t kTakeControl = 0x11, kFinishHandshake = 0x03, kSetIfc = 0x1E, kClearIfc = 0x16,
                  kGoToStandby = 0x10;

// The National Instruments card types: 0 PC2, 1 PC2A, any other PC3.
constexpr int kPc2 = 0, kPc2a = 1;
constexpr int32_t kPc2aStride = 0x400;
constexpr int32_t kPc3Offset = 0x17;
// The control data the handler's device gives; neither it nor the handle is used.
constexpr int kIoctlBytes = 58;

}  // namespace

void GpibTransport::openNationalInstruments(Program& p) {
  // The handler's device; a failing open is not reported (a missing card shows up as a
  // time-out at the greeting). The handle stays open for the life of the program.
  const int handle = card_->dosOpenDevice("lockin");
  if (handle >= 0) {
    std::array<uint8_t, kIoctlBytes> control{};
    card_->dosIoctlRead(handle, control.data(), kIoctlBytes);
  }
  const int32_t base = p.link.niPortBase;
  switch (p.link.niCardType) {
    case kPc2:
      registers_ = {base, 1};
      break;
    case kPc2a:
      registers_ = {base, kPc2aStride};
      break;
    default:
      registers_ = {base + kPc3Offset, -1};
      break;
  }
}

void GpibTransport::openCec7210(Program& p) {
  registers_ = {p.link.cecPortBase, 1};
  card_->farCall(static_cast<uint32_t>(p.link.cardSegment), 0, p.link.computerAddress, 0);
}

void GpibTransport::outUpd(int reg, uint8_t value) {
  card_->out(static_cast<uint32_t>(registers_.base + reg * registers_.stride), value);
}

uint8_t GpibTransport::inUpd(int reg) {
  return card_->in(static_cast<uint32_t>(registers_.base + reg * registers_.stride));
}

// Talk only, the lock-in addressed to listen after an interface clear, then the characters
// and the CR as data, each when the chip is ready for it.
GpibTransport::Outcome GpibTransport::sendUpd7210(Program& p, std::string_view chars) {
  outUpd(kAuxiliaryMode, kTakeControl);
  outUpd(kAuxiliaryMode, kFinishHandshake);
  outUpd(kAddressMode, kTalkOnly);
  outUpd(kAuxiliaryMode, kSetIfc);
  outUpd(kAuxiliaryMode, kClearIfc);
  outUpd(kData, static_cast<uint8_t>(p.link.lockinListenAddress));  // a command: ATN is on
  outUpd(kAuxiliaryMode, kGoToStandby);
  const auto dataOutReady = [this] { return (inUpd(kStatus1) & kDataOutReady) != 0; };
  std::string line(chars);
  line += kCarriageReturn;
  for (char c : line) {
    if (!waitFor(p, dataOutReady)) return Outcome::kTimedOut;
    outUpd(kData, static_cast<uint8_t>(c));
  }
  // The last byte was taken (the original waited here without a limit).
  return waitFor(p, dataOutReady) ? Outcome::kDone : Outcome::kTimedOut;
}

// Listen only, the lock-in addressed to talk after an interface clear, then the bytes up
// to the CR and the one after it.
GpibTransport::Outcome GpibTransport::readUpd7210(Program& p, std::string& received) {
  outUpd(kAuxiliaryMode, kTakeControl);
  outUpd(kAuxiliaryMode, kFinishHandshake);
  outUpd(kAddressMode, kListenOnly);
  outUpd(kAuxiliaryMode, kSetIfc);
  outUpd(kAuxiliaryMode, kClearIfc);
  outUpd(kData, static_cast<uint8_t>(p.link.lockinTalkAddress));
  outUpd(kAuxiliaryMode, kGoToStandby);
  const auto dataIn = [this] { return (inUpd(kStatus1) & kDataIn) != 0; };
  return receiveReply(
      p,
      [&](uint8_t& b) {
        if (!waitFor(p, dataIn)) return false;
        b = inUpd(kData);
        return true;
      },
      received);
}

}  // namespace px
