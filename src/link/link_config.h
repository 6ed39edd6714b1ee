// The configuration PX7CFG writes and PX730 reads (PX730.CFG): the transport selector and
// its parameters, the data drive and the five colours.
#pragma once

#include <array>
#include <cstdint>

namespace px {

struct LinkConfig {
  // record 1: "(4i5,a1)"
  int16_t transportSelector = 4;   // 1 COM1, 2 NI GPIB, 3 CEC 9914, 4 demonstration, 5 CEC 7210, 6 COM2
  int16_t computerAddress = 0;     // the computer's GPIB address (CEC cards)
  int16_t lockinTalkAddress = 0;   // 64 + the lock-in's GPIB address
  int16_t lockinListenAddress = 0; // 32 + the lock-in's GPIB address
  char dataDrive = 'A';
  // record 2: "(4i5)"
  int32_t cardSegment = 49152;     // C000h
  int32_t cecPortBase = 696;       // 2B8h
  int32_t niPortBase = 0;
  int16_t niCardType = 0;
  // record 3: "(5i5)": background, foreground, trace 1, trace 2, trace 3
  std::array<int16_t, 6> colorTable{0, 0, 15, 10, 11, 14};  // [1..5]
};

}  // namespace px
