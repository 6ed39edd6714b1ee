// The screen's geometry and colours as start-up sets them, and the display format.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/graphics_kit.h"

namespace px {

struct ScreenState {
  std::array<int16_t, 6> colorTable{0, 0, 15, 10, 11, 14};  // [1..5]
  int16_t deviceCode = 0;
  int16_t mouseCode = 0;
  int16_t plotXOrigin = 42;   // device column of t = windowStart: 48 on the 720 x 348 adaptor
  int16_t displayFormat = 1;  // 1 time display, 2 X-Y display, 3 while its X axis is drawn
  bool titleShowing = false;
  Rect screenRect{};
  Rect virtualScreen{0, 0, 719, 347};
  Rect plotFrame{47, 45, 672, 215};
  Rect plotInterior{48, 46, 671, 214};
  Rect lowerLeftBox{0, 250, 360, 347};
  Rect lowerRightBox{360, 250, 719, 347};
  Rect centreBox{203, 103, 516, 197};
  ImageBuffer messageSave;  // the pixels under the message panel while a message shows

  const Rect& menuBox() const { return displayFormat == 1 ? lowerRightBox : centreBox; }
  int traceColor(int k) const { return colorTable[static_cast<size_t>(2 + k)]; }
};

constexpr int kHighlightColor = 13;

}  // namespace px
