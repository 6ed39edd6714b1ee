// The embedded code page 437 fonts: every character has a glyph of its own, the characters
// the programs draw are there, letters stand on the baseline, and the build-time tool
// refuses a font that lacks characters.
#include "platform/kit/font.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace px {
namespace {

constexpr int kHeights[] = {8, 14};

std::vector<uint8_t> glyphOf(uint8_t code, int height) {
  const uint8_t* rows = glyphRows(code, height);
  return std::vector<uint8_t>(rows, rows + height);
}

bool blank(const std::vector<uint8_t>& g) {
  return std::all_of(g.begin(), g.end(), [](uint8_t r) { return r == 0; });
}

int lowestLitRow(uint8_t code, int height) {
  const uint8_t* rows = glyphRows(code, height);
  int lowest = -1;
  for (int r = 0; r < height; ++r)
    if (rows[r]) lowest = r;
  return lowest;
}

TEST(Font, EveryPrintingCodeHasAGlyphOfItsOwn) {
  for (int height : kHeights) {
    for (int a = 0; a < 256; ++a) {
      bool isBlank = a == 0x00 || a == 0x20 || a == 0xFF;
      EXPECT_EQ(blank(glyphOf(a, height)), isBlank) << std::hex << a << " height " << height;
      if (isBlank) continue;
      for (int b = a + 1; b < 256; ++b)
        EXPECT_NE(glyphOf(a, height), glyphOf(b, height))
            << "codes " << std::hex << a << " and " << b << " look alike, height " << std::dec
            << height;
    }
  }
}

// The graphic characters the programs draw: arrows, the cursor block, the solid block, mu,
// phi, degree, the dots, the root and the square.
TEST(Font, CharactersTheProgramsDrawDifferFromBlankAndQuestionMark) {
  const uint8_t used[] = {0x12, 0x18, 0x19, 0x1A, 0x1B, 0xB1, 0xDB,
                          0xE6, 0xED, 0xF8, 0xFA, 0xFB, 0xFD};
  for (int height : kHeights)
    for (uint8_t code : used) {
      SCOPED_TRACE(::testing::Message()
                   << std::hex << int(code) << " height " << std::dec << height);
      EXPECT_FALSE(blank(glyphOf(code, height)));
      EXPECT_NE(glyphOf(code, height), glyphOf('?', height));
    }
}

TEST(Font, SolidAndShadedBlocksFillTheirCell) {
  for (int height : kHeights) {
    const uint8_t* solid = glyphRows(0xDB, height);
    EXPECT_TRUE(std::all_of(solid, solid + height, [](uint8_t r) { return r == 0xFF; }));
    const uint8_t* shaded = glyphRows(0xB1, height);
    for (int r = 0; r < height; ++r) EXPECT_TRUE(shaded[r] == 0x55 || shaded[r] == 0xAA);
  }
}

TEST(Font, LettersStandOnTheBaselineAndDescendersGoBelow) {
  for (int height : kHeights) {
    int base = fontBaseline(height);
    EXPECT_GT(base, height / 2);
    EXPECT_LT(base, height - 1);
    for (uint8_t letter : {'H', 'x', 'A', '0', 'm'})
      EXPECT_EQ(lowestLitRow(letter, height), base) << letter << " height " << height;
    for (uint8_t descender : {'g', 'p', 'y'})
      EXPECT_GT(lowestLitRow(descender, height), base) << descender << " height " << height;
  }
}

TEST(Font, EightRowsBelowThreeHundredLines) {
  EXPECT_EQ(fontHeightFor(200), 8);
  EXPECT_EQ(fontHeightFor(299), 8);
  EXPECT_EQ(fontHeightFor(300), 14);
  EXPECT_EQ(fontHeightFor(348), 14);
  EXPECT_EQ(fontHeightFor(350), 14);
}

// --- the build-time tool -------------------------------------------------------------

// Writes a gzip'ed PSF1 font of 256 glyphs with a Unicode table that maps glyph i to the
// code points `points[i]` (none when empty). Every glyph is a full block.
void writePsf1(const std::filesystem::path& path, int height,
               const std::vector<std::vector<uint16_t>>& points) {
  std::vector<uint8_t> d = {0x36, 0x04, 0x02, static_cast<uint8_t>(height)};
  d.insert(d.end(), 256 * height, 0xFF);
  for (int g = 0; g < 256; ++g) {
    for (uint16_t u : points[g]) d.insert(d.end(), {uint8_t(u & 0xFF), uint8_t(u >> 8)});
    d.insert(d.end(), {0xFF, 0xFF});
  }
  gzFile f = gzopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  gzwrite(f, d.data(), static_cast<unsigned>(d.size()));
  gzclose(f);
}

struct ToolRun {
  int exitCode;
  std::string output;
};

ToolRun runFontEmbed(const std::filesystem::path& f14, const std::filesystem::path& f8,
                     const std::filesystem::path& out) {
  std::string cmd = std::string(PX730_BIN_DIR) + "/tools/build/font_embed " + f14.string() + " " +
                    f8.string() + " " + out.string() + " 2>&1";
  ToolRun run{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) run.output += buf;
  int status = pclose(p);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class FontEmbed : public ::testing::Test {
 protected:
  testing::TempFolder folder_{"font_embed"};
  std::filesystem::path dir_ = folder_.path();
};

TEST_F(FontEmbed, RefusesAFontWithoutTheGraphicCharacters) {
  // Given fonts that map only ASCII
  std::vector<std::vector<uint16_t>> ascii(256);
  for (int c = 0x20; c < 0x7F; ++c) ascii[c] = {static_cast<uint16_t>(c)};
  writePsf1(dir_ / "a14.psf.gz", 14, ascii);
  writePsf1(dir_ / "a8.psf.gz", 8, ascii);
  // When the tool runs, Then it fails, names a code without a glyph and writes nothing
  ToolRun run = runFontEmbed(dir_ / "a14.psf.gz", dir_ / "a8.psf.gz", dir_ / "out.cpp");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("01h"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

TEST_F(FontEmbed, RefusesAMissingFile) {
  ToolRun run = runFontEmbed(dir_ / "none.psf.gz", dir_ / "none.psf.gz", dir_ / "out.cpp");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("none.psf.gz"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace px
