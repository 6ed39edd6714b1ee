// The D/A ramps on the lock-in's outputs X5 and X6, as the scan engine drives them: one step
// per stored sample, and the return to the start voltages when a scan is reset.
#pragma once

namespace px {

struct Program;

// One step of both ramps; the tick handler calls it once per sample, after the sample's
// values are stored and before nextIndex moves on. True when a single ramp reached its stop
// voltage: the caller then stops the scan and beeps.
bool rampStep(Program& p);
// Part of Reset Scan: every ramp that is not switched off goes back to its start voltage.
void resetRamps(Program& p);

}  // namespace px
