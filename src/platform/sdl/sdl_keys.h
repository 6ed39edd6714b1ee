// Turns SDL keyboard events into BIOS keystrokes (character, scan code) for the key buffer:
// the extended keys from one table, printable characters from text input (so shift and the
// keyboard layout count), and Alt with the digits 2, 4, 6, 8 as character codes 2, 4, 6, 8.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/keyboard.h"

namespace px {

// The keystroke an extended key gives (function keys, arrows, Home, End, PgUp, PgDn, Esc,
// Enter, Backspace), or nothing for a key that types text or has no BIOS code here.
std::optional<KeyStroke> extendedKeyFor(SDL_Keycode sym);

// The PC keyboard's scan code (set 1) of the key at an SDL key position, for the keys
// that type characters; 0 for others.
uint8_t pcScanCodeFor(SDL_Scancode code);

// The code-page-437 byte of a Unicode character, or nothing when the PC character set has
// no such character (controls included).
std::optional<uint8_t> cp437ByteFor(char32_t codePoint);

class KeyTranslator {
 public:
  // Feeds one event in queue order; keystrokes go into keys (a full buffer drops them).
  void onEvent(const SDL_Event& event, KeyBuffer& keys);
  // Ends a batch of events: a keypad key still waiting to see whether it typed a digit is
  // taken as the navigation key.
  void flush(KeyBuffer& keys);

 private:
  void onKeyDown(const SDL_KeyboardEvent& key, KeyBuffer& keys);
  void onText(const char* utf8, KeyBuffer& keys);

  // A keypad key pressed with Num Lock off (as far as SDL knows): it is Home, Up, ... unless
  // the text event of the same press brings a digit, which happens when SDL's idea of
  // Num Lock is stale.
  std::optional<KeyStroke> pendingKeypad_;
  SDL_Scancode pendingScancode_ = SDL_SCANCODE_UNKNOWN;
  // The scan code of the last key pressed: a character typed by it carries it along.
  uint8_t lastScanCode_ = 0;
  // The digit of an Alt code just delivered: its text event must not arrive as well.
  char suppressedText_ = 0;
  // Left Alt held: its text events are dropped (on the PC, Alt with a letter types none).
  bool leftAltHeld_ = false;
};

}  // namespace px
