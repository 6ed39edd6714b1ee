// What lidtool makes of a lock-in settings file that decodeLia has read: each setting in
// words with its unit, and the date and time of saving, one line each (UTF-8):
//
//   saved        12-30-26 09:00:00
//   sensitivity  100 µV full scale
//   phase        -12.5 deg
//   TC1          300 ms
//   TC2          none
//   bandpass     out                  (line, line x2 alike: in or out)
//   dyn. reserve normal               (low, normal, high)
//   expand       off                  (off, on)
//   Rel          on, offset 0.00125 V (off: no offset)
//   S, O, M, R   7, 1, -9, 99         (the instrument's replies, sent back on recall)
//   offset text  "1.25E-3   " sent back   (after "O1,"; "not in use" unless O is 1)
#pragma once

#include <string>
#include <vector>

#include "formats/lia_file.h"

namespace px {

// record: one that decodeLia has taken, so every code is within its table.
std::vector<std::string> liaInfoLines(const LiaRecord& record);

}  // namespace px
