// SDL keyboard events to BIOS keystrokes: one table for the extended keys, text input for
// the printable characters (mapped to code page 437), and the Alt codes 2, 4, 6, 8.
#include "platform/sdl/sdl_keys.h"

#include <cstring>

#include "platform/kit/cp437.h"

namespace px {
namespace {

struct ExtendedKey {
  SDL_Keycode sym;
  KeyStroke stroke;
};

// Function keys and the navigation block give character 0 and their scan code; Esc, Enter
// and Backspace give their control character with their scan code, as the BIOS does.
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, {0, scan::kF1}},           {SDLK_F2, {0, scan::kF2}},
    {SDLK_F3, {0, scan::kF3}},           {SDLK_F4, {0, scan::kF4}},
    {SDLK_F5, {0, scan::kF5}},           {SDLK_F6, {0, scan::kF6}},
    {SDLK_F7, {0, scan::kF7}},           {SDLK_F8, {0, scan::kF8}},
    {SDLK_F9, {0, scan::kF9}},           {SDLK_F10, {0, scan::kF10}},
    {SDLK_F12, {0, scan::kF12}},         {SDLK_HOME, {0, scan::kHome}},
    {SDLK_UP, {0, scan::kUp}},           {SDLK_PAGEUP, {0, scan::kPgUp}},
    {SDLK_LEFT, {0, scan::kLeft}},       {SDLK_RIGHT, {0, scan::kRight}},
    {SDLK_END, {0, scan::kEnd}},         {SDLK_DOWN, {0, scan::kDown}},
    {SDLK_PAGEDOWN, {0, scan::kPgDn}},   {SDLK_ESCAPE, {27, scan::kEsc}},
    {SDLK_RETURN, {13, scan::kEnter}},   {SDLK_RETURN2, {13, scan::kEnter}},
    {SDLK_KP_ENTER, {13, scan::kEnter}}, {SDLK_BACKSPACE, {8, scan::kBackspace}},
};

struct KeypadKey {
  SDL_Scancode code;
  uint8_t scanCode;  // the navigation key it is with Num Lock off
  char digit;        // the character it types with Num Lock on
};

constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_7, scan::kHome, '7'},  {SDL_SCANCODE_KP_8, scan::kUp, '8'},
    {SDL_SCANCODE_KP_9, scan::kPgUp, '9'},  {SDL_SCANCODE_KP_4, scan::kLeft, '4'},
    {SDL_SCANCODE_KP_6, scan::kRight, '6'}, {SDL_SCANCODE_KP_1, scan::kEnd, '1'},
    {SDL_SCANCODE_KP_2, scan::kDown, '2'},  {SDL_SCANCODE_KP_3, scan::kPgDn, '3'},
};

const KeypadKey* keypadKeyFor(SDL_Scancode code) {
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

// The keys of the Alt codes: 2, 4, 6 and 8 on the main row (by position, whatever the
// layout prints on them) and on the keypad.
struct AltDigitKey {
  SDL_Scancode mainRow;
  SDL_Scancode keypad;
  char digit;
};

constexpr AltDigitKey kAltDigitKeys[] = {
    {SDL_SCANCODE_2, SDL_SCANCODE_KP_2, '2'},
    {SDL_SCANCODE_4, SDL_SCANCODE_KP_4, '4'},
    {SDL_SCANCODE_6, SDL_SCANCODE_KP_6, '6'},
    {SDL_SCANCODE_8, SDL_SCANCODE_KP_8, '8'},
};

char altDigitFor(SDL_Scancode code) {
  for (const AltDigitKey& k : kAltDigitKeys) {
    if (k.mainRow == code || k.keypad == code) return k.digit;
  }
  return 0;
}

// Set-1 scan codes of the letters A..Z, in SDL's (alphabetical) order.
constexpr uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Decodes one UTF-8 sequence at text; advances text. Malformed bytes decode as U+FFFD.
char32_t nextCodePoint(const char*& text) {
  const auto lead = static_cast<unsigned char>(*text++);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    const auto b = static_cast<unsigned char>(*text);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++text;
  }
  return cp;
}

}  // namespace

std::optional<KeyStroke> extendedKeyFor(SDL_Keycode sym) {
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.sym == sym) return k.stroke;
  }
  return std::nullopt;
}

