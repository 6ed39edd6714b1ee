// Program D/A (F8): the dialogue that sets up the ramp of output X5 or X6: which output, the
// start and stop voltages on a gauge (the output follows the picker), the ramp time, Repeat or
// Single and Log or Linear. A running scan goes on while it is open. The ramp is stored only
// when the whole dialogue is completed; <Esc> at any step leaves it as it was, and F1 at a
// voltage turns the output's ramp off.
#pragma once

namespace px {

struct Program;

void programDA(Program& p);

// --- the screen's layout, for the dialogue and its tests ---------------------------------

// The voltage gauge: -10 V at column kLeft, +10 V at kRight, its line on row kLineY, ticks
// every 4 V from -10 V, the end labels "-10" and " 10" on baseline kLabelY, and the marker, a
// bar 3 pixels wide centred on the value's column (held at the gauge's ends).
namespace gauge {
inline constexpr int kLeft = 410, kRight = 650, kLineY = 267;
inline constexpr int kTickTop = 263, kTickBottom = 271;
inline constexpr int kMarkerTop = 257, kMarkerBottom = 277;  // the marker is 3 pixels wide
inline constexpr int kLowLabelX = 378, kHighLabelX = 656, kLabelY = 272;
}  // namespace gauge

}  // namespace px
