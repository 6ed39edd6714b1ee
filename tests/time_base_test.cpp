// The time base: where setWindow puts the window, and the Scale X dialogue driven by keys
// typed while it waits: the wrap of the window choice, the limits of the rate choice,
// autosample's nearest interval, <Esc> in either step, and what the two steps show.
#include "acquisition/time_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/time_window.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

// True when the text at (x, y) looks as DrawText draws it in that style on a fresh screen.
bool showsText(const TestScreen& s, int x, int y, const std::string& text, int style) {
  // The reference screen is built with TestScreen's defaults, so s has to be built the same way
  // for the pixels to be comparable.
  TestScreen ref;
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  // The strip is nine pixels wide per character, blanks included: the 33-character title at x 370
  // covers columns 370 to 666. Background pixels count too, so a wrong style fails as a wrong
  // letter does.
  const TestScreen::Span r = s.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (s.fb().at(px, py) != ref.fb().at(px, py)) return false;
  return true;
}

// The window slides once the clock has passed its length. Index 2 on the EGA is 277 ticks long: at
// clock 200 it stays at 0 to 277, at clock 10000 it runs from 10000 - 277 = 9723 to 10000. The
// same index is 311 ticks long on the Hercules.
TEST(SetWindow, EndsAtThePresentScanTimeOrStartsAtZero) {
  struct Case {
    int adaptor;
    int32_t elapsed;
    int index;
    int32_t start, end;
  } cases[] = {
      {testing::kEga, 0, 2, 0, 277},          {testing::kEga, 200, 2, 0, 277},
      {testing::kEga, 10000, 2, 9723, 10000}, {testing::kEga, 100000, 10, 100000 - 70911, 100000},
      {testing::kHercules, 0, 1, 0, 155},     {testing::kHercules, 10000, 2, 10000 - 311, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "adaptor " << c.adaptor << ", clock " << c.elapsed << ", window " << c.index);
    TestScreen s(testing::kMorning, c.adaptor);
    s.p.store.elapsedTicks = c.elapsed;
    s.p.store.freshClock = 0;
    setWindow(s.p, c.index);
    EXPECT_EQ(s.p.store.windowStart, c.start);
    EXPECT_EQ(s.p.store.windowEnd, c.end);
    EXPECT_EQ(s.p.store.windowLength, c.end - c.start);
  }
}

struct DialogueCase {
  const char* name;
  int windowIndex, rateIndex;  // before
  int settleTicks;
  std::vector<const char*> keys;
  int windowAfter, rateAfter;
};

class ScaleXKeys : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(ScaleXKeys, ChoosesTheWindowAndTheRate) {
  const DialogueCase& c = GetParam();
  TestScreen s;
  TraceStore& t = s.p.store;
  t.windowIndex = static_cast<int16_t>(c.windowIndex);
  t.rateIndex = static_cast<int16_t>(c.rateIndex);
  // Rate and window are each held as an index and as ticks. The pairs are set to agree here,
  // because the Esc cases expect the untouched pair to agree afterwards.
  t.ticksPerSample = rateTicks(c.rateIndex);
  t.windowEnd = t.windowLength = windowTicks(s.p, c.windowIndex);
  s.p.scan.settleTicks = static_cast<int16_t>(c.settleTicks);
  s.p.scan.sampleCountdown = 7;
  // The whole list is queued before the call, so it must end with a key that finishes the
  // dialogue.
  for (const char* k : c.keys) s.press(k);

  scaleX(s.p);

  EXPECT_EQ(t.windowIndex, c.windowAfter);
  EXPECT_EQ(t.windowLength, windowTicks(s.p, c.windowAfter));
  EXPECT_EQ(t.rateIndex, c.rateAfter);
  EXPECT_EQ(t.ticksPerSample, rateTicks(c.rateAfter));
  // The first Enter takes the window, a later one the rate. This test looks at the last key alone,
  // so a new case ending in Enter must have reached the rate step.
  const bool rateConfirmed = c.keys.size() > 1 && std::string(c.keys.back()) == "Enter";
  EXPECT_EQ(s.p.scan.sampleCountdown, rateConfirmed ? 1 : 7)
      << "a confirmed rate brings the next sample forward";
}

