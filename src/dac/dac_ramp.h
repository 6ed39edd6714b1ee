// The D/A ramps on the lock-in's outputs X5 and X6, as the scan engine drives them: one step
// per stored sample, and the return to the start voltages when a scan is reset. Also the D/A
// command itself: "X5," or "X6," and the value field, filled from a count of 2.5 mV.
//
// The ramp state is the trace store's rampBlock (core/ramp_block.h); channel 1 is X5 and
// channel 2 is X6.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/lockin_link.h"

namespace px {

struct Program;

// The two command templates back to back, 11 characters each: channel c's starts at
// 11 * (c - 1).
inline constexpr std::string_view kDacTemplates = "X5,   .   $X6,   .   $";
// The outputs' limit in counts of 2.5 mV (10.2375 V).
inline constexpr int kDacLimit = 4095;

// Fills the value field of a D/A command (its template copied in first) from v counts.
void formatDA(int16_t v, DacCommand& command);
// The D/A command that sets output channel (1 = X5, 2 = X6) to v counts.
DacCommand dacCommand(int channel, int16_t v);
// Sends that command. The tick handler calls it as it is; the foreground calls it inside its
// ForegroundWork bracket, which holds off the handler while the text is made and sent.
void sendDacValue(Program& p, int channel, int16_t v);

// One step of both ramps; the tick handler calls it once per sample, after the sample's
// values are stored and before nextIndex moves on. True when a single ramp reached its stop
// voltage: the caller then stops the scan and beeps.
bool rampStep(Program& p);
// Part of Reset Scan: every ramp that is not switched off goes back to its start voltage.
// A channel that was never programmed (no ramp time) is left alone.
void resetRamps(Program& p);

}  // namespace px
