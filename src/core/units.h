// The program's fixed numbers that many parts share: the timer tick's rates, the display
// adaptor whose constants differ, and the lengths of the common texts.
#pragma once

#include <cstdint>

#include "platform/tick_service.h"

namespace px {

// The BIOS timer tick: ticks per second, as the scan clock and the time axes count them.
inline constexpr double kTicksPerSecond = TickService::kTicksPerSecond;  // 18.2065
inline constexpr float kTicksPerSecondF = static_cast<float>(kTicksPerSecond);
// The rounder rate the "t =" readout under the plot and the cursor's time readout divide by.
inline constexpr double kReadoutTicksPerSecond = 18.2;
// Seconds per tick as TimedPause counts its ticks.
inline constexpr double kPauseSecondsPerTick = 0.0549;

// The adaptor code of the 720 x 348 monochrome adaptor: drawn without the mapping of the
// drawing space, without the update bracket's end, and with its own plot constants.
inline constexpr int16_t kMonochromeDevice = 8;
// The kit's mode number that also means that adaptor.
inline constexpr int kMonochromeMode = 90;

}  // namespace px
