// The cursor (F6 of the Other menu), and zoom, translate and autoscale of the displays.
#pragma once

#include <optional>

#include "core/analysis_state.h"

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

// The window arithmetic, without the display. Zoom moves the low end by direction times a
// fifth of the span and the high end against it; translate moves both ends that way. A time
// axis (floorAtZero) keeps its low end at 0 or above; a window narrower than a millionth of
// its low end is widened to that. Nothing (no window) when the result is not finite or not
// wider than 0. The window keeps the axis's type.
std::optional<XyAxis> zoomedWindow(const XyAxis& axis, int direction, bool zoom, bool floorAtZero);
// The window autoscale fits to finite values minimum..maximum: on a logarithmic axis the
// decades round them (nothing when minimum is at or below zero); on a linear one a fifth of
// the spread beyond each end (none with margin false, the time axis), or a window of a
// millionth of the largest magnitude centred on them when the spread is narrower than that.
// Nothing when the window is not finite. The window's log is logAxis.
std::optional<XyAxis> autoscaledWindow(float minimum, float maximum, bool logAxis, bool margin);

}  // namespace px
