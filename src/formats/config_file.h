// PX730.CFG (PX740.CFG): the three text records that hold a LinkConfig, read and written as
// bytes. Every integer is right-aligned in 5 columns:
//
//   record 1  "(4i5,a1)"  transportSelector computerAddress lockinTalkAddress
//                         lockinListenAddress dataDrive
//   record 2  "(4i5)"     cardSegment cecPortBase niPortBase niCardType
//   record 3  "(5i5)"     colorTable[1..5]: background, foreground, traces 1, 2, 3
//
// Each line ends with CR LF (an LF alone is read too).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/link_config.h"

namespace px {

inline constexpr const char* kConfigFileName = "PX730.CFG";
// A record is at most a line of this many characters (PX7CFG writes 25 at the most);
// anything longer is a damaged record.
inline constexpr size_t kMaxConfigRecordLength = 255;
// What a reader needs of the file to see all three records or know that one is too long.
inline constexpr size_t kConfigReadLimit = 3 * (kMaxConfigRecordLength + 2) + 1;

// --- reading ----------------------------------------------------------------------------------

// Parses the start of the file (at least kConfigReadLimit bytes of it, or all of it). The
// records are checked in order, every field before anything is used, so that a damaged file
// is refused with a message that names the record and what is wrong in it ("PX730.CFG
// record 3: colour 99 is outside 0..15"); config changes only when the whole file is good.
// A record shorter than its format reads as if padded with blanks, and a blank field reads
// as 0, as formatted input does.
bool parseConfigFile(std::string_view bytes, LinkConfig& config, std::string& error);

// --- writing ----------------------------------------------------------------------------------

// Whether an integer can be written into a field of the file: five columns hold -9999 up
// to 99999, and a value beyond comes out as "*****", which no reader takes back.
constexpr bool fitsConfigField(int32_t value) {
  return value >= -9999 && value <= 99999;
}

// The colour table PX7CFG writes: 0 1 1 1 1 when the display has one colour (highest
// colour number 1), else 0 15 10 11 14.
std::array<int16_t, 5> configColorTable(int highestColor);

// The National Instruments card's port base for a typed card type (0 PC2, 1 PC2A, 2 PC3);
// 0 for any other number.
int32_t niPortBaseFor(int16_t cardType);

// The three records, each ended by CR LF.
std::string formatConfigRecords(const LinkConfig& config);

}  // namespace px
