// The readings the screens take from the lock-in besides the poll: what a trace's default
// Y range is scaled by, and the offset the instrument subtracts while Rel is on. The screens
// draw what these leave in the program's records; they never talk to the instrument.
#pragma once

namespace px {

struct Program;

// The reading a quantity's default Y range is scaled by: the full-scale sensitivity in volts
// ("g", its code held to 1..24) for the magnitude and the output, the reference frequency in
// Hz ("f") for the frequency. Any other quantity needs none: 0, and nothing is sent.
float QueryScaleReading(Program& p, int quantity);

// With Rel on, the output the instrument subtracts, into LockinState::offset: "s1" alone,
// "q" read, "s0" alone, all in one bracket so that no sample or poll comes between them.
void ReadRelOffset(Program& p);

}  // namespace px
