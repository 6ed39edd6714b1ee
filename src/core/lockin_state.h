// LockinState: the program's copy of the lock-in's front-panel settings. The scan engine's
// status poll stores each setting's reply text or digit and sets its changed-flag; the
// lock-in panel turns them into numbers and screen texts and clears the flags as it redraws.
#pragma once

#include <array>
#include <cstdint>

namespace px {

// Indices of the eleven changed-flags.
enum LockinField : int {
  kFieldFrequency = 0,
  kFieldPhase,
  kFieldTc1,
  kFieldTc2,
  kFieldSensitivity,
  kFieldBandpass,
  kFieldLineFilter,
  kFieldLineFilter2,
  kFieldDynamicReserve,
  kFieldExpand,
  kFieldRel,
  kLockinFieldCount
};

struct LockinState {
  std::array<char, 10> frequencyText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, 10> phaseText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, 2> tc1Text{' ', ' '};
  std::array<char, 2> sensitivityText{' ', ' '};
  float frequency = 0;
  float phase = 0;
  int16_t tc1 = 1;                                        // 1..11
  int16_t tc2 = 1;                                        // 1..3 (the instrument's digit + 1)
  int16_t sensitivity = 1;                                // 1..24
  int16_t bandpass = 0, lineFilter = 0, lineFilter2 = 0;  // 0 out, 1 in
  int16_t dynamicReserve = 1;                             // 1..3
  int16_t expand = 1;                                     // 1..2
  int16_t rel = 1;                                        // 1 off, 2 on
  float offset = 0;
  int16_t unlocked = 0;
  int16_t overload = 0;
  std::array<int16_t, kLockinFieldCount> changed{};
  int16_t shownUnlocked = 0, shownOverload = 0;
  int16_t refreshIndex = 1;  // 1..13
  int16_t panelMode = 0;     // 0 no refresh, 1 main screen, 2 setup screen
  float phaseStep = 0.1f;
  uint32_t lastPhaseKeyTime = 0;
  int16_t setupItem = 1;  // the setup screen's selected item 1..10, kept between visits
  // The offset text of the last settings file saved or recalled (the reply to "S1;q;S0"):
  // a save with no offset in use writes it as it is, blanks before any was read.
  std::array<char, 10> offsetText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// Time constants in seconds: tc1Seconds[1..11], tc2Seconds[1..3].
extern const std::array<float, 12> tc1Seconds;
extern const std::array<float, 4> tc2Seconds;
// Full-scale sensitivity in volts, [1..24].
extern const std::array<float, 25> sensitivityVolts;

// The settling wait of a magnitude/phase sample for the state's time constants: about ten
// time constants at 18 ticks a second, rounded, plus one tick.
int16_t settleTicksFor(const LockinState& state);

}  // namespace px
