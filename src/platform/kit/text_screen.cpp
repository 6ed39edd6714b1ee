// The text screen shown when the graphics ended with something to say.
#include "platform/kit/text_screen.h"

#include "platform/kit/cp437.h"
#include "platform/kit/font.h"

namespace px {

namespace {

// One character of a UTF-8 text from position i (moved past it); a malformed byte is
// taken alone and reads as U+FFFD.
char32_t nextCharacter(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The last continuation byte sits at i + extra, so this test keeps every read in the loop below
  // inside the text.
  if (i + static_cast<size_t>(extra) >= s.size()) {  // cut short
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char n = byte(i + static_cast<size_t>(k));
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is given up, so the byte that broke the sequence is read afresh: C3 41
      // gives U+FFFD, then "A".
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six low bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

// The position in the high table plus 0x80 is the code; control characters not found there become
// blanks.
char pcCode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  for (size_t k = 0; k < kCp437High.size(); ++k) {
    if (kCp437High[k] == c) return static_cast<char>(0x80 + k);
  }
  return c < 0x20 ? ' ' : '?';
}

}  // namespace

std::string toPcCodes(std::string_view utf8) {
  std::string codes;
  // No step here: nextCharacter moves i on by at least one byte, even for malformed input.
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = nextCharacter(utf8, i);
    if (c == '\t') {
      // One code is one column, so the length so far is the column: at 3 this adds 5 blanks, at 8
      // a full 8.
      codes.append(8 - codes.size() % 8, ' ');
    } else {
      codes += pcCode(c);
    }
  }
  return codes;
}

std::vector<std::string> textScreenRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    const std::string codes = toPcCodes(line);
    size_t at = 0;
    // Testing at the end gives an empty line its own blank row, while exactly 80 codes still make
    // one row.
    do {
      rows.push_back(codes.substr(at, kTextColumns));
      at += kTextColumns;
    } while (at < codes.size());
  }
  if (rows.size() > static_cast<size_t>(kTextRows)) {
    rows.erase(rows.begin(), rows.end() - kTextRows);
  }
  return rows;
}

Framebuffer renderTextScreen(const std::vector<std::string>& lines) {
  Framebuffer fb;
  fb.width = kTextColumns * kGlyphWidth;
  fb.height = kTextRows * kTextCellHeight;
  fb.pixels.assign(static_cast<size_t>(fb.width) * fb.height, kTextBackground);
  fb.palette[kTextBackground] = 0x000000;
  fb.palette[kTextForeground] = 0xAAAAAA;
  const std::vector<std::string> rows = textScreenRows(lines);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t col = 0; col < rows[r].size(); ++col) {
      // The cast keeps codes from 0x80 up from turning negative where char is signed.
      const uint8_t* glyph = glyphRows(static_cast<uint8_t>(rows[r][col]), kTextCellHeight);
      for (int y = 0; y < kTextCellHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          // The top bit is the leftmost dot.
          if ((glyph[y] & (0x80 >> x)) == 0) continue;
          const size_t px = (r * kTextCellHeight + static_cast<size_t>(y)) * fb.width +
                            col * kGlyphWidth + static_cast<size_t>(x);
          fb.pixels[px] = kTextForeground;
        }
      }
    }
  }
  return fb;
}

}  // namespace px