// The window choice wraps between 1 and 10, while the rate choice stops at both ends; Down raises
// the rate index. The autosample cases start from an index other than the expected one, so an F1
// without effect would fail. In the last case F1 picks 2 and Down goes on from there to 3, not
// from the old 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleXKeys,
    ::testing::Values(
        DialogueCase{"RightOn4500WrapsTo10", 10, 2, 0, {"Right", "Enter", "Esc"}, 1, 2},
        DialogueCase{"LeftOn10WrapsTo4500", 1, 2, 0, {"Left", "Enter", "Esc"}, 10, 2},
        DialogueCase{"EscInTheWindowStepChangesNothing", 2, 2, 0, {"Right", "Esc"}, 2, 2},
        DialogueCase{
            "EscInTheRateStepKeepsTheNewWindow", 2, 2, 0, {"Right", "Enter", "Down", "Esc"}, 3, 2},
        DialogueCase{"DownOn01Stays", 5, 10, 0, {"Enter", "Down", "Enter"}, 5, 10},
        DialogueCase{"UpOn20Stays", 5, 1, 0, {"Enter", "Up", "Enter"}, 5, 1},
        DialogueCase{"DownTwice", 5, 2, 0, {"Enter", "Down", "Down", "Enter"}, 5, 4},
        DialogueCase{"AutosampleTieGoesToTheLowerIndex", 5, 7, 181, {"Enter", "F1", "Enter"}, 5, 2},
        DialogueCase{"AutosampleNearest10", 5, 1, 500, {"Enter", "F1", "Enter"}, 5, 4},
        DialogueCase{"AutosampleNearest100", 5, 1, 5000, {"Enter", "F1", "Enter"}, 5, 7},
        DialogueCase{"AutosampleNoWaitGivesTheFastest", 5, 9, 0, {"Enter", "F1", "Enter"}, 5, 1},
        DialogueCase{"AutosampleLongestWait", 5, 1, 32767, {"Enter", "F1", "Enter"}, 5, 9},
        DialogueCase{"AutosampleThenAnArrow", 5, 1, 181, {"Enter", "F1", "Down", "Enter"}, 5, 3}),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

TEST(ScaleX, TheWindowStepHighlightsTheChoiceAndTheRateStepShowsRateAndCapacity) {
  TestScreen s;
  Program& p = s.p;
  const int foreground = p.screen.colorTable[2], background = p.screen.colorTable[1];
  p.store.windowIndex = 2;
  p.store.rateIndex = 2;
  p.store.ticksPerSample = 2;
  // Cell backgrounds of the labels "10", "20", "30" and "150" (index 5) while the window
  // step waits, before and after one Right.
  std::vector<int> before, afterRight;
  auto cells = [&] {
    return std::vector<int>{s.cellBackground(370, 300), s.cellBackground(448, 300),
                            s.cellBackground(526, 300), s.cellBackground(680, 300)};
  };
  // The callbacks set these while scaleX waits, and a look that did not happen leaves its flag
  // false and fails below.
  bool title = false, labels = false, rate = false, slowest = false, autosampleLine = false;
  s.when(2, [&] {
    before = cells();
    title = showsText(s, 370, 280, "Select Display Window Time: (sec)", kStyleNormal);
    labels =
        showsText(s, 680, 300, "150", kStyleNormal) && showsText(s, 604, 320, "2200", kStyleNormal);
  });
  s.pressAt(3, "Right");
  s.when(5, [&] { afterRight = cells(); });
  s.pressAt(6, "Left");
  s.pressAt(7, "Enter");
  s.when(12, [&] {
    rate = showsText(s, 370, 290, "Sampling Rate:", kStyleNormal) &&
           showsText(s, 520, 290, " 10", kStyleNormal) &&
           showsText(s, 520, 310, " 440.0    ", kStyleNormal);
    autosampleLine = showsText(s, 464, 340, "F1 for Autosample", kStyleNormal);
  });
  // Eight steps from index 2 reach 10, the slowest rate, at tick 20; the look at tick 24 leaves
  // time for redrawing.
  for (int n = 0; n < 8; ++n) s.pressAt(13 + n, "Down");
  s.when(24, [&] {
    slowest = showsText(s, 520, 290, ".01", kStyleNormal) &&
              showsText(s, 520, 310, "4.5000E+05", kStyleNormal);
  });
  s.pressAt(25, "Esc");

  scaleX(p);

  EXPECT_EQ(before, (std::vector<int>{background, foreground, background, background}));
  EXPECT_EQ(afterRight, (std::vector<int>{background, background, foreground, background}));
  EXPECT_TRUE(title);
  EXPECT_TRUE(labels);
  EXPECT_TRUE(rate);
  EXPECT_TRUE(autosampleLine);
  EXPECT_TRUE(slowest);
  EXPECT_EQ(s.beeps(), 1) << "the beep of the accepted window";
  EXPECT_EQ(p.store.windowIndex, 2);
  // Esc drops the index 10 that was on show and keeps the old rate.
  EXPECT_EQ(p.store.rateIndex, 2);
}

}  // namespace
}  // namespace px
