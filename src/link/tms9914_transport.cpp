// The TMS 9914A card's open, send and read, register write by register write.
//
//   register (at cardSegment:4000h + r) | used as
//   0                                   | interrupt status 0 (read): bit 5 byte in, bit 4 byte out;
//                                       | interrupt mask 0 (written)
//   1                                   | interrupt mask 1 (written)
//   3                                   | auxiliary command (written)
//   7                                   | data in (read), data out (written)
#include "link/tms9914_transport.h"

namespace px {

namespace {

constexpr uint32_t kWindow = 0x4000;
constexpr int kStatus0 = 0, kMask1 = 1, kAuxiliary = 3, kData = 7;
constexpr uint8_t kByteOut = 0x10, kByteIn = 0x20;
constexpr uint8_t kTakeControl = 0x0C, kReleaseHoldoff = 0x02, kListenOnlyOff = 0x09,
                  kTalkOnlyOn = 0x8A, kTalkOnlyOff = 0x0A, kListenOnlyOn = 0x89,
                  kGoToStandby = 0x0B;

}  // namespace

Tms9914Transport::Tms9914Transport(const LinkConfig& config, gpib::GpibCard& card, int timeoutMs,
                                   DeviceWaiter& waiter, ReplyBuffer& reply)
    : GpibTransport(TransportKind::kCec9914, config, card, timeoutMs, waiter, reply),
      segment_(static_cast<uint32_t>(config.cardSegment)) {}

bool Tms9914Transport::open(std::string&) {
  card_.farCall(segment_, 0, config_.computerAddress, 0);
  // Two 16-bit zeros: at mask 0 (with mask 1), then at mask 1 (with the byte behind it).
  card_.writeMemoryWord(segment_, kWindow + kStatus0, 0);
  card_.writeMemoryWord(segment_, kWindow + kMask1, 0);
  return true;
}

void Tms9914Transport::write(int reg, uint8_t value) {
  card_.writeMemory(segment_, kWindow + static_cast<uint32_t>(reg), value);
}

uint8_t Tms9914Transport::read(int reg) {
  return card_.readMemory(segment_, kWindow + static_cast<uint32_t>(reg));
}

bool Tms9914Transport::byteOutReady() {
  return (read(kStatus0) & kByteOut) != 0;
}

bool Tms9914Transport::sendByte(uint8_t byte) {
  if (!waitFor([this] { return byteOutReady(); })) return false;
  write(kData, byte);
  return true;
}

bool Tms9914Transport::address(int16_t addressByte, uint8_t modeOff, uint8_t modeOn) {
  write(kAuxiliary, kTakeControl);
  write(kAuxiliary, kReleaseHoldoff);
  if (!sendByte(static_cast<uint8_t>(addressByte))) return false;
  write(kAuxiliary, modeOff);
  write(kAuxiliary, modeOn);
  write(kAuxiliary, kGoToStandby);
  return true;
}

// The lock-in addressed to listen (a command, ATN on), then talk only in standby, the
// characters and the CR as data.
LinkOutcome Tms9914Transport::sendChars(std::string_view chars) {
  if (!address(config_.lockinListenAddress, kListenOnlyOff, kTalkOnlyOn)) {
    return LinkOutcome::kTimedOut;
  }
  std::string line(chars);
  line += kCarriageReturn;
  for (char c : line) {
    if (!sendByte(static_cast<uint8_t>(c))) return LinkOutcome::kTimedOut;
  }
  // The last byte was taken (the original waited here without a limit).
  return waitFor([this] { return byteOutReady(); }) ? LinkOutcome::kDone : LinkOutcome::kTimedOut;
}

// The lock-in addressed to talk, then listen only in standby: the bytes up to the CR and
// the one after it.
LinkOutcome Tms9914Transport::readLine(std::string& received) {
  if (!address(config_.lockinTalkAddress, kTalkOnlyOff, kListenOnlyOn)) {
    return LinkOutcome::kTimedOut;
  }
  const auto byteIn = [this] { return (read(kStatus0) & kByteIn) != 0; };
  return receiveReply(
      [&](uint8_t& b) {
        if (!waitFor(byteIn)) return false;
        b = read(kData);
        return true;
      },
      received);
}

}  // namespace px
