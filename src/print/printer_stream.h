// The printer's byte stream read back as the paper an 8-pin printer prints from it, so that
// a printout can be looked at without the printer. Pure: bytes in, dots out.
//
// The printer understood:
//   27 64         reset: left margin 0, line spacing 12/72 inch (the paper does not move)
//   12            form feed: the top of the next page (11 inches)
//   13            carriage return: back to the left margin
//   10            line feed: down one line spacing, back to the left margin
//   27 65 n       line spacing n/72 inch (n 0..85)
//   27 108 n      left margin at character column n
//   27 75 nL nH   single-density bit image of nL + 256 nH columns, one byte each: bit 7 the
//                 top pin, bit 0 the bottom one
//   32..126       a character
// Anything else, or a sequence cut short by the end of the stream, is refused.
//
// The paper: 1 dot = 1 picture pixel; single density gives 480 dots across the 8-inch line
// (60 per inch) and the pins are 1/72 inch apart, 8 dot rows per graphics line; a page is 11
// inches, 792 dot rows. Characters are the 8 x 14 code page 437 glyphs of the PC character
// set, in cells 8 dots wide (60 columns across the line), the cell's top on the print line.
// Text that reaches the right edge goes on on the next line; dots of a bit image past the
// right edge are not printed, as on the printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct PrinterPage {
  static constexpr int kWidthDots = 480;
  static constexpr int kPageRows = 792;
  static constexpr int kMaxPages = 400;
  static constexpr int kRowBytes = kWidthDots / 8;
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 14;
  static constexpr int kDefaultLineSpacing = 12;

  // The pages from the first that carries ink to the last that does (one blank page when
  // nothing was printed), whole pages, top to bottom.
  int height = 0;
  int firstPage = 0;          // the number (from 0) of the paper's page the picture starts with
  std::vector<uint8_t> rows;  // kRowBytes a row, bit 7 the leftmost dot; 1 = ink

  bool ink(int x, int y) const {
    if (x < 0 || x >= kWidthDots || y < 0 || y >= height) return false;
    return (rows[static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x / 8)] >> (7 - x % 8)) &
           1;
  }
};

struct PrinterStreamError {
  size_t offset = 0;  // where the refused sequence begins
  std::string what;   // "ESC 0x4C is not a sequence of this printer", ...
};

// The paper printed from bytes. False (page left empty) with the error for a stream that
// holds anything the printer does not understand, ends inside a sequence, or would run past
// kMaxPages pages.
bool decodePrinterStream(std::string_view bytes, PrinterPage& page, PrinterStreamError& error);

}  // namespace px
