// The scan engine's own state: the flags the tick handler and the foreground share, the
// sample and poll countdowns, and the pair measurement of magnitude and phase.
#pragma once

#include <cstdint>

namespace px {

struct ScanState {
  uint8_t samplingEnabled = 0;  // 0FFh while the scan clock runs and samples are taken
  int16_t sampleCountdown = 0;  // ticks left until the next sample (due below 0)
  uint8_t foregroundBusy = 0;   // the foreground holds the link or the number conversions
  uint8_t handlerBusy = 0;      // the tick handler is inside a sample or a poll step
  int16_t sampleMissed = 0;
  uint8_t pollCountdown = 2;
  int16_t pollIndex = 0;
  int16_t pollDivider = 2;
  uint8_t pairMeasured = 0;
  uint8_t pairHalfway = 0;
  int16_t pairCode = 0;
  float inPhaseReading = 0;
  float quadratureReading = 0;
  int16_t settleTicks = 0;
  int16_t quadratureScan = 0;
  bool hooksInstalled = false;
  // Program-wide trace selectors: 0 is the time column, 1..3 the traces.
  int16_t currentTrace = 1;
  int16_t firstOperand = 1;
  int16_t secondOperand = 1;
};

}  // namespace px
