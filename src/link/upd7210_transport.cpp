// The uPD7210 cards' open, send and read, register write by register write.
//
//   n | used as (register n lies at port base + n * stride)
//   0 | data in (read), command / data out (written)
//   1 | interrupt status 1 (read): bit 1 data out ready, bit 0 data in
//   4 | address mode (written): 80h talk only, 40h listen only
//   5 | auxiliary mode (written)
#include "link/upd7210_transport.h"

#include <array>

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

Upd7210Transport::Upd7210Transport(TransportKind kind, const LinkConfig& config,
                                   gpib::GpibCard& card, int timeoutMs, DeviceWaiter& waiter,
                                   ReplyBuffer& reply)
    : GpibTransport(kind, config, card, timeoutMs, waiter, reply),
      registers_(kind == TransportKind::kCec7210 ? RegisterSet{0x2B8, 1}
                                                 : RegisterSet{0x2E1, kPc2aStride}) {}

bool Upd7210Transport::open(std::string&) {
  if (kind_ == TransportKind::kCec7210) {
    openCec7210();
  } else {
    openNationalInstruments();
  }
  return true;
}

void Upd7210Transport::openNationalInstruments() {
  // The handler's device; a failing open is not reported (a missing card shows up as a
  // time-out at the greeting). The handle stays open for the life of the program.
  const int handle = card_.dosOpenDevice("lockin");
  if (handle >= 0) {
    std::array<uint8_t, kIoctlBytes> control{};
    card_.dosIoctlRead(handle, control.data(), kIoctlBytes);
  }
  const int32_t base = config_.niPortBase;
  switch (config_.niCardType) {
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

void Upd7210Transport::openCec7210() {
  registers_ = {config_.cecPortBase, 1};
  card_.farCall(static_cast<uint32_t>(config_.cardSegment), 0, config_.computerAddress, 0);
}

void Upd7210Transport::out(int reg, uint8_t value) {
  card_.out(static_cast<uint32_t>(registers_.base + reg * registers_.stride), value);
}

uint8_t Upd7210Transport::in(int reg) {
  return card_.in(static_cast<uint32_t>(registers_.base + reg * registers_.stride));
}

void Upd7210Transport::address(uint8_t addressMode, int16_t addressByte) {
  out(kAuxiliaryMode, kTakeControl);
  out(kAuxiliaryMode, kFinishHandshake);
  out(kAddressMode, addressMode);
  out(kAuxiliaryMode, kSetIfc);
  out(kAuxiliaryMode, kClearIfc);
  out(kData, static_cast<uint8_t>(addressByte));  // a command: ATN is on
  out(kAuxiliaryMode, kGoToStandby);
}

// Talk only, the lock-in addressed to listen after an interface clear, then the characters
// and the CR as data, each when the chip is ready for it.
LinkOutcome Upd7210Transport::sendChars(std::string_view chars) {
  address(kTalkOnly, config_.lockinListenAddress);
  const auto dataOutReady = [this] { return (in(kStatus1)&kDataOutReady) != 0; };
  std::string line(chars);
  line += kCarriageReturn;
  for (char c : line) {
    if (!waitFor(dataOutReady)) return LinkOutcome::kTimedOut;
    out(kData, static_cast<uint8_t>(c));
  }
  // The last byte was taken (the original waited here without a limit).
  return waitFor(dataOutReady) ? LinkOutcome::kDone : LinkOutcome::kTimedOut;
}

// Listen only, the lock-in addressed to talk after an interface clear, then the bytes up
// to the CR and the one after it.
LinkOutcome Upd7210Transport::readLine(std::string& received) {
  address(kListenOnly, config_.lockinTalkAddress);
  const auto dataIn = [this] { return (in(kStatus1)&kDataIn) != 0; };
  return receiveReply(
      [&](uint8_t& b) {
        if (!waitFor(dataIn)) return false;
        b = in(kData);
        return true;
      },
      received);
}

}  // namespace px
