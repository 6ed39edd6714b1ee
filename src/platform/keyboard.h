// The BIOS keyboard buffer: up to 16 keystrokes, each a character code and a scan code
// (character 0 for the extended keys: function keys, arrows, Home, End, PgUp, PgDn).
// Key names are shared by the scripts and the event log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

struct KeyStroke {
  uint8_t character = 0;  // 0 for an extended key
  uint8_t scanCode = 0;
};

// BIOS scan codes of the keys the programs compare against.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kEnter = 0x1C;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
// F12 of the enhanced keyboard: the platform keeps it for the screen picture.
constexpr uint8_t kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51;
}  // namespace scan

// Character codes of the keys that have one.
namespace chr {
constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;
}  // namespace chr

class KeyBuffer {
 public:
  static constexpr int kCapacity = 16;
  bool push(KeyStroke k);  // false (key dropped) when the buffer is full
  bool pop(KeyStroke& k);
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  bool full() const { return count_ == kCapacity; }
  void clear() { head_ = count_ = 0; }

 private:
  KeyStroke keys_[kCapacity];
  int head_ = 0;
  int count_ = 0;
};

// The byte PollKey returns for a keystroke: character AND 7Fh, or the scan code when
// that is 0.
uint8_t pollByte(KeyStroke k);

// "F3", "Up", "Esc", "Enter", "Backspace", "Alt+2", or the character itself ("a", ";").
// Characters without a name are written as \xNN.
std::string keyName(KeyStroke k);
// The keystroke a script names (the names above, or one printable character).
std::optional<KeyStroke> keyFromName(std::string_view name);

}  // namespace px
