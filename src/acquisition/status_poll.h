// The status poll: one of the lock-in's thirteen front-panel settings read per poll step, so
// that LockinState (and through it the lock-in panel) follows changes made at the instrument.
#pragma once

namespace px {

struct Program;

// One poll step: counts pollCountdown down and, when it runs out, sends the next of the
// thirteen commands and stores the reply into LockinState with its changed-flag. The caller
// holds handlerBusy.
void pollStep(Program& p);

}  // namespace px
