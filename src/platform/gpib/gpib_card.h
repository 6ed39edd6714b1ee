// A GPIB card in the emulated PC, as the program reaches it: its controller chip's
// registers in the I/O port space or in a memory window, the resident handler's DOS device
// (National Instruments cards) and the card's ROM start-up routine (Capital Equipment
// cards). Accesses where the card does not answer are faults of the traffic, reported to
// the bus. While recording is on (tests switch it on; it is off at the start) every register
// write is kept, decoded to its register number, and every handler and ROM call.
//
//   card                       | chip     | register n (r) at
//   ---------------------------+----------+-------------------------------------------
//   National Instruments PC2   | uPD7210  | port base + n            (base 2B8h)
//   National Instruments PC2A  | uPD7210  | port base + n * 400h     (base 2E1h)
//   National Instruments PC3   | uPD7210  | port base + 17h - n      (base 280h)
//   Capital Equipment, 7210    | uPD7210  | port base + n            (base 2B8h), ROM at segment:0
//   Capital Equipment, 9914    | TMS 9914A| memory segment:4000h + r (C000h), ROM at segment:0
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace px::gpib {

class GpibBus;
class Upd7210;
class Tms9914a;

enum class CardKind { kNiPc2, kNiPc2a, kNiPc3, kCec7210, kCec9914 };

struct CardPlacement {
  CardKind kind = CardKind::kNiPc2a;
  uint32_t portBase = 0;  // the I/O port base (the uPD7210 cards)
  uint32_t segment = 0;   // the memory segment of the ROM and window (Capital Equipment cards)
};

struct RegisterWrite {
  int reg;
  uint8_t value;
  bool operator==(const RegisterWrite&) const = default;
};

class GpibCard {
 public:
  GpibCard(GpibBus& bus, CardPlacement placement);
  ~GpibCard();
  GpibCard(const GpibCard&) = delete;
  GpibCard& operator=(const GpibCard&) = delete;

  // --- the PC's I/O port and memory space (16-bit ports, segment:offset addresses) ------
  uint8_t in(uint32_t port);
  void out(uint32_t port, uint8_t value);
  uint8_t readMemory(uint32_t segment, uint32_t offset);
  void writeMemory(uint32_t segment, uint32_t offset, uint8_t value);
  // A 16-bit write: the low byte at the address, the high byte at the next.
  void writeMemoryWord(uint32_t segment, uint32_t offset, uint16_t value);

  // --- the resident National Instruments handler, through DOS -----------------------
  // Opens the handler's character device (its name compared without case); -1 when no
  // such device is installed.
  int dosOpenDevice(std::string_view name);
  // The device's control data (IOCTL read); the bytes delivered, -1 for a bad handle.
  int dosIoctlRead(int handle, uint8_t* buffer, int count);

  // --- the Capital Equipment card's ROM ---------------------------------------------
  // A far call to segment:offset with the computer's GPIB address and a second word, as
  // the ROM's start-up entry takes them.
  void farCall(uint32_t segment, uint32_t offset, int16_t computerAddress, int16_t word);

  const CardPlacement& placement() const { return placement_; }
  GpibBus& bus() { return bus_; }
  // --- the record (empty until recording is switched on) -----------------------------
  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  const std::vector<RegisterWrite>& registerWrites() const { return writes_; }
  // The handler and ROM calls made, in words: "open lockin", "ioctl 58", "rom 21 0".
  const std::vector<std::string>& calls() const { return calls_; }
  // Empties the writes and the calls; recording stays as it is.
  void clearRecord();
  Tms9914a* tms9914a() { return tms_.get(); }

 private:
  int registerAtPort(uint32_t port) const;                         // -1: not this card's port
  int registerAtAddress(uint32_t segment, uint32_t offset) const;  // -1: not the window

  GpibBus& bus_;
  CardPlacement placement_;
  std::unique_ptr<Upd7210> upd_;
  std::unique_ptr<Tms9914a> tms_;
  bool recording_ = false;
  std::vector<RegisterWrite> writes_;
  std::vector<std::string> calls_;
  int openHandle_ = -1;
};

}  // namespace px::gpib