uint8_t pcScanCodeFor(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return kLetterScanCodes[code - SDL_SCANCODE_A];
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    return static_cast<uint8_t>(0x02 + (code - SDL_SCANCODE_1));  // 1..9, 0 are 02h..0Bh
  }
  switch (code) {
    case SDL_SCANCODE_MINUS:
      return 0x0C;
    case SDL_SCANCODE_EQUALS:
      return 0x0D;
    case SDL_SCANCODE_TAB:
      return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0x1B;
    case SDL_SCANCODE_SEMICOLON:
      return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
      return 0x28;
    case SDL_SCANCODE_GRAVE:
      return 0x29;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
      return 0x2B;
    case SDL_SCANCODE_COMMA:
      return 0x33;
    case SDL_SCANCODE_PERIOD:
      return 0x34;
    case SDL_SCANCODE_SLASH:
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x37;
    case SDL_SCANCODE_SPACE:
      return 0x39;
    case SDL_SCANCODE_KP_7:
      return 0x47;
    case SDL_SCANCODE_KP_8:
      return 0x48;
    case SDL_SCANCODE_KP_9:
      return 0x49;
    case SDL_SCANCODE_KP_MINUS:
      return 0x4A;
    case SDL_SCANCODE_KP_4:
      return 0x4B;
    case SDL_SCANCODE_KP_5:
      return 0x4C;
    case SDL_SCANCODE_KP_6:
      return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
      return 0x4E;
    case SDL_SCANCODE_KP_1:
      return 0x4F;
    case SDL_SCANCODE_KP_2:
      return 0x50;
    case SDL_SCANCODE_KP_3:
      return 0x51;
    case SDL_SCANCODE_KP_0:
      return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
      return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0x56;
    default:
      return 0;
  }
}

std::optional<uint8_t> cp437ByteFor(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (kCp437High[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

void KeyTranslator::onEvent(const SDL_Event& event, KeyBuffer& keys) {
  if (pendingKeypad_) {
    // The text of the same press follows its key event directly; a digit there means the
    // key typed that digit (Num Lock on) and is not a navigation key.
    const KeypadKey* k = keypadKeyFor(pendingScancode_);
    const bool typedDigit = event.type == SDL_TEXTINPUT && k != nullptr &&
                            event.text.text[0] == k->digit && event.text.text[1] == 0;
    if (!typedDigit) keys.push(*pendingKeypad_);
    pendingKeypad_.reset();
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      leftAltHeld_ = (event.key.keysym.mod & KMOD_LALT) != 0;
      onKeyDown(event.key, keys);
      break;
    case SDL_KEYUP:
      leftAltHeld_ = (event.key.keysym.mod & KMOD_LALT) != 0;
      break;
    case SDL_TEXTINPUT:
      onText(event.text.text, keys);
      break;
    default:
      break;
  }
}

void KeyTranslator::flush(KeyBuffer& keys) {
  if (pendingKeypad_) keys.push(*pendingKeypad_);
  pendingKeypad_.reset();
}

void KeyTranslator::onKeyDown(const SDL_KeyboardEvent& key, KeyBuffer& keys) {
  suppressedText_ = 0;
  const SDL_Keysym& keysym = key.keysym;
  lastScanCode_ = pcScanCodeFor(keysym.scancode);
  // Auto-repeat arrives as further key-down events and types the key again, as the BIOS
  // typematic does.
  if (keysym.mod & KMOD_ALT) {
    if (const char digit = altDigitFor(keysym.scancode)) {
      keys.push(KeyStroke{static_cast<uint8_t>(digit - '0'), 0});
      suppressedText_ = digit;
      return;
    }
  }
  if (const KeypadKey* k = keypadKeyFor(keysym.scancode)) {
    if ((keysym.mod & KMOD_NUM) == 0) {
      pendingKeypad_ = KeyStroke{0, k->scanCode};
      pendingScancode_ = keysym.scancode;
    }
    return;  // with Num Lock on the digit comes as text
  }
  if (auto stroke = extendedKeyFor(keysym.sym)) keys.push(*stroke);
}

void KeyTranslator::onText(const char* utf8, KeyBuffer& keys) {
  if (suppressedText_ != 0 && utf8[0] == suppressedText_ && utf8[1] == 0) {
    suppressedText_ = 0;
    return;
  }
  suppressedText_ = 0;
  if (leftAltHeld_) return;
  const char* p = utf8;
  while (*p != 0) {
    if (auto byte = cp437ByteFor(nextCodePoint(p))) keys.push(KeyStroke{*byte, lastScanCode_});
  }
}

}  // namespace px
