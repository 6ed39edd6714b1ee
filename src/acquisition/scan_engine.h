// The scan engine's tick handler: the scan clock and the sample countdown, the sample
// itself with its measurements, and the status poll. The program installs it as its tick
// hook (installTimerHooks); it runs at the platform's yield points.
#pragma once

namespace px {

struct Program;

void onTick(Program& p);

}  // namespace px
