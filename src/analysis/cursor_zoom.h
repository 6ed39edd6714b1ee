// The cursor (F6 of the Other menu), and zoom, translate and autoscale of the displays.
#pragma once

namespace px {

struct Program;

// The cursor's readout and value editing over the shown points.
void cursorMenu(Program& p);
// Autoscale: in the time display the displayed points, in the X-Y display the region.
void autoscale(Program& p);
// Zoom and translate of the X-Y window by Alt + keypad 2/4/6/8 and the arrows: the key's
// PollKey byte; false when the key is none of them.
bool zoomTranslateKey(Program& p, int key);

}  // namespace px
