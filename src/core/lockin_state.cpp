// The lock-in's constant tables: both time constants in seconds (for the settling wait of a
// magnitude/phase sample, computed here too) and the full-scale sensitivities in volts.
// Entry 0 of each table is unused: the instrument's codes count from 1.
#include "core/lockin_state.h"

#include <algorithm>
#include <cmath>

namespace px {

const std::array<float, 12> tc1Seconds{0.0f, 0.001f, 0.003f, 0.01f, 0.03f, 0.1f,
                                       0.3f, 1.0f,   3.0f,   10.0f, 30.0f, 100.0f};

const std::array<float, 4> tc2Seconds{0.0f, 0.0f, 0.1f, 1.0f};

// 10 nV .. 500 mV in steps of 1, 2, 5.
const std::array<float, 25> sensitivityVolts{
    0.0f,  10e-9f, 20e-9f, 50e-9f, 100e-9f, 200e-9f, 500e-9f, 1e-6f, 2e-6f,
    5e-6f, 10e-6f, 20e-6f, 50e-6f, 100e-6f, 200e-6f, 500e-6f, 1e-3f, 2e-3f,
    5e-3f, 10e-3f, 20e-3f, 50e-3f, 100e-3f, 200e-3f, 500e-3f};

int16_t settleTicksFor(const LockinState& l) {
  const float tau = tc1Seconds[static_cast<size_t>(std::clamp<int>(l.tc1, 1, 11))] +
                    tc2Seconds[static_cast<size_t>(std::clamp<int>(l.tc2, 1, 3))];
  return static_cast<int16_t>(std::floor(180.0f * tau + 0.5f) + 1);
}

}  // namespace px
