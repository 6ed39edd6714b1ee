// The Capital Equipment card with a TMS 9914A: its open (the ROM's start-up entry, then both
// interrupt masks cleared), and the send and read sequences register write by register
// write.
//
//   register (at cardSegment:4000h + r) | used as
//   0                                   | interrupt status 0 (read): bit 5 byte in, bit 4 byte out;
//                                       | interrupt mask 0 (written)
//   1                                   | interrupt mask 1 (written)
//   3                                   | auxiliary command (written)
//   7                                   | data in (read), data out (written)
#include "link/gpib_transports.h"
#include "link/link_config.h"
#include "shell/program.h"

namespace px {

namespace {

constexpr uint32_t kWindow = 0x4000;
constexpr int kStatus0 = 0, kMask1 = 1, kAuxiliary = 3, kData = 7;
constexpr uint8_t kByteOut = 0x10, kByteIn = 0x20;
constexpr uint8_t kTakeControl = 0x0C, kReleaseHoldoff = 0x02, kListenOnlyOff = 0x09,
                  kTalkOnlyOn = 0x8A, kTalkOnlyOff = 0x0A, kListenOnlyOn = 0x89,
                  kGoToStandby = 0x0B;

}  // namespace

void GpibTransport::openCec9914(Program& p) {
  cardSegment_ = static_cast<uint32_t>(p.link.cardSegment);
  card_->farCall(cardSegment_, 0, p.link.computerAddress, 0);
  // Two 16-bit zeros: at mask 0 (with mask 1), then at mask 1 (with the byte behind it).
  card_->writeMemoryWord(cardSegment_, kWindow + kStatus0, 0);
  card_->writeMemoryWord(cardSegment_, kWindow + kMask1, 0);
}

void GpibTransport::writeTms(int reg, uint8_t value) {
  card_->writeMemory(cardSegment_, kWindow + static_cast<uint32_t>(reg), value);
}

uint8_t GpibTransport::readTms(int reg) {
  return card_->readMemory(cardSegment_, kWindow + static_cast<uint32_t>(reg));
}

bool GpibTransport::sendByteTms(Program& p, uint8_t byte) {
  if (!waitFor(p, [this] { return (readTms(kStatus0) & kByteOut) != 0; })) return false;
  writeTms(kData, byte);
  return true;
}

// The lock-in addressed to listen (a command, ATN on), then talk only in standby, the
// characters and the CR as data.
GpibTransport::Outcome GpibTransport::sendTms9914(Program& p, std::string_view chars) {
  writeTms(kAuxiliary, kTakeControl);
  writeTms(kAuxiliary, kReleaseHoldoff);
  if (!sendByteTms(p, static_cast<uint8_t>(p.link.lockinListenAddress))) {
    return Outcome::kTimedOut;
  }
  writeTms(kAuxiliary, kListenOnlyOff);
  writeTms(kAuxiliary, kTalkOnlyOn);
  writeTms(kAuxiliary, kGoToStandby);
  std::string line(chars);
  line += kCarriageReturn;
  for (char c : line) {
    if (!sendByteTms(p, static_cast<uint8_t>(c))) return Outcome::kTimedOut;
  }
  // The last byte was taken (the original waited here without a limit).
  const bool taken = waitFor(p, [this] { return (readTms(kStatus0) & kByteOut) != 0; });
  return taken ? Outcome::kDone : Outcome::kTimedOut;
}

// The lock-in addressed to talk, then listen only in standby: the bytes up to the CR and
// the one after it.
GpibTransport::Outcome GpibTransport::readTms9914(Program& p, std::string& received) {
  writeTms(kAuxiliary, kTakeControl);
  writeTms(kAuxiliary, kReleaseHoldoff);
  if (!sendByteTms(p, static_cast<uint8_t>(p.link.lockinTalkAddress))) {
    return Outcome::kTimedOut;
  }
  writeTms(kAuxiliary, kTalkOnlyOff);
  writeTms(kAuxiliary, kListenOnlyOn);
  writeTms(kAuxiliary, kGoToStandby);
  const auto byteIn = [this] { return (readTms(kStatus0) & kByteIn) != 0; };
  return receiveReply(
      p,
      [&](uint8_t& b) {
        if (!waitFor(p, byteIn)) return false;
        b = readTms(kData);
        return true;
      },
      received);
}

}  // namespace px
