// The fixed parts of the main screen, checked on the framebuffer: the Run/Stop indicator, the
// memory indicator, the logo, the status header with its markers and labels, and the window's
// start time after "t =".
#include "display/status_area.h"

#include <gtest/gtest.h>

#include <string>

#include "support/region.h"
#include "support/screen_fixture.h"
#include "ui/screen_helpers.h"

namespace px {
namespace {

using testing::expectNormalStyle;
using testing::paintScreen;
using testing::region;
using testing::sameRegion;
using testing::TestScreen;

constexpr int kBlack = 0, kRed = 4, kWhite = 15, kGreen = 10, kCyan = 11;

TEST(RunStop, RunIsHighlightedInTheHighlightColourWhileAScanRuns) {
  struct Case {
    bool stopped;
    int runCell, stopCell;
  } cases[] = {{false, kHighlightColor, kBlack}, {true, kBlack, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopped ? "stopped" : "running");
    TestScreen s;
    DrawRunStop(s.p, c.stopped);
    for (int x : {384, 402}) EXPECT_EQ(s.cellBackground(x, 270), c.runCell);
    for (int x : {429, 456}) EXPECT_EQ(s.cellBackground(x, 270), c.stopCell);
    // The letters themselves: normal text in the pen colour, inverse text in the background.
    EXPECT_GT(s.count(s.textRow(384, 410, 270), c.stopped ? kWhite : kBlack), 0);
    EXPECT_GT(s.count(s.textRow(429, 464, 270), c.stopped ? kBlack : kWhite), 0);
    expectNormalStyle(s);
  }
}

TEST(MemoryIndicator, FullBeepsAndShowsInTheHighlightColour) {
  struct Case {
    bool full;
    int cell, beeps;
  } cases[] = {{true, kHighlightColor, 1}, {false, kBlack, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full ? "full" : "not full");
    TestScreen s;
    DrawMemoryIndicator(s.p, c.full);
    EXPECT_EQ(s.beeps(), c.beeps);
    for (int cell = 0; cell < 8; ++cell)
      EXPECT_EQ(s.cellBackground(215 + 9 * cell, 13), c.cell) << "cell " << cell;
    EXPECT_GT(s.count(s.textRow(215, 286, 13), c.full ? kBlack : kWhite), 0);
    expectNormalStyle(s);
  }
}

TEST(Logo, BoxInTheHighlightColourWithReadableTextOnEveryDisplay) {
  struct Case {
    int adaptor;
    int box;           // the box's colour as stored
    bool inverseText;  // a one-colour display shows the name as inverse text
  } cases[] = {{testing::kEga, kHighlightColor, false}, {testing::kHercules, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adaptor " << c.adaptor);
    TestScreen s(testing::kMorning, c.adaptor);
    DrawLogo(s.p);
    EXPECT_EQ(s.pixel(1, 251), c.box);
    EXPECT_EQ(s.pixel(133, 277), c.box);
    EXPECT_EQ(s.pixel(134, 277), kBlack);
    EXPECT_NE(s.pixel(60, 254), c.box) << "the frame stands out on the box";
    TestScreen::Span text = s.textRow(29, 109, 268);
    if (c.inverseText) {
      EXPECT_GT(s.count(text, kBlack), 0);
    } else {
      EXPECT_EQ(s.count(text, kBlack), 0);
      EXPECT_GT(s.count(text, kWhite), 0);
    }
    expectNormalStyle(s);
  }
}

TEST(StatusArea, CompleteDrawsHeaderLogoMarkersLabelsAndIndicator) {
  TestScreen s;
  s.p.store.quantity[2] = kPortX1;  // holds data, not shown
  DrawStatusArea(s.p, 0);
  EXPECT_EQ(s.pixel(1, 251), kHighlightColor);
  EXPECT_GT(s.count(s.textRow(27, 53, 239), kWhite), 0) << "t =";
  for (auto [x, y] : {std::pair{198, 10},
                      {530, 10},
                      {305, 0},
                      {305, 35},
                      {305, 18},
                      {310, 10},
                      {420, 10},
                      {198, 30}})
    EXPECT_EQ(s.pixel(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(s.pixel(305, 10), kBlack);
  EXPECT_EQ(s.pixel(500, 10), kBlack);

  // Trace 1 is shown: its label is inverse in its colour. Trace 2 is drawn normally in
  // its colour; trace 3 is empty and has only its marker.
  EXPECT_EQ(s.cellBackground(240, 30), kGreen);
  EXPECT_EQ(s.cellBackground(340, 30), kBlack);
  EXPECT_GT(s.count(s.textRow(340, 357, 30), kCyan), 0);
  EXPECT_EQ(s.leftmostOther(s.textRow(440, 500, 30), kBlack), -1);

  TestScreen reference;
  for (int k = 1; k <= 3; ++k) {
    const std::string marker{static_cast<char>('0' + k), '\x1A'};
    DrawText(reference.p, 120 + 100 * k, 30, 2, marker);
    EXPECT_TRUE(sameRegion(s, reference, s.textRow(120 + 100 * k, 137 + 100 * k, 30)))
        << "marker of trace " << k;
  }
  DrawText(reference.p, 215, 13, 8, "Not Full");
  EXPECT_TRUE(sameRegion(s, reference, s.textRow(215, 286, 13)));
  expectNormalStyle(s);
}

TEST(StatusArea, PartialKeepsTheFixedPartsAndRedrawsTheLabelRow) {
  TestScreen s;
  paintScreen(s, kRed);
  DrawStatusArea(s.p, 1);
  EXPECT_EQ(s.pixel(1, 251), kRed) << "no logo";
  EXPECT_EQ(s.pixel(198, 10), kRed) << "no header box";
  EXPECT_EQ(s.pixel(205, 22), kBlack) << "label row erased";
  EXPECT_EQ(s.pixel(500, 34), kBlack);
  EXPECT_EQ(s.pixel(501, 34), kRed);
  EXPECT_EQ(s.cellBackground(240, 30), kGreen);
  EXPECT_EQ(s.cellBackground(215, 13), kBlack) << "the indicator is drawn";
}

TEST(TimeReadout, FourDigitsOfTheWindowsStartInWholeSecondsOf18Point2Ticks) {
  struct WindowCase {
    int32_t windowStart;
    const char* shown;
  } windows[] = {{1820, "0100"},   {1819, "0099"},   {0, "0000"},      {128, "0007"},
                 {22459, "1234"},  {181982, "9999"}, {182000, "0000"},  // past 9999 s: the
                 {224679, "2345"}, {-91, "0000"}};                      // last four digits
  for (const WindowCase& c : windows) {
    TestScreen s, reference;
    s.p.store.windowStart = c.windowStart;
    DrawWindowTime(s.p);
    DrawText(reference.p, 54, 239, 4, c.shown);
    EXPECT_TRUE(sameRegion(s, reference, s.device(0, 220, 200, 245))) << c.windowStart;
  }
}

}  // namespace
}  // namespace px
