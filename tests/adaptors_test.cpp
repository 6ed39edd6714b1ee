// The adaptor table, the start-up switch scan, and detection from the driver's masks.
#include "platform/kit/adaptors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace px {
namespace {

// Every code the start-up report has a line for.
constexpr int kCodes[] = {128,  129, 130, 6,   4,    32,   528,  512,  544, 560, 8,
                          4096, 256, 257, 258, 384,  16,   17,   18,   19,  20,  1024,
                          1025, 64,  65,  66,  2048, 2049, 8192, 8193, 2};

TEST(Adaptors, EachCodeHasTheResolutionAndColoursItsLineStates) {
  for (int code : kCodes) {
    const Adaptor* a = findAdaptor(code);
    ASSERT_NE(a, nullptr) << code;
    EXPECT_EQ(a->code, code);
    // The line reads "<name>, <W>x<H> <colours>".
    const char* size = std::strrchr(a->line, ',');
    ASSERT_NE(size, nullptr) << a->line;
    int w = 0, h = 0;
    char word[16] = {};
    ASSERT_EQ(std::sscanf(size + 1, " %dx%d %15s", &w, &h, word), 3) << a->line;
    EXPECT_EQ(a->width, w) << a->line;
    EXPECT_EQ(a->height, h) << a->line;
    std::string colours = word;
    int expected = colours == "monochrome" || colours == "2-color" ? 2
                   : colours == "4-color"                          ? 4
                   : colours == "16-color"                         ? 16
                   : colours == "256-color"                        ? 256
                                                                   : -1;
    EXPECT_EQ(a->colors, expected) << a->line;
  }
  EXPECT_EQ(findAdaptor(0), nullptr);
  EXPECT_EQ(findAdaptor(561), nullptr);
}

TEST(Adaptors, ReportLinesAreTheKitsOwn) {
  EXPECT_STREQ(findAdaptor(8)->line, " Hercules Monochrome Adaptor, 720x348 monochrome");
  EXPECT_STREQ(findAdaptor(560)->line, " IBM Enhanced Graphics Adaptor, 640x350 16-color");
  EXPECT_STREQ(findAdaptor(384)->line, " STB GraphicsPlus-III, 640x400  monochrome");
  EXPECT_STREQ(findAdaptor(2)->line, " MDS Genius Display, 738x1004 monochrome");
  EXPECT_STREQ(mouseLine(17), " Microsoft serial mouse in use, COM1");
  EXPECT_STREQ(mouseLine(32), " Microsoft Mouse driver in use");
  EXPECT_EQ(mouseLine(0), nullptr);
  EXPECT_EQ(mouseLine(3), nullptr);
}

struct SwitchCase {
  const char* text;
  int device;
  int mouse;
};

class SwitchScan : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchScan, GivesTheTablesCodes) {
  const SwitchCase& c = GetParam();
  KitSwitches s = scanKitSwitches(c.text);
  EXPECT_EQ(s.device, c.device) << c.text;
  EXPECT_EQ(s.mouse, c.mouse) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Adaptors, SwitchScan,
    ::testing::Values(
        // letters are case-insensitive
        SwitchCase{"/h", 8, 0}, SwitchCase{"/H", 8, 0}, SwitchCase{"/e:1", 512, 0},
        // a letter alone gives its first value; listed digits select
        SwitchCase{"/E", 528, 0}, SwitchCase{"/E:4", 560, 0}, SwitchCase{"/E:2", 544, 0},
        SwitchCase{"/A", 128, 0}, SwitchCase{"/A:3", 130, 0}, SwitchCase{"/C:2", 4, 0},
        SwitchCase{"/D", 32, 0}, SwitchCase{"/N", 4096, 0}, SwitchCase{"/S:4", 384, 0},
        SwitchCase{"/T:3", 19, 0}, SwitchCase{"/T:4", 20, 0}, SwitchCase{"/V:2", 1025, 0},
        SwitchCase{"/W", 65, 0}, SwitchCase{"/W:1", 64, 0}, SwitchCase{"/X:2", 2049, 0},
        // a digit not listed leaves the first value
        SwitchCase{"/E:9", 528, 0}, SwitchCase{"/D:1", 32, 0}, SwitchCase{"/E:", 528, 0},
        // unknown letters are ignored
        SwitchCase{"/Q", 0, 0}, SwitchCase{"/Q/H", 8, 0}, SwitchCase{"H", 0, 0},
        // mouse switches, also beside a device switch
        SwitchCase{"/1", 0, 1}, SwitchCase{"/2", 0, 2}, SwitchCase{"/M", 0, 16},
        SwitchCase{"/M:1", 0, 17}, SwitchCase{"/M:2", 0, 18}, SwitchCase{"/M:D", 0, 32},
        SwitchCase{"/m:d", 0, 32}, SwitchCase{"/M:3", 0, 16}, SwitchCase{"/H /M:2", 8, 18},
        // the character after ":" that was not taken is scanned again
        SwitchCase{"/E:/H", 8, 0}, SwitchCase{"/M:/1", 0, 1},
        // a later switch replaces an earlier one
        SwitchCase{"/H/E:4", 560, 0}, SwitchCase{"", 0, 0}));

TEST(Adaptors, SwitchTextEndsAtNulAndAfterSixteenCharacters) {
  EXPECT_EQ(scanKitSwitches(std::string("/E\0/H", 5)).device, 528);
  EXPECT_EQ(scanKitSwitches("              /H").device, 8);     // "/H" in columns 15-16
  EXPECT_EQ(scanKitSwitches("               /H").device, 0);    // "/" is the 16th character
  EXPECT_EQ(scanKitSwitches("             /E:4").device, 528);  // ":4" beyond 16
}

struct MaskCase {
  uint32_t mask;
  int device;
};

class Detection : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Detection, TakesTheFirstRuleThatMatches) {
  EXPECT_EQ(detectAdaptor(GetParam().mask), GetParam().device) << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(
    Adaptors, Detection,
    ::testing::Values(
        // the EGA and its monitor and memory bits
        MaskCase{512 | 32, 512}, MaskCase{512 | 32 | 16 | 64, 560},
        MaskCase{512 | 32 | 16 | 128, 560}, MaskCase{512 | 32 | 16, 528}, MaskCase{512, 528},
        MaskCase{512 | 16, 528}, MaskCase{512 | 16 | 64, 528}, MaskCase{512 | 8 | 4, 528},
        // the other rules, each also against the rules after it
        MaskCase{128, 128}, MaskCase{128 | 1, 130}, MaskCase{128 | 4, 128}, MaskCase{4 | 8, 6},
        MaskCase{8 | 16, 8}, MaskCase{16, 16}, MaskCase{16 | 2, 19}, MaskCase{16 | 1024, 16},
        MaskCase{1024 | 8192, 1024}, MaskCase{8192 | 256, 8192}, MaskCase{256 | 2048, 256},
        MaskCase{2048 | 32, 2048}, MaskCase{32 | 4096, 32}, MaskCase{4096 | 64, 4096},
        MaskCase{64 | 2, 65}, MaskCase{2, 2}, MaskCase{1, 0}, MaskCase{0, 0}));

TEST(Adaptors, MouseDetectionPrefersTheDriverThenBusThenSerial) {
  EXPECT_EQ(detectMouse(32 | 16 | 2 | 1), 32);
  EXPECT_EQ(detectMouse(16 | 2 | 1), 16);
  EXPECT_EQ(detectMouse(2 | 1), 2);
  EXPECT_EQ(detectMouse(1), 1);
  EXPECT_EQ(detectMouse(4 | 8 | 64), 0);
}

}  // namespace
}  // namespace px
