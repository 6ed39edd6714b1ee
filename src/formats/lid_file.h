// The data file (.lid) as bytes: a 184-byte header, then for each trace 1, 2, 3 whose code
// is not 11 its first n values (floats), then the first n time stamps (32-bit), with
// n = max(nextIndex - 1, 1). Little-endian throughout.
//
//   offset | size   | field              offset | size   | field
//   0      | 2      | nextIndex          82     | 10     | date saved "12-30-26  "
//   2      | 2      | recordedCount      92     | 10     | time saved "09:00:00  "
//   4      | 4 x 2  | quantity[1..4]     102    | 11 x 2 | quantityTrace[1..11]
//   12     | 4 x 2  | shown[1..4]        124    | 2      | freshClock
//   20     | 4      | ticksPerSample     126    | 2      | plottedUpTo
//   24     | 4      | windowStart        128    | 50     | rampBlock (pollDivider at 44)
//   28     | 4      | windowEnd          178    | 2      | shownCount
//   32     | 4      | windowLength       180    | 2      | windowIndex
//   36     | 4 x 4  | yOrigin[1..4]      182    | 2      | rateIndex
//   52     | 4 x 4  | ySpan[1..4]
//   68     | 4      | elapsedTicks
//   72     | 2      | firstShown
//   74     | 2      | lastShown
//   76     | 2      | memoryFull
//   78     | 2 x 2  | slotTrace[1..2]
//
// A file that is read is checked whole: every count, code and index within its table, the
// scan clock, the window and the time stamps within what a scan can produce, and the file
// exactly as long as its header says, before anything of it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/trace_store.h"

namespace px {

inline constexpr size_t kLidHeaderBytes = 184;
inline constexpr size_t kLidRampBlockAt = 128;
inline constexpr size_t kLidPollDividerAt = kLidRampBlockAt + 44;
inline constexpr size_t kLidElapsedTicksAt = 68;
// The scan clock of a file: a scan stores at most 4000 samples, at most 32768 ticks apart.
inline constexpr int32_t kLidMaxClockTicks = TraceStore::kCapacity * 32768;
// The largest data file: the header, three traces and the time column of 4000 samples.
inline constexpr size_t kLidMaxFileBytes = kLidHeaderBytes + 4 * 4 * TraceStore::kCapacity;

// The samples a file of this memory holds: max(nextIndex - 1, 1).
int lidSampleCount(const TraceStore& store);
// The file's length for that header: 184 + 4 n (one column per non-empty trace and the time
// column).
size_t lidFileBytes(const TraceStore& store);

// The whole file of the memory, saved at the given time with the scan's poll divider.
std::string encodeLid(const TraceStore& store, int16_t pollDivider, const CivilTime& saved);
// Its first 184 bytes alone.
std::string encodeLidHeader(const TraceStore& store, int16_t pollDivider, const CivilTime& saved);

// What a file holds: the store's header and columns (the columns past the file's samples are
// zero, scanStopped as at start), the poll divider and the saved date and time.
struct LidContents {
  TraceStore store;
  int16_t pollDivider = 2;
  std::string date;  // 10 characters as stored
  std::string time;
};

// Checks the whole file; when it is sound, fills contents and returns true. Otherwise false,
// with one line per fault found ("nextIndex 5000 is outside 1..4001") and contents
// untouched.
bool decodeLid(std::string_view bytes, LidContents& contents, std::vector<std::string>& faults);
// Faults of a sound file that a recall takes but a check reports: time stamps that go
// backwards (a memory saved in the X-Y display's X order). One line each kind; none when
// the samples are in time order.
std::vector<std::string> lidOrderFaults(const LidContents& contents);
// The header alone (184 bytes): checked, then its fields put into store (the columns are left
// as they are) with the poll divider. False with the faults and nothing changed.
bool decodeLidHeader(std::string_view header, TraceStore& store, int16_t& pollDivider,
                     std::vector<std::string>& faults);

}  // namespace px
