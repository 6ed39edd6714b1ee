// The phase the program sets on the lock-in (the setup screen, a recalled settings file,
// autophase).
#pragma once

namespace px {

struct Program;

// Sends "p" and the phase (its "(f7.2)" field cut to 6 characters); with show, the field is
// drawn at the panel's phase value first.
void SendPhase(Program& p, float phase, bool show);

}  // namespace px
