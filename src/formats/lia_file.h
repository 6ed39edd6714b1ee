// The lock-in settings file (.lia) as bytes: one record of 64 bytes, little-endian, without
// record marks.
//
//   offset | size | item             offset | size | item
//   0      | 2    | sensitivity      26     | 10   | saveDate "12-30-26  "
//   2      | 4    | phase (float)    36     | 10   | saveTime "09:00:00  "
//   6      | 2    | tc1              46     | 2    | sValue  (reply to "S")
//   8      | 2    | tc2              48     | 2    | oValue  (reply to "O")
//   10     | 2    | bandpass         50     | 2    | mValue  (reply to "M")
//   12     | 2    | lineFilter       52     | 2    | rValue  (reply to "R")
//   14     | 2    | lineFilter2      54     | 10   | offsetText (reply to "S1;q;S0")
//   16     | 2    | dynamicReserve
//   18     | 2    | expand
//   20     | 2    | rel
//   22     | 4    | offset (float)
//
// A file that is read is checked whole before any of it is used: exactly 64 bytes, every
// code within what the program and the instrument take, the reals numbers, the date and
// time of digits and their separators, and an offset text that sends as one command.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace px {

inline constexpr size_t kLiaBytes = 64;

struct LiaRecord {
  int16_t sensitivity = 1;                                // 1..24
  float phase = 0;                                        // degrees, within +-360
  int16_t tc1 = 1;                                        // 1..11
  int16_t tc2 = 1;                                        // 1..3 (the instrument's digit + 1)
  int16_t bandpass = 0, lineFilter = 0, lineFilter2 = 0;  // 0/1
  int16_t dynamicReserve = 1;                             // 1..3
  int16_t expand = 1;                                     // 1..2
  int16_t rel = 1;                                        // 1 off, 2 on
  float offset = 0;
  std::array<char, 10> saveDate{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, 10> saveTime{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int16_t sValue = 0, oValue = 0, mValue = 0, rValue = 0;
  std::array<char, 10> offsetText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// What the instrument takes back for "S", "M" and "R" (a two-character field each) and "O".
inline constexpr int kLiaStoredLow = -9, kLiaStoredHigh = 99;

// saveDate and saveTime of a record saved at that time: "MM-DD-YY  " (the year modulo 100)
// and "HH:MM:SS  ", as a data file has them.
void stampLia(LiaRecord& record, const CivilTime& saved);

// The 64 bytes of the record.
std::string encodeLia(const LiaRecord& record);

// Checks the bytes whole; when they are a sound record, fills record and returns true.
// Otherwise false, with one line per fault ("tc1 12 is outside 1..11") and record untouched.
bool decodeLia(std::string_view bytes, LiaRecord& record, std::vector<std::string>& faults);

}  // namespace px
