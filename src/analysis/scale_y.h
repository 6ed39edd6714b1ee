// Scale Y (F7): a trace's Y range by autoscale, typed limits or zoom about the centre. A
// running scan goes on sampling while the menu waits.
#pragma once

namespace px {

struct Program;

// The dialogue: choose a trace (any that holds data, shown or not), then F1 autoscale, F2
// typed limits, Up and Down zoom (again and again), <Esc> leaves. The plot and the trace's Y
// axis are redrawn after a change; a trace that is not shown only gets its stored range.
void scaleY(Program& p);

// The span a range from origin keeps at least, so that large values stay usable: 1e-6 of
// the origin (no effect for a zero or negative origin).
float limitSpan(float origin, float span);

// "Ymin=" and "Ymax=" for origin and origin + span, 17 characters each, at (380, 330) and
// (560, 330).
void showLimits(Program& p, float origin, float span);

}  // namespace px
