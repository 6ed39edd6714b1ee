// Copy (F4 of the Other menu): one trace duplicated into the first empty trace, which
// becomes the derived trace "Temp1" (or "Temp2" while a Temp1 exists) with the source's
// scaling, not shown.
#pragma once

namespace px {

struct Program;

// Asks for the trace to copy ("Select Array to be Copied") and copies its stored points.
// Without an empty trace it shows message 14; after a reset with no scan since, nothing.
void copyTrace(Program& p);

}  // namespace px
