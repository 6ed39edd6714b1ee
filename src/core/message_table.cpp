// The fixed messages of the message box: fifteen 30-character texts, each with the number
// of leading characters shown (entry 15 is empty).
#include "core/message_table.h"

#include <array>

namespace px {

namespace {

constexpr std::array<MessageEntry, 16> kMessages{{
    {"                              ", 0},  // 0: not a message; numbers count from 1
    {"Cannot Open File!             ", 17},
    {"Cannot Find File!             ", 17},
    {"Ymin must be < Ymax           ", 19},
    {"1.0s < Ramp Time < 1500. s    ", 26},
    {"Delta V must be > 0.1 V       ", 23},
    {"Display Window Rescaled!      ", 24},
    {"Memory Full!  Store and Reset ", 29},
    {"Input Level too High!         ", 21},
    {"Drive Not Ready!              ", 16},
    {"No Data Points in Range       ", 23},
    {"V must be > 0  for Log Scan   ", 27},
    {"Changing to Linear Axes!      ", 24},
    {"Must Select at Least one Item ", 30},
    {"No Empty Arrays; Use F9 or F3 ", 30},
    {"                              ", 0},
}};

}  // namespace

const MessageEntry& messageEntry(int n) {
  if (n < 1 || n > 15) n = 15;  // an unknown number shows the empty entry
  return kMessages[static_cast<size_t>(n)];
}

}  // namespace px
