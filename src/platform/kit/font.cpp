// Access to the embedded code page 437 glyphs by code and font height.
#include "platform/kit/font.h"

namespace px {

int fontHeightFor(int deviceHeight) {
  return deviceHeight < 300 ? 8 : 14;
}

const uint8_t* glyphRows(uint8_t code, int height) {
  return height == 8 ? fontdata::kGlyphs8[code] : fontdata::kGlyphs14[code];
}

int fontBaseline(int height) {
  return height == 8 ? fontdata::kBaseline8 : fontdata::kBaseline14;
}

}  // namespace px
