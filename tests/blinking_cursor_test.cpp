// The blinking cursor: drawn exclusive-or in its cell (and off again), turned over on its
// beat of BIOS ticks with the fraction carried over, a late poll starting the beat again,
// and a beat that holds past the wrap of the 16-bit tick count.
#include "ui/blinking_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/program.h"
#include "support/screen_fixture.h"
#include "support/test_platform.h"

namespace px {
namespace {

struct Screen {
  Screen() : platform(testing::makeTestPlatform()), p(*platform) {
    EXPECT_TRUE(testing::startScreen(p, testing::kEga));
  }
  // Lit pixels around the cell whose baseline starts at (x, y) (drawing space).
  int lit(int x, int y) const {
    const Framebuffer& fb = platform->kit().framebuffer();
    const int back = p.screen.colorTable[1];
    int n = 0;
    for (int py = (y - 16) * fb.height / 348; py <= (y + 4) * fb.height / 348; ++py)
      for (int px = x * fb.width / 720; px < (x + 9) * fb.width / 720; ++px)
        n += fb.at(px, py) != back;
    return n;
  }
  uint32_t ticks() const { return platform->biosTicks(); }
  // Polls the cursor once a tick, n times: the ticks after start at which it turned over.
  // Each time, the cell shows the glyph exactly while the cursor says it is shown.
  std::vector<int> turnsOver(BlinkingCursor& cursor, int n, uint32_t start, int x, int y) {
    std::vector<int> turns;
    bool was = cursor.shown();
    for (int i = 0; i < n; ++i) {
      platform->idle();
      cursor.blink();
      if (cursor.shown() != was) turns.push_back(biosTicksSince(ticks(), start));
      was = cursor.shown();
      EXPECT_EQ(lit(x, y) > 0, cursor.shown());
    }
    return turns;
  }
  std::unique_ptr<Platform> platform;
  Program p;
};

TEST(BlinkingCursor, ShowHideAndMoveDrawAndTakeOffTheGlyphInItsCell) {
  Screen s;
  BlinkingCursor cursor(*s.platform, '\xB1', 2);
  cursor.moveTo(100, 200);
  EXPECT_EQ(s.lit(100, 200), 0) << "made, it is not drawn";
  cursor.show();
  EXPECT_TRUE(cursor.shown());
  EXPECT_GT(s.lit(100, 200), 0);
  cursor.show();  // shown already: not drawn again (that would take it off)
  EXPECT_GT(s.lit(100, 200), 0);
  cursor.hide();
  EXPECT_FALSE(cursor.shown());
  EXPECT_EQ(s.lit(100, 200), 0);
  cursor.hide();
  EXPECT_EQ(s.lit(100, 200), 0);
  // Moved, the old cell is the owner's and the new one shows it when shown.
  cursor.show();
  cursor.moveTo(300, 200);
  EXPECT_FALSE(cursor.shown());
  cursor.show();
  EXPECT_GT(s.lit(300, 200), 0);
  EXPECT_GT(s.lit(100, 200), 0) << "left as the owner had it";
  const GraphicsKit::State st = s.platform->kit().saveState();
  EXPECT_EQ(st.textMode, kTextNormal);
  EXPECT_EQ(st.drawMode, kDrawReplace);
}

// Polled on every tick, the k-th turn comes on the first tick at or after k periods.
TEST(BlinkingCursor, TurnsOverOnItsBeatWithTheFractionCarriedOver) {
  for (const double period : {2.0, 4.0, 0.125 * 18.2065}) {
    SCOPED_TRACE(period);
    Screen s;
    BlinkingCursor cursor(*s.platform, '_', period);
    cursor.moveTo(100, 200);
    cursor.show();
    const std::vector<int> turns = s.turnsOver(cursor, 60, s.ticks(), 100, 200);
    std::vector<int> expected;
    for (int k = 1; std::ceil(k * period - 1e-9) <= 60; ++k) {
      expected.push_back(static_cast<int>(std::ceil(k * period - 1e-9)));
    }
    EXPECT_EQ(turns, expected);
  }
}

TEST(BlinkingCursor, APollAWholePeriodLateStartsTheBeatAgain) {
  Screen s;
  BlinkingCursor cursor(*s.platform, '_', 2);
  cursor.moveTo(100, 200);
  cursor.show();
  const uint32_t start = s.ticks();
  for (int i = 0; i < 7; ++i) s.platform->idle();  // no poll for seven ticks
  cursor.blink();
  EXPECT_FALSE(cursor.shown()) << "one turn for the time it was not polled";
  EXPECT_EQ(s.turnsOver(cursor, 6, start, 100, 200), (std::vector<int>{9, 11, 13}));
}

TEST(BlinkingCursor, KeepsBlinkingPastTheWrapOfTheTickCount) {
  Screen s;
  BlinkingCursor cursor(*s.platform, '_', 4);
  cursor.moveTo(100, 200);
  cursor.show();
  const int ticks = 70000;  // more than the 65536 of the count's low word
  EXPECT_EQ(s.turnsOver(cursor, ticks, s.ticks(), 100, 200).size(), static_cast<size_t>(ticks / 4));
}

}  // namespace
}  // namespace px
