// The BIOS key buffer, the byte PollKey makes of a keystroke, and the key names that scripts
// and the event log share.
#include "platform/keyboard.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace px {

bool KeyBuffer::push(KeyStroke k) {
  if (full()) return false;
  keys_[(head_ + count_) % kCapacity] = k;
  ++count_;
  return true;
}

bool KeyBuffer::pop(KeyStroke& k) {
  if (empty()) return false;
  k = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}

uint8_t pollByte(KeyStroke k) {
  const uint8_t c = k.character & 0x7F;
  return c != 0 ? c : k.scanCode;
}

namespace {

struct NamedKey {
  const char* name;
  KeyStroke key;
};

// Keys with names. Alt with a keypad digit gives that character code and scan code 0,
// as the BIOS does.
constexpr NamedKey kNamedKeys[] = {
    {"F1", {0, scan::kF1}},
    {"F2", {0, scan::kF2}},
    {"F3", {0, scan::kF3}},
    {"F4", {0, scan::kF4}},
    {"F5", {0, scan::kF5}},
    {"F6", {0, scan::kF6}},
    {"F7", {0, scan::kF7}},
    {"F8", {0, scan::kF8}},
    {"F9", {0, scan::kF9}},
    {"F10", {0, scan::kF10}},
    {"F12", {0, scan::kF12}},
    {"Up", {0, scan::kUp}},
    {"Down", {0, scan::kDown}},
    {"Left", {0, scan::kLeft}},
    {"Right", {0, scan::kRight}},
    {"Home", {0, scan::kHome}},
    {"End", {0, scan::kEnd}},
    {"PgUp", {0, scan::kPgUp}},
    {"PgDn", {0, scan::kPgDn}},
    {"Esc", {27, scan::kEsc}},
    {"Enter", {13, scan::kEnter}},
    {"Backspace", {8, scan::kBackspace}},
    {"Alt+2", {2, 0}},
    {"Alt+4", {4, 0}},
    {"Alt+6", {6, 0}},
    {"Alt+8", {8, 0}},
    {"Space", {' ', 0x39}},
};

// Scan codes of the printable characters on a US keyboard, unshifted and shifted rows
// starting at the given scan code.
struct ScanRow {
  uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
constexpr ScanRow kScanRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

uint8_t scanOfCharacter(char c) {
  for (const ScanRow& row : kScanRows) {
    for (const char* text : {row.plain, row.shifted}) {
      if (const char* at = std::strchr(text, c); at != nullptr && c != '\0') {
        return static_cast<uint8_t>(row.firstScan + (at - text));
      }
    }
  }
  return 0;
}

}  // namespace

std::string keyName(KeyStroke k) {
  for (const NamedKey& n : kNamedKeys) {
    if (n.key.character != k.character) continue;
    // Extended keys are told apart by the scan code, Backspace from Alt+8 too; Enter,
    // Esc and Space are named whatever the scan code says.
    const bool byScan = k.character == 0 || k.character == 8;
    if (!byScan || n.key.scanCode == k.scanCode) return n.name;
  }
  if (k.character > ' ' && k.character < 0x7F)
    return std::string(1, static_cast<char>(k.character));
  char text[16];
  if (k.character == 0) {
    std::snprintf(text, sizeof text, "Ext\\x%02X", k.scanCode);
  } else {
    std::snprintf(text, sizeof text, "\\x%02X", k.character);
  }
  return text;
}

std::optional<KeyStroke> keyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c < ' ' || c >= 0x7F) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(c), c == ' ' ? uint8_t{0x39} : scanOfCharacter(c)};
  }
  for (const NamedKey& n : kNamedKeys) {
    if (std::strlen(n.name) == name.size() && strncasecmp(n.name, name.data(), name.size()) == 0) {
      return n.key;
    }
  }
  // "\xNN": any character code, for keys a keyboard gives with Alt and the keypad.
  if (name.size() == 4 && name[0] == '\\' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    for (char c : name.substr(2)) {
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    if (value == 0) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(value), 0};
  }
  return std::nullopt;
}

}  // namespace px
