// The X-Y display's plot: one quantity against another over the analysis range, as dots
// (2 x 2 blocks for a region of at most 100 points) or connected lines, inside the frame
// 47..672 x 18..300, with a linear axis of the axes module or a logarithmic axis on each
// side. The window of each axis is the analysis state's XyAxis, in display units (log10 of
// the value on a logarithmic axis).
#pragma once

#include <vector>

namespace px {

struct Program;
struct XyAxis;

// The plot area and its frame.
constexpr int kXyLeft = 48, kXyRight = 671, kXyTop = 19, kXyBottom = 299;
constexpr int kXyColumns = 623, kXyRows = 280;

// Where the display value v stands in the axis's window: 0..1 (NaN, a zero span, as 0).
float xyFraction(const XyAxis& a, float v);
// The plot column (48 + trunc(623 f)) and row (299 - trunc(280 f)) of a display value.
int xyColumn(const XyAxis& a, float v);
int xyRow(const XyAxis& a, float v);
// The value itself, or its log10 on a logarithmic axis (not finite for a value <= 0).
float displayValue(const XyAxis& a, float v);

// The X quantity's value of point i: the X array's (firstOperand) value, or for time the
// time stamp in seconds (ticks / 18.2065).
float xyXValue(const Program& p, int i);

// The positions a logarithmic axis from low to high (in decades) visits: e + log10(m) for
// m = 1, 2, 4, 6, 8 in each decade e from floor(low), those below low skipped, up to high.
struct LogAxisMark {
  float position = 0;  // in decades
  int decade = 0;      // e
  int mantissa = 1;    // m
};
std::vector<LogAxisMark> logAxisMarks(float low, float high);

// The logarithmic axis of the X axis (xAxis) or the Y axis, in the colour of its array
// (trace 0, time, in the foreground colour): a tick at every mark (with a grid line when
// grid), a label at each decade ("10" and the exponent) and, on an axis shorter than 1.5
// decades, the mantissa at every other mark; then the axis legend, whose exponent it returns
// (0 when a decade is labelled, else the first decade visited). Expects the display format of
// the axis (3 for the X axis, 2 for the Y axis).
int drawLogAxis(Program& p, bool xAxis, int trace, const XyAxis& a, bool grid);

// The plot: the plot area cleared, the points of the analysis range of the Y array
// (currentTrace) against the X quantity, then both axes. Counts the drawing.
void drawXyPlot(Program& p);
// The X-Y display after a tool changed its data or window: the program's redraw hook, or
// the plot drawn here when none is installed.
void redrawXyAfterTool(Program& p);
// The X-Y display after a tool changed what its set-up derives (an axis turned linear): the
// program's set-up hook, or the plot drawn again when none is installed.
void setUpXyAfterTool(Program& p);
// The X-Y display's frame and title ("Y vs. X", with "t" for time) on a cleared screen.
void drawXyFrame(Program& p);

}  // namespace px
