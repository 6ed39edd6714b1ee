// Key codes as the program compares them: the byte PollKey returns (the character, or the
// BIOS scan code of an extended key, or '$' when no key waits), and the main menu's codes,
// which are that byte minus 58 (F1 = 1 ... F10 = 10).
#pragma once

#include "platform/keyboard.h"

namespace px {

namespace key {
inline constexpr int kNone = '$';  // PollKey: no key waits
inline constexpr int kBackspace = chr::kBackspace, kEnter = chr::kEnter, kEsc = chr::kEsc;
inline constexpr int kF1 = scan::kF1, kF2 = scan::kF2, kF3 = scan::kF3, kF4 = scan::kF4,
                     kF5 = scan::kF5, kF6 = scan::kF6, kF7 = scan::kF7, kF8 = scan::kF8,
                     kF9 = scan::kF9, kF10 = scan::kF10;
inline constexpr int kHome = scan::kHome, kUp = scan::kUp, kPgUp = scan::kPgUp, kLeft = scan::kLeft,
                     kRight = scan::kRight, kEnd = scan::kEnd, kDown = scan::kDown,
                     kPgDn = scan::kPgDn;
}  // namespace key

namespace menu {
inline constexpr int kOffset = 58;  // menu code = PollKey byte - 58
inline constexpr int kF1 = key::kF1 - kOffset, kF2 = key::kF2 - kOffset, kF3 = key::kF3 - kOffset,
                     kF4 = key::kF4 - kOffset, kF5 = key::kF5 - kOffset, kF6 = key::kF6 - kOffset,
                     kF7 = key::kF7 - kOffset, kF8 = key::kF8 - kOffset, kF9 = key::kF9 - kOffset,
                     kF10 = key::kF10 - kOffset;
// The live plot's keys: Home 13, PgUp 15, Left 17, Right 19, End 21, Down 22, PgDn 23.
inline constexpr int kHome = key::kHome - kOffset, kPgUp = key::kPgUp - kOffset,
                     kLeft = key::kLeft - kOffset, kRight = key::kRight - kOffset,
                     kEnd = key::kEnd - kOffset, kDown = key::kDown - kOffset,
                     kPgDn = key::kPgDn - kOffset;
static_assert(kF1 == 1 && kF10 == 10 && kHome == 13 && kPgUp == 15 && kLeft == 17 && kRight == 19 &&
              kEnd == 21 && kDown == 22 && kPgDn == 23);
}  // namespace menu

}  // namespace px
