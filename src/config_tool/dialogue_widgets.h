// The configuration dialogue's input widgets: the key wait, the choice among a few keys,
// the number entry with its blinking block cursor, and the pause by the BIOS tick count.
// Keys are the bytes PollKey returns (a character, or the scan code of an extended key).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

namespace px {

namespace keybyte {
constexpr uint8_t kNone = '$', kBackspace = chr::kBackspace, kEnter = chr::kEnter, kEsc = chr::kEsc;
}

// Waits for any key. False when the key was Esc.
bool waitForKey(Platform& platform);

// Waits until one of the codes (up to six) is pressed; other keys are ignored. Returns the
// index of the code pressed.
int chooseKey(Platform& platform, std::initializer_list<uint8_t> codes);

// Lets the given time pass by the BIOS tick count (right across midnight, when the count
// starts again). Keys typed meanwhile stay in the buffer.
void pauseSeconds(Platform& platform, double seconds);

enum class EntryOutcome {
  kEntered,     // a number was read; the value holds it
  kEmpty,       // nothing (or only blanks) typed; the value is unchanged
  kUnreadable,  // the text is not a number (or not a 16-bit one); the value is unchanged
  kFirstKeyF1,  // F1 was the first key; nothing entered, the value is unchanged
  kCancelled,   // Esc; the value is unchanged
};

constexpr int kEntryLength = 20;
constexpr double kCursorToggleSeconds = 0.125;  // the cursor blinks four times a second

// Reads the typed text as "(bn,f10.0)" and truncates it to an integer.
EntryOutcome convertEntryText(std::string_view text, int16_t& value);

// A text line of up to 20 characters with its baseline's left end at x, y, drawn in the
// colour pen on the background back. Backspace moves back one place and blanks it, Enter
// ends, Esc cancels. The cursor (character B1h, drawn exclusive-or) blinks by the BIOS tick
// count, on a beat of kCursorToggleSeconds.
EntryOutcome enterNumber(Platform& platform, int x, int y, int pen, int back, int16_t& value);

}  // namespace px
