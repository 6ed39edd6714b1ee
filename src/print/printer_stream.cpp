// Reading the printer's byte stream as a printer does: a print head that stands on a print
// line of the paper, moved by the control bytes, laying dots of characters and bit images.
#include "print/printer_stream.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/kit/font.h"

namespace px {

namespace {

constexpr uint8_t kEsc = 27, kCr = 13, kLf = 10, kFormFeed = 12;
constexpr int kMaxLineSpacing = 85;
constexpr int kColumns = PrinterPage::kWidthDots / PrinterPage::kCellWidth;
constexpr int64_t kPageRows = PrinterPage::kPageRows;
constexpr int64_t kMaxRows = static_cast<int64_t>(PrinterPage::kMaxPages) * kPageRows;

std::string byteName(uint8_t b) {
  char text[24];
  if (b >= 32 && b <= 126) {
    std::snprintf(text, sizeof text, "0x%02X ('%c')", b, b);
  } else {
    std::snprintf(text, sizeof text, "0x%02X", b);
  }
  return text;
}

// The paper: rows from the top of the first page, grown as the head goes down.
class Paper {
 public:
  void dot(int x, int64_t y) {
    const size_t at = static_cast<size_t>(y) * PrinterPage::kRowBytes + static_cast<size_t>(x / 8);
    if (at >= rows_.size()) {
      // A page at a time, so that a long printout does not grow row by row.
      const int64_t pages = y / kPageRows + 1;
      rows_.resize(static_cast<size_t>(pages * kPageRows) * PrinterPage::kRowBytes, 0);
    }
    rows_[at] = static_cast<uint8_t>(rows_[at] | (0x80 >> (x % 8)));
    first_ = std::min(first_, y);
    last_ = std::max(last_, y);
  }

  // The pages from the first inked one to the last.
  void cut(PrinterPage& page) const {
    if (last_ < 0) {
      page.firstPage = 0;
      page.height = PrinterPage::kPageRows;
      page.rows.assign(static_cast<size_t>(page.height) * PrinterPage::kRowBytes, 0);
      return;
    }
    const int64_t firstPage = first_ / kPageRows, lastPage = last_ / kPageRows;
    page.firstPage = static_cast<int>(firstPage);
    page.height = static_cast<int>((lastPage - firstPage + 1) * kPageRows);
    const auto from =
        rows_.begin() + static_cast<std::ptrdiff_t>(firstPage * kPageRows * PrinterPage::kRowBytes);
    page.rows.assign(from,
                     from + static_cast<std::ptrdiff_t>(page.height) * PrinterPage::kRowBytes);
  }

 private:
  std::vector<uint8_t> rows_;
  int64_t first_ = std::numeric_limits<int64_t>::max();
  int64_t last_ = -1;
};

class Printer {
 public:
  explicit Printer(std::string_view bytes) : in_(bytes) {}

  bool run(PrinterPage& page, PrinterStreamError& error) {
    while (at_ < in_.size()) {
      start_ = at_;
      const uint8_t b = next();
      bool ok = true;
      if (b == kEsc) {
        ok = escape();
      } else if (b == kCr) {
        lineEmpty_ = true;
      } else if (b == kLf) {
        ok = moveTo(y_ + lineSpacing_);
      } else if (b == kFormFeed) {
        ok = moveTo((y_ / kPageRows + 1) * kPageRows);
      } else if (b >= 32 && b <= 126) {
        ok = character(b);
      } else {
        ok = fail(byteName(b) + " is neither a character nor a control this printer knows");
      }
      if (!ok) {
        error = error_;
        page = PrinterPage{};
        return false;
      }
    }
    paper_.cut(page);
    return true;
  }

 private:
  uint8_t next() { return static_cast<uint8_t>(in_[at_++]); }
  bool has(size_t n) const { return in_.size() - at_ >= n; }

  bool fail(std::string what) {
    error_.offset = start_;
    error_.what = std::move(what);
    return false;
  }

