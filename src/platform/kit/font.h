// The PC character set: the 256 code page 437 glyphs of the 14-row and the 8-row font,
// 8 pixels wide, embedded at build time from the console fonts (see tools/build/font_embed.cpp).
#pragma once

#include <cstdint>

namespace px {

constexpr int kGlyphWidth = 8;

// The font used on an adaptor with that many lines: 8 rows below 300 lines, else 14.
int fontHeightFor(int deviceHeight);

// The rows of a glyph, top first, one byte per row, bit 7 the leftmost pixel. height is 8 or
// 14 (any other value gives the 14-row font).
const uint8_t* glyphRows(uint8_t code, int height);

// The row (counted from the glyph's top) on which letters such as "H" stand: text is placed
// by the left end of its baseline.
int fontBaseline(int height);

// The tables, filled in by the generated font file.
namespace fontdata {
extern const uint8_t kGlyphs14[256][14];
extern const uint8_t kGlyphs8[256][8];
extern const int kBaseline14;
extern const int kBaseline8;
}  // namespace fontdata

}  // namespace px
