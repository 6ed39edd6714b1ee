// The printer stream read back as paper: characters in their 8 x 14 cells on the print line,
// bit images with bit 7 on top, line feeds by the line spacing, the left margin on a line not
// yet begun, form feeds to whole 11-inch pages, the right edge; and the streams it refuses,
// each named with its offset.
#include "print/printer_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/font.h"

namespace px {
namespace {

constexpr int kPage = PrinterPage::kPageRows;

PrinterPage printed(const std::string& bytes) {
  PrinterPage page;
  PrinterStreamError error;
  EXPECT_TRUE(decodePrinterStream(bytes, page, error)) << error.offset << ": " << error.what;
  return page;
}

// The dots of a character's glyph with its cell's top-left corner at (x, y).
::testing::AssertionResult glyphAt(const PrinterPage& page, char c, int x, int y) {
  const uint8_t* rows = glyphRows(static_cast<uint8_t>(c), 14);
  for (int r = 0; r < 14; ++r)
    for (int col = 0; col < 8; ++col)
      if (page.ink(x + col, y + r) != (((rows[r] >> (7 - col)) & 1) != 0))
        return ::testing::AssertionFailure()
               << "'" << c << "' not at " << x << "," << y << " (dot " << col << "," << r << ")";
  return ::testing::AssertionSuccess();
}

int inkCount(const PrinterPage& page) {
  int n = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < PrinterPage::kWidthDots; ++x) n += page.ink(x, y);
  return n;
}

TEST(PrinterStream, TextAndBitImagesLandWhereTheHeadStands) {
  // Given text on the first line, two line feeds of 12 rows, a margin of 40 columns for a
  // second text, the margin back to 0 and 8-row lines, then two bit-image lines.
  const std::string stream = std::string("\x1b@") + "AB\r\n\n\x1bl\x28" + "C\r\n" +
                             std::string("\x1bl\x00\x1b\x41\x08", 6) +
                             std::string("\x1bK\x03\x00\x80\x01\xff\r\n", 9) +
                             std::string("\x1bK\x01\x00\x10\r\n", 7);
  const PrinterPage page = printed(stream);

  EXPECT_EQ(page.height, kPage);
  EXPECT_TRUE(glyphAt(page, 'A', 0, 0));
  EXPECT_TRUE(glyphAt(page, 'B', 8, 0));
  EXPECT_TRUE(glyphAt(page, 'C', 320, 24)) << "column 40 of the third line";
  // The first bit image stands on row 36 at the margin 0: bit 7 on top, bit 0 at the bottom.
  EXPECT_TRUE(page.ink(0, 36));
  EXPECT_FALSE(page.ink(0, 37));
  EXPECT_TRUE(page.ink(1, 43));
  EXPECT_FALSE(page.ink(1, 42));
  for (int r = 36; r < 44; ++r) EXPECT_TRUE(page.ink(2, r)) << r;
  // The next line abuts it: bit 4 of its column 0 is row 44 + 3.
  EXPECT_TRUE(page.ink(0, 47));
  int glyphDots = 0;
  for (char c : std::string("ABC")) {
    for (int r = 0; r < 14; ++r)
      glyphDots += __builtin_popcount(glyphRows(static_cast<uint8_t>(c), 14)[r]);
  }
  EXPECT_EQ(inkCount(page), glyphDots + 1 + 1 + 8 + 1) << "nothing else";
}

TEST(PrinterStream, FormFeedsMakeWholePagesAndThePictureStartsAtTheFirstInkedPage) {
  // A reset and a form feed (as every printout starts), a dot, a form feed, a form feed, a
  // dot: pages 1 to 3 of the paper, the blank first page left out.
  const std::string dot = std::string("\x1bK\x01\x00\x80", 5);
  const PrinterPage page = printed("\x1b@\x0c" + dot + "\x0c\x0c" + dot + "\x0c");
  EXPECT_EQ(page.firstPage, 1);
  EXPECT_EQ(page.height, 3 * kPage);
  EXPECT_TRUE(page.ink(0, 0));
  EXPECT_TRUE(page.ink(0, 2 * kPage));
  EXPECT_EQ(inkCount(page), 2);

  const PrinterPage blank = printed("");
  EXPECT_EQ(blank.height, kPage) << "nothing printed: one blank page";
  EXPECT_EQ(inkCount(blank), 0);
}

TEST(PrinterStream, AtTheRightEdgeTextGoesOnOnTheNextLineAndDotsAreLost) {
  // 61 characters: the 61st starts the next line at the margin; a bit image of 482 columns
  // from column 0 prints 480 of them.
  const PrinterPage text = printed(std::string(60, 'x') + "y");
  EXPECT_TRUE(glyphAt(text, 'x', 472, 0));
  EXPECT_TRUE(glyphAt(text, 'y', 0, 12));
  std::string image = "\x1b@\x1bK";
  image += static_cast<char>(482 % 256);
  image += static_cast<char>(482 / 256);
  image += std::string(482, '\x80');
  const PrinterPage dots = printed(image);
  EXPECT_EQ(inkCount(dots), 480);
}

TEST(PrinterStream, StreamsThePrinterWouldNotUnderstandAreRefusedAtTheirOffset) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t offset;
    const char* says;
  };
  const std::string lineFeeds(PrinterPage::kMaxPages * kPage / 12 + 1, '\n');
  const std::vector<Case> cases = {
      {"unknown sequence",
       "ab\x1b"
       "E",
       2, "ESC 0x45 ('E') is not a sequence"},
      {"control byte", "ab\x07", 2, "0x07 is neither a character nor a control"},
      {"byte above 126", "\x1b@\xc4", 2, "0xC4 is neither"},
      {"bit image cut short", std::string("\x1b@\x1bK\x05\x00\x01\x02", 8), 2,
       "ESC K with 5 columns ends after 2 of them"},
      {"bit image without its count", "\x1bK\x05", 0, "ends before its column count"},
      {"line spacing without its count", "\r\n\x1b\x41", 2, "ends before its count"},
      {"line spacing too large", "\x1b\x41\x56", 0, "ESC A 86"},
      {"margin past the line", "\x1bl\x3c", 0, "ESC l 60"},
      {"a lone ESC at the end", "x\x1b", 1, "ESC at the end of the stream"},
      // The line feed after which a character cell would reach past the last page.
      {"too many pages", lineFeeds,
       (PrinterPage::kMaxPages * kPage - PrinterPage::kCellHeight) / 12, "runs past 400 pages"},
      {"a picture", "\x89PNG\r\n\x1a\n", 0, "0x89 is neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterPage page;
    PrinterStreamError error;
    EXPECT_FALSE(decodePrinterStream(c.bytes, page, error));
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_NE(error.what.find(c.says), std::string::npos) << error.what;
    EXPECT_EQ(page.height, 0);
  }
}

}  // namespace
}  // namespace px
