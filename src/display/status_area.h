// The fixed parts of the main screen: the status header with its trace markers and labels
// and the memory indicator, the logo box, the window's start time after "t =", and the
// Run/Stop indicator.
#pragma once

namespace px {

struct Program;

void DrawRunStop(Program& p, bool stopped);
// "  Full  " (with a beep) or "Not Full".
void DrawMemoryIndicator(Program& p, bool full);
void DrawLogo(Program& p);
// partial 0: everything; otherwise the time, the trace labels and the memory indicator.
void DrawStatusArea(Program& p, int partial);
// The window's start time in whole seconds after "t =" (four digits).
void DrawWindowTime(Program& p);

}  // namespace px
