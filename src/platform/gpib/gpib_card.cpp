// The card's address decoding (ports or memory window to chip registers), the resident
// handler's device and the ROM's start-up entry.
#include "platform/gpib/gpib_card.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/tms9914a.h"
#include "platform/gpib/upd7210.h"

namespace px::gpib {

namespace {

constexpr int kRegisterCount = 8;
constexpr uint32_t kPortMask = 0xFFFF;      // the PC's 16-bit I/O space
constexpr uint32_t kAddressMask = 0xFFFFF;  // the PC's 1 MB memory space
constexpr uint32_t kWindowOffset = 0x4000;  // the 9914's registers behind the ROM
constexpr int kHandlerHandle = 5;           // the handle DOS gives the first opened file

// Only the low 16 bits are shown, so an offset of 14000h is reported as 4000.
std::string hex4(uint32_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(v & 0xFFFF));
  return text;
}

// The four-iterator std::equal also compares lengths, so a mere prefix does not match. The casts
// keep negative char values out of tolower, where they are undefined.
bool sameNameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// Exactly one of tms_ and upd_ is set, and the register lookups return -1 when their chip is
// absent.
GpibCard::GpibCard(GpibBus& bus, CardPlacement placement) : bus_(bus), placement_(placement) {
  if (placement_.kind == CardKind::kCec9914) {
    tms_ = std::make_unique<Tms9914a>(bus_);
  } else {
    upd_ = std::make_unique<Upd7210>(bus_);
  }
}

// Defined here because the unique_ptr members need the complete chip types, which the header only
// forward-declares.
GpibCard::~GpibCard() = default;

// Tries each register's port in turn. On a PC2A at 2E1h, port 6E1h is register 1; on a PC3 at
// 280h, the order runs down from 297h (register 0) to 290h (register 7).
int GpibCard::registerAtPort(uint32_t port) const {
  if (!upd_) return -1;
  const uint32_t base = placement_.portBase;
  for (int n = 0; n < kRegisterCount; ++n) {
    uint32_t at = 0;
    switch (placement_.kind) {
      case CardKind::kNiPc2:
      case CardKind::kCec7210:
        at = base + n;
        break;
      case CardKind::kNiPc2a:
        at = base + n * 0x400u;
        break;
      case CardKind::kNiPc3:
        at = base + 0x17u - n;
        break;
      case CardKind::kCec9914:
        return -1;
    }
    if ((at & kPortMask) == (port & kPortMask)) return n;
  }
  return -1;
}

int GpibCard::registerAtAddress(uint32_t segment, uint32_t offset) const {
  if (!tms_) return -1;
  // Comparing linear addresses accepts every segment:offset pair for the same byte: with the ROM
  // at C000h, both C000:4000 and C400:0000 give C4000h, register 0.
  const uint32_t linear = (segment * 16 + offset) & kAddressMask;
  const uint32_t window = (placement_.segment * 16 + kWindowOffset) & kAddressMask;
  if (linear < window || linear >= window + kRegisterCount) return -1;
  return static_cast<int>(linear - window);
}

uint8_t GpibCard::in(uint32_t port) {
  const int reg = registerAtPort(port);
  if (reg < 0) {
    bus_.fault("no card answers a read of port " + hex4(port) + "h");
    return 0xFF;
  }
  // A register number of 0 or more implies that upd_ exists, so no null check is needed.
  return upd_->read(reg);
}

void GpibCard::out(uint32_t port, uint8_t value) {
  const int reg = registerAtPort(port);
  if (reg < 0) {
    bus_.fault("no card answers a write to port " + hex4(port) + "h");
    return;
  }
  if (recording_) writes_.push_back({reg, value});
  upd_->write(reg, value);
}

uint8_t GpibCard::readMemory(uint32_t segment, uint32_t offset) {
  const int reg = registerAtAddress(segment, offset);
  if (reg < 0) {
    bus_.fault("no card answers a read at " + hex4(segment) + ":" + hex4(offset));
    return 0xFF;
  }
  // Reads change the chip: polling status 0 clears it and may take a byte from the bus.
  return tms_->read(reg);
}

void GpibCard::writeMemory(uint32_t segment, uint32_t offset, uint8_t value) {
  const int reg = registerAtAddress(segment, offset);
  if (reg < 0) {
    bus_.fault("no card answers a write at " + hex4(segment) + ":" + hex4(offset));
    return;
  }
  if (recording_) writes_.push_back({reg, value});
  tms_->write(reg, value);
}

// A word written at offset 4001h puts its low byte in register 1 and its high byte in register 2,
// which the chip ignores. At 4007h the high byte falls outside the window and is a fault.
void GpibCard::writeMemoryWord(uint32_t segment, uint32_t offset, uint16_t value) {
  writeMemory(segment, offset, static_cast<uint8_t>(value & 0xFF));
  writeMemory(segment, offset + 1, static_cast<uint8_t>(value >> 8));
}

int GpibCard::dosOpenDevice(std::string_view name) {
  // Recorded before the checks, so refused opens appear in calls() too.
  if (recording_) calls_.push_back("open " + std::string(name));
  const bool handler = placement_.kind == CardKind::kNiPc2 ||
                       placement_.kind == CardKind::kNiPc2a || placement_.kind == CardKind::kNiPc3;
  if (!handler || !sameNameNoCase(name, "lockin")) return -1;
  openHandle_ = kHandlerHandle;
  return openHandle_;
}

int GpibCard::dosIoctlRead(int handle, uint8_t* buffer, int count) {
  if (recording_) calls_.push_back("ioctl " + std::to_string(count));
  // openHandle_ is -1 until an open succeeds, so the test for a negative handle keeps -1 from
  // passing as open.
  if (handle < 0 || handle != openHandle_ || count < 0) return -1;
  // The caller must provide room for count bytes.
  std::fill(buffer, buffer + count, uint8_t{0});  // the device's settings: none we model
  return count;
}

void GpibCard::farCall(uint32_t segment, uint32_t offset, int16_t computerAddress, int16_t word) {
  if (recording_) {
    calls_.push_back("rom " + std::to_string(computerAddress) + " " + std::to_string(word));
  }
  const bool rom = placement_.kind == CardKind::kCec7210 || placement_.kind == CardKind::kCec9914;
  // The segment must match as written, unlike the window's linear comparison: another pair for the
  // same address is refused.
  if (!rom || offset != 0 || (segment & 0xFFFF) != (placement_.segment & 0xFFFF)) {
    bus_.fault("a far call to " + hex4(segment) + ":" + hex4(offset) + ", where no card ROM is");
    return;
  }
  if (tms_) {
    // Only the 9914 receives the computer's address; word goes no further than the record.
    tms_->resetAsSystemController(computerAddress);
  } else {
    upd_->resetAsSystemController();
  }
}

// The open handle and the chip's state are untouched.
void GpibCard::clearRecord() {
  writes_.clear();
  calls_.clear();
}

}  // namespace px::gpib
