// The D/A ramp state of the two outputs, X5 (channel 1) and X6 (channel 2), as the ramp
// dialogue sets it and the ramp step advances it. It is part of the trace store and goes
// into data files as one 50-byte block (formats/lid_file.h), in which the scan's
// pollDivider sits at offset 44.
//
//   offset | field            offset | field
//   0      | rampActive[1..2]  24     | rampLog[1..2]
//   4      | rampStart[1..2]   28     | rampT0[1..2]
//   8      | rampStop[1..2]    32     | rampTicks[1..2]
//   12     | rampLast[1..2]    36     | rampRate[1..2] (float)
//   16     | rampDelta[1..2]   44     | pollDivider
//   20     | rampRepeat[1..2]  46     | rampOff[1..2]
//
// Voltages are counts of 2.5 mV (-4095..4095); times are scan-clock ticks.
#pragma once

#include <array>
#include <cstdint>

namespace px {

struct RampBlock {
  static constexpr int kBytes = 50;
  static constexpr int kMaxTicks = 27310;  // the longest ramp: 1500 s at 18.2065 ticks a second
  // Element 0 of each array is unused: channels count from 1.
  std::array<int16_t, 3> rampActive{};  // 1 while the channel's ramp runs
  std::array<int16_t, 3> rampStart{};
  std::array<int16_t, 3> rampStop{};
  std::array<int16_t, 3> rampLast{};    // the last value sent to the output
  std::array<int16_t, 3> rampDelta{};   // rampStop - rampStart
  std::array<int16_t, 3> rampRepeat{};  // 1 repeat, 0 single
  std::array<int16_t, 3> rampLog{};     // 1 logarithmic, 0 linear
  std::array<int16_t, 3> rampT0{};      // scan-clock tick (low 16 bits) of the pass's start
  std::array<int16_t, 3> rampTicks{};   // ramp time in ticks
  std::array<float, 3> rampRate{};      // ln(rampStop / rampStart) / rampTicks
  std::array<int16_t, 3> rampOff{};     // 1 when the user turned the ramp off
};

}  // namespace px
