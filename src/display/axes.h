// The scales of the plot: the time axis under the time display with its "sec/div" text, the
// Y axis of each display slot (ticks, numeric labels, the unit with its power-of-ten factor,
// the origin text), and the two numeric rules that pick tidy numbers: the decade of a value
// and the division of a range into steps of 1, 2 or 5 x 10^n.
//
// The display format (ScreenState::displayFormat) chooses the geometry: 1 the time display
// (rows 46..214, labels in the slot's label area), 2 the Y axis of the X-Y display (rows
// 19..299, labels at the left), 3 the X axis of the X-Y display (columns 48..671, labels
// centred under their ticks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace px {

struct Program;

// --- numeric rules ------------------------------------------------------------------------

// The power-of-ten exponent of x: 0 for x = 0; for |x| >= 1 the number of digits before the
// point minus one, for |x| < 1 the floor of log10|x|, each with a tolerance of 0.001 decade
// (999.9 has decade 3). A value that is not finite has decade 0.
int decade(double x);
// 10^e: from the table 1e-10 .. 1e9, computed outside it.
double powerOfTen(int e);
// The division of a range |x| into at least 6 steps of 10^d, 10^d/2, 10^d/5 or 10^d/10,
// d = decade(x); the first that gives 6 or more, else 10^d/10.
double niceDivision(double x);

// --- tick labels ----------------------------------------------------------------------------

// The format of one numeric label: "(i3  )" for a whole number, "(f4.2)" with decimals.
struct LabelFormat {
  std::string format;
  int width = 0;         // w: the characters drawn
  bool integer = true;   // an "i" format (the value is rounded first)
  bool tooWide = false;  // w exceeds 5 (7 on the X axis of the X-Y display)
};

// The format for the label value v (already scaled) shown with the given decimals.
LabelFormat labelFormat(double v, int decimals, int displayFormat);

// The w characters of the label, or an empty text when the value does not fit the width
// (the conversion writes "*"). Whole-number labels are rounded to nearest, halves upwards.
std::string tickLabelText(Program& p, const LabelFormat& f, double v);

constexpr int kNoPreviousLabel = -1000;
// Draws the label of a tick at position (a row on a vertical axis, a column on the X axis of
// the X-Y display). On that X axis a label is drawn only when it starts at least 50 pixels
// right of previousX. Returns the x the label was drawn at, or previousX when it was not
// drawn, so the caller passes the result on to the next label.
int drawTickLabel(Program& p, const LabelFormat& f, double v, int position, int slot,
                  int previousX = kNoPreviousLabel);

// --- the linear axis ----------------------------------------------------------------------------

// Where an axis draws, by display format and slot.
struct AxisGeometry {
  bool horizontal = false;  // the X axis of the X-Y display
  int pixelOrigin = 214;    // the pixel of the axis's low end (bottom row or left column)
  int pixelSpan = -168;     // signed pixels from the low end to the high end
  int crossFirst = 48;      // the plot's extent across the axis, for grid lines
  int crossLast = 671;
  int unitX = 5;  // the unit label's position ("x10" or the unit)
  int unitY = 30;
  int originTextX = 5;  // the "Origin =" text's position
  int originTextY = 11;
};
AxisGeometry axisGeometry(int displayFormat, int slot);

struct AxisLabel {
  double value = 0;  // the axis value at the tick
  double shown = 0;  // the number the label shows: (value - offset) / 10^exponent
  LabelFormat format;
};

// Which values an axis from origin to origin + span labels and how they are scaled.
struct AxisPlan {
  bool usable = false;  // false for a span that is zero, negative or not finite
  double division = 0;
  int exponent = 0;  // the labels show value / 10^exponent (0 when no label is usable)
  int decimals = 0;
  double offset = 0;  // subtracted from the values before scaling; shown as the origin text
  std::vector<AxisLabel> labels;  // a label every two divisions, lowest first
};
AxisPlan planAxis(float origin, float span, int displayFormat);

// A tick of lengthPx pixels at position on the side of the plot the axis belongs to (left of
// the frame for slot 1, right of it for slot 2, below it on the X axis of the X-Y display);
// with grid, also a dotted line across the plot. In the current pen colour.
void drawAxisTick(Program& p, int position, int lengthPx, int slot, bool grid);

// The time axis under the time display: ticks every division from column 48 and the
// "sec/div" text at (279, 239).
void drawTimeAxis(Program& p);
// The 17 characters of the time axis text for a division of divSeconds.
std::string timeDivisionText(Program& p, double divSeconds);

// The axis of a slot from origin to origin + span for trace (1..3; 0 is the time column on
// the X axis of the X-Y display): label areas erased, ticks, labels and the unit label in the
// trace's colour; the pen returns to the foreground colour.
void drawYAxis(Program& p, int slot, float origin, float span, int trace, bool grid = false);
// The unit part of an axis: "x10" with the exponent and the unit, or the unit alone ("Volts"
// for volts) when exponent is 0; the origin text when origin is not 0. In the current pen
// colour.
void drawUnitLabel(Program& p, int slot, int trace, int exponent, double origin);

}  // namespace px
