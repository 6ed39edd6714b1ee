// Autophase and autogain.
#include "lockin/autophase_autogain.h"

namespace px {

void Autophase(Program&) {}
void Autogain(Program&) {}

}  // namespace px
