// The fixed messages of the message box: fifteen 30-character texts with the number of
// leading characters shown, and their numbers by name.
#pragma once

#include <string_view>

namespace px {

struct MessageEntry {
  std::string_view text;
  int length;
};

// Message n (1..15; 15 is empty, and so is any number outside the table).
const MessageEntry& messageEntry(int n);

namespace msg {
inline constexpr int kCannotOpenFile = 1;
inline constexpr int kCannotFindFile = 2;
inline constexpr int kYminAboveYmax = 3;
inline constexpr int kRampTimeRange = 4;
inline constexpr int kDeltaVTooSmall = 5;
inline constexpr int kWindowRescaled = 6;
inline constexpr int kMemoryFull = 7;
inline constexpr int kInputTooHigh = 8;
inline constexpr int kDriveNotReady = 9;
inline constexpr int kNoPointsInRange = 10;
inline constexpr int kLogScanNeedsPositive = 11;
inline constexpr int kChangingToLinear = 12;
inline constexpr int kSelectAtLeastOne = 13;
inline constexpr int kNoEmptyArrays = 14;
}  // namespace msg

}  // namespace px
