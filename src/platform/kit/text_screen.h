// The PC's text screen after the graphics ended: the console's lines, 80 columns of 25 rows
// in the 14-row PC font, light grey on black, as a 640 x 350 picture. A line longer than
// the screen's width goes on in the next row, and when there are more rows than the screen
// has, the first ones have scrolled away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/framebuffer.h"

namespace px {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCellHeight = 14;
// The colour numbers of the picture: the background and the text.
inline constexpr uint8_t kTextBackground = 0;
inline constexpr uint8_t kTextForeground = 7;

// A UTF-8 line as the PC's character codes: the code page 437 code of each character, "?"
// for a character the PC cannot show, a tab as blanks to the next eighth column.
std::string toPcCodes(std::string_view utf8);

// The screen's rows: each line in rows of at most 80 codes, the last 25 rows.
std::vector<std::string> textScreenRows(const std::vector<std::string>& lines);

// The picture of the rows.
Framebuffer renderTextScreen(const std::vector<std::string>& lines);

}  // namespace px
