// The three text lines of PX730.CFG (PX740.CFG) that hold a LinkConfig. Every integer is
// right-aligned in 5 columns:
//
//   record 1  "(4i5,a1)"  transportSelector computerAddress lockinTalkAddress
//                         lockinListenAddress dataDrive
//   record 2  "(4i5)"     cardSegment cecPortBase niPortBase niCardType
//   record 3  "(5i5)"     colorTable[1..5]: background, foreground, traces 1, 2, 3
//
// Each line ends with CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/link_config.h"

namespace px {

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