  bool moveTo(int64_t y) {
    y_ = y;
    lineEmpty_ = true;
    if (y_ + PrinterPage::kCellHeight > kMaxRows) return tooLong();
    return true;
  }
  bool tooLong() {
    return fail("the printout runs past " + std::to_string(PrinterPage::kMaxPages) +
                " pages, more than this renders");
  }

  // The head stands at the left margin until something is printed on the line.
  void startPrinting() {
    if (!lineEmpty_) return;
    x_ = leftMargin_ * PrinterPage::kCellWidth;
    lineEmpty_ = false;
  }

  bool escape() {
    if (!has(1)) return fail("ESC at the end of the stream, without its command");
    const uint8_t command = next();
    switch (command) {
      case '@':
        leftMargin_ = 0;
        lineSpacing_ = PrinterPage::kDefaultLineSpacing;
        lineEmpty_ = true;
        return true;
      case 'A': {
        if (!has(1)) return fail("ESC A (line spacing) ends before its count");
        const int n = next();
        if (n > kMaxLineSpacing) {
          return fail("ESC A " + std::to_string(n) + ": a line spacing beyond " +
                      std::to_string(kMaxLineSpacing) + "/72 inch");
        }
        lineSpacing_ = n;
        return true;
      }
      case 'l': {
        if (!has(1)) return fail("ESC l (left margin) ends before its column");
        const int n = next();
        if (n >= kColumns) {
          return fail("ESC l " + std::to_string(n) + ": a left margin past the line's " +
                      std::to_string(kColumns) + " columns");
        }
        leftMargin_ = n;
        return true;
      }
      case 'K':
        return bitImage();
      default:
        return fail("ESC " + byteName(command) + " is not a sequence this printer knows");
    }
  }

  bool bitImage() {
    if (!has(2)) return fail("ESC K (bit image) ends before its column count");
    const size_t n = next();
    const size_t columns = n + 256 * static_cast<size_t>(next());
    if (!has(columns)) {
      return fail("ESC K with " + std::to_string(columns) + " columns ends after " +
                  std::to_string(in_.size() - at_) + " of them");
    }
    if (y_ + 8 > kMaxRows) return tooLong();
    startPrinting();
    for (size_t c = 0; c < columns; ++c) {
      const uint8_t pins = next();
      const int64_t x = x_ + static_cast<int64_t>(c);
      if (x >= PrinterPage::kWidthDots) continue;
      for (int pin = 0; pin < 8; ++pin) {
        if ((pins >> pin) & 1) paper_.dot(static_cast<int>(x), y_ + 7 - pin);
      }
    }
    x_ = static_cast<int>(
        std::min<int64_t>(x_ + static_cast<int64_t>(columns), PrinterPage::kWidthDots));
    return true;
  }

  bool character(uint8_t c) {
    startPrinting();
    if (x_ + PrinterPage::kCellWidth > PrinterPage::kWidthDots) {
      // A full line is printed and the text goes on on the next one.
      if (!moveTo(y_ + lineSpacing_)) return false;
      startPrinting();
    }
    if (y_ + PrinterPage::kCellHeight > kMaxRows) return tooLong();
    const uint8_t* glyph = glyphRows(c, PrinterPage::kCellHeight);
    for (int row = 0; row < PrinterPage::kCellHeight; ++row) {
      for (int col = 0; col < PrinterPage::kCellWidth; ++col) {
        if ((glyph[row] >> (7 - col)) & 1) paper_.dot(x_ + col, y_ + row);
      }
    }
    x_ += PrinterPage::kCellWidth;
    return true;
  }

  std::string_view in_;
  size_t at_ = 0;
  size_t start_ = 0;
  Paper paper_;
  PrinterStreamError error_;
  int64_t y_ = 0;  // the print line's top dot row, from the top of the first page
  int x_ = 0;      // the next dot column while the line is not empty
  bool lineEmpty_ = true;
  int leftMargin_ = 0;
  int lineSpacing_ = PrinterPage::kDefaultLineSpacing;
};

}  // namespace

bool decodePrinterStream(std::string_view bytes, PrinterPage& page, PrinterStreamError& error) {
  Printer printer(bytes);
  return printer.run(page, error);
}

}  // namespace px
