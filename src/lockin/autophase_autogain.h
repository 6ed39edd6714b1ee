// Autophase and autogain (F5 and F7 of the Other menu): the lock-in's reference phase and
// its sensitivity set from its own readings.
#pragma once

namespace px {

struct Program;

void Autophase(Program& p);
void Autogain(Program& p);

}  // namespace px
