// LinkConfig: how PX730 reaches the lock-in, the data drive and the colours, as PX7CFG
// writes them into PX730.CFG and PX730 reads them at start-up.
#pragma once

#include <array>
#include <cstdint>

namespace px {

// Transport selectors of record 1.
namespace selector {
constexpr int16_t kCom1 = 1, kNationalGpib = 2, kCecTms9914 = 3, kDemonstration = 4,
                  kCecNec7210 = 5, kCom2 = 6;
}

constexpr int32_t kCardSegment = 49152;  // segment C000h
constexpr int32_t kCecPortBase = 696;    // I/O port 2B8h

struct LinkConfig {
  int16_t transportSelector = selector::kCom1;
  int16_t computerAddress = 0;      // the computer's GPIB address (Capital Equipment cards)
  int16_t lockinTalkAddress = 0;    // 64 + the lock-in's GPIB address
  int16_t lockinListenAddress = 0;  // 32 + the lock-in's GPIB address
  char dataDrive = 'A';
  int32_t cardSegment = kCardSegment;
  int32_t cecPortBase = kCecPortBase;
  int32_t niPortBase = 0;                                // 696 PC2, 737 PC2A, 640 PC3
  int16_t niCardType = 0;                                // the card type as typed
  std::array<int16_t, 5> colorTable{0, 15, 10, 11, 14};  // background, foreground, traces 1-3
};

}  // namespace px
