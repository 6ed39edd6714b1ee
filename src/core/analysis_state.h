// The state the analysis tools share: the analysis range (the points smoothing, fits and the
// calculator work on; X-Y format sets it from the chosen region), the X-Y display's window
// and options, and the dialogues' choices that are kept between calls. The X array of the
// X-Y display is the scan state's firstOperand (0 = time), its Y array currentTrace, and
// secondOperand holds the X array while the time order is restored.
#pragma once

#include <cstdint>

namespace px {

struct XyAxis {
  // In display units: the value on a linear axis, log10 of the value on a logarithmic one.
  float low = 0;
  float high = 1;
  float span = 1;
  bool log = false;  // starts as Linear
};

struct AnalysisState {
  // The analysis range: first and last point index (0, 0 before any range was set).
  int16_t first = 0;
  int16_t last = 0;
  // The X-Y display.
  int16_t pointCount = 0;  // last - first + 1 of the region on the X-Y display
  XyAxis x, y;
  bool grid = false;     // "Draw Grid?" starts as No
  bool connect = false;  // "Connect Points?" starts as No
  // The points first..last stand in the order of the X array (firstOperand), not of time:
  // set by the sort of the X-Y set-up, cleared when the time order is back.
  bool sortedByX = false;
  // Counts the drawings of the X-Y plot, so that a menu over the plot can tell whether the
  // picture under it is still the one it saved.
  uint32_t plotsDrawn = 0;
  // Kept between calls of their dialogues.
  bool ninePoint = false;    // smoothing: "3 pt." at start-up
  bool exponential = false;  // fit type: "Linear" at start-up
  bool processX = false;     // the calculator's "Process:" choice in the X-Y display: "Y" first
  // The last constant typed as the calculator's second argument in this run (0 before any):
  // an empty entry in the X-Y display uses it again.
  float lastConstant = 0;
};

}  // namespace px
