// The cursor (F6 of the Other menu), and zoom, translate and autoscale of the displays.
#pragma once

namespace px {

struct Program;

// The cursor's readout and value editing over the shown points of the time display.
void cursorMenu(Program& p);
// Autoscale of the current trace (currentTrace).
void autoscale(Program& p);
// Autoscale of array k (0 = time, 1..3): in the time display the trace's Y range from the
// displayed points, in the X-Y display the window of the axis that shows the array (X when
// k is the X array) from the region. A beep and no change when there is nothing to scale by
// (no points, values that are not finite, a value <= 0 on a logarithmic axis).
void autoscale(Program& p, int k);
// Zoom and translate of the X-Y window by Alt + keypad 2/4/6/8 and the arrows: the key's
// PollKey byte; false when the key is none of them.
bool zoomTranslateKey(Program& p, int key);

}  // namespace px
