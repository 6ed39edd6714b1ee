// The waiting widgets driven by keys typed into the key buffer while they wait (from the
// tick handler), with the screen looked at in the middle of a wait and after it.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/scan_flags.h"
#include "support/screen_fixture.h"
#include "ui/text_entry.h"

namespace px {
namespace {

using testing::expectNormalStyle;
using testing::paintScreen;
using testing::region;
using testing::TestScreen;

// Pixel values as the framebuffer holds them. A cell whose background reads kWhite is a
// highlighted one.
constexpr int kBlack = 0, kWhite = 15;

// Key names, where an item that is not a key name is typed character by character:
// keys({"12x", "Backspace", "Enter"}).
std::vector<std::string> keys(std::initializer_list<std::string> items) {
  std::vector<std::string> out;
  for (const std::string& item : items) {
    // A known name longer than one character stays whole; other items are split, so "12x" becomes
    // three keys. A word to be typed must therefore not be a key name itself.
    if (item.size() > 1 && keyFromName(item)) {
      out.push_back(item);
    } else {
      for (char c : item) out.emplace_back(1, c);
    }
  }
  return out;
}

// Types the keys one a tick from the given tick on.
void typeFrom(TestScreen& s, int tick, const std::vector<std::string>& names) {
  // The keys are scheduled before the widget runs. Four names from tick 1 take ticks 1 to 4, and a
  // later look or key has to be placed after them.
  for (const std::string& n : names) s.pressAt(tick++, n.c_str());
}

// The bounds are inclusive and in device pixels, so both screens must have the same picture size.
bool sameRegion(const TestScreen& a, const TestScreen& b, TestScreen::Span r) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (a.fb().at(x, y) != b.fb().at(x, y)) return false;
  return true;
}

// --- message box -------------------------------------------------------------------------

TEST(MessageTable, FifteenFixedTextsWithTheirLengths) {
  // The trailing blanks of messages 13 and 14 belong to the texts and count in their lengths.
  // Message 15 has length 0, yet its stored text is still 30 characters of padding.
  const char* texts[] = {"Cannot Open File!",
                         "Cannot Find File!",
                         "Ymin must be < Ymax",
                         "1.0s < Ramp Time < 1500. s",
                         "Delta V must be > 0.1 V",
                         "Display Window Rescaled!",
                         "Memory Full!  Store and Reset",
                         "Input Level too High!",
                         "Drive Not Ready!",
                         "No Data Points in Range",
                         "V must be > 0  for Log Scan",
                         "Changing to Linear Axes!",
                         "Must Select at Least one Item ",
                         "No Empty Arrays; Use F9 or F3 ",
                         ""};
  for (int n = 1; n <= 15; ++n) {
    const MessageEntry& m = messageEntry(n);
    EXPECT_EQ(m.text.size(), 30u) << n;
    EXPECT_EQ(m.length, static_cast<int>(std::string(texts[n - 1]).size())) << n;
    EXPECT_EQ(m.text.substr(0, static_cast<size_t>(m.length)), texts[n - 1]) << n;
  }
  EXPECT_EQ(messageEntry(13).length, 30);
  EXPECT_EQ(messageEntry(14).length, 30);
}

// The first glyph column holding a pixel, for the character a text starts with.
int firstLitColumn(char c, int fontHeight) {
  // The top bit of a row is the leftmost column. A glyph without a lit pixel gives kGlyphWidth,
  // one past the last column.
  const uint8_t* rows = glyphRows(static_cast<uint8_t>(c), fontHeight);
  int first = kGlyphWidth;
  for (int r = 0; r < fontHeight; ++r)
    for (int col = 0; col < kGlyphWidth; ++col)
      if (rows[r] & (0x80 >> col)) first = std::min(first, col);
  return first;
}

// The positions follow 360 - 9 * length / 2 in whole numbers: message 9 has 16 characters, so 360
// - 72 = 288, and message 1 has 17, so 360 - 76 = 284. Messages 13 and 14 count their trailing
// blank, hence 360 - 135 = 225.
TEST(ShowMessage, CentresTheTextOnThePanel) {
  struct Case {
    int n;
    int x;  // the message's text position
  } cases[] = {{9, 288}, {13, 225}, {14, 225}, {1, 284}, {3, 275}, {4, 243}, {7, 230}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.n);
    TestScreen s;
    // The value -2 is neither a column nor the -1 that stands for an empty row, so a look that was
    // skipped cannot pass.
    int leftmost = -2;
    // The searched strip lies inside the panel's frame at 204 and 515; otherwise the frame line
    // would be found instead of the text.
    s.when(3, [&] { leftmost = s.leftmostOther(s.textRow(206, 513, 140), kWhite); });
    s.pressAt(4, "Enter");
    ShowMessage(s.p, c.n);
    int fontHeight = fontHeightFor(s.fb().height);
    // A glyph may begin with blank columns, so the first dark pixel lies that much to the right of
    // the text position.
    EXPECT_EQ(leftmost, s.devX(c.x) + firstLitColumn(messageEntry(c.n).text[0], fontHeight));
  }
}

TEST(ShowMessage, EmptyMessageShowsOnlyTheResumeLine) {
  TestScreen s, reference;
  bool emptyRow = false, resume = false;
  // The expected panel is drawn with plain kit calls, so that ShowMessage is not compared with
  // itself. The fill has to come first, or it would cover the frame and the text. The resume line
  // is centred like the messages: 14 characters give 360 - 63 = 297.
  GraphicsKit& kit = reference.platform.kit();
  kit.PaintRect(Rect{200, 100, 519, 200});
  kit.SetDrawMode(kDrawPanel);
  kit.FrameRect(Rect{204, 102, 515, 198});
  kit.SetTextMode(kTextPanel);
  kit.MoveTo(297, 180);
  kit.DrawChars("<CR> to Resume", 0, 14);
  s.when(3, [&] {
    emptyRow = s.leftmostOther(s.textRow(206, 513, 140), kWhite) == -1;
    // Comparing the whole panel also catches stray pixels outside the message row.
    resume = sameRegion(s, reference, s.device(200, 100, 519, 200));
  });
  s.pressAt(4, "Enter");
  ShowMessage(s.p, 15);
  EXPECT_TRUE(emptyRow);
  EXPECT_TRUE(resume);
}

TEST(ShowMessage, StopsTheScanWaitsForEnterAloneAndRestoresTheScreen) {
  TestScreen s;
  Program& p = s.p;
  // Something under the panel to be restored, and a highlighted word outside it.
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 384, 270, 3, "Run");
  SetTextStyle(p, kStyleNormal);
  DrawBox(p, 150, 80, 600, 220);
  DrawText(p, 210, 150, 20, "under the message box");
  SetTextStyle(p, kStyleNormal);
  // The scan is set running first, so that the stop checked below is a change made by ShowMessage.
  p.store.scanStopped = 0;
  startSampling(p);
  const std::vector<uint8_t> before = s.pixels();

  s.pressAt(2, "a");
  s.pressAt(3, "Esc");
  s.pressAt(4, "K");  // the byte of Left arrow
  s.pressAt(6, "Enter");
  ShowMessage(p, 9);

  EXPECT_GE(s.ticks(), 6) << "only Enter ends the message";
  // The three other keys were read and dropped, not left for whatever waits next.
  EXPECT_TRUE(s.platform.keyBuffer().empty());
  EXPECT_EQ(p.store.scanStopped, 1);
  EXPECT_EQ(p.scan.samplingEnabled, 0);
  EXPECT_EQ(s.beeps(), 1);
  // The whole screen is as it was, the highlighted word included (it is not redrawn).
  EXPECT_TRUE(s.pixels() == before);
  expectNormalStyle(s);
}

// --- key waits and choosers ------------------------------------------------------------

TEST(WaitForKeys, ReturnsTheFirstListedMatchAndDropsOtherKeys) {
  // The order of typing decides before the order of the list: x is dropped, b is returned although
  // a is listed ahead of it, and a stays in the buffer. Because b is listed second and third, the
  // result is 2, the first place that matches.
  TestScreen s;
  s.press("x");
  s.press("b");
  s.press("a");
  int key = 0;
  EXPECT_EQ(WaitForKeys(s.p, 'a', 'b', 'b', 'c', 'd', 'e', key), 2);
  EXPECT_EQ(key, 'b');
  EXPECT_EQ(s.platform.keyBuffer().size(), 1);

  // "$" is what no key at all reads as: a caller that lists it returns at once.
  TestScreen idle;
  EXPECT_EQ(WaitForKeys(idle.p, 'q', '$', 'q', 'q', 'q', 'q', key), 2);
  EXPECT_EQ(key, '$');
}

TEST(WaitForKeys, RunsTheIdleStepAlsoOnThePassThatReadsTheKey) {
  TestScreen s;
  int steps = 0;
  // The hook counts the passes of the waiting loop. With the key already queued there is a single
  // pass, so a loop that read the key before running the hook would leave the count at 0.
  s.p.hooks.idleStep = [&](Program&) { ++steps; };
  s.press("a");
  int key = 0;
  EXPECT_EQ(WaitForKeys(s.p, 'a', 'a', 'a', 'a', 'a', 'a', key), 1);
  EXPECT_EQ(steps, 1) << "the key came on the first pass, which ran the idle step all the same";
}

TEST(TwoWayChoice, SecondOptionSeventyPixelsOnAndTheHighlightFollowsTheArrows) {
  TestScreen s;
  int yesCell = -1, noCell = -1, yesAfter = -1, noAfter = -1, noLetters = 0;
  s.when(2, [&] {
    yesCell = s.cellBackground(400, 300);
    noCell = s.cellBackground(470, 300);
    // White pixels in the two nine-pixel cells of "No" are its letters, as the cell's background
    // is black while the option is not chosen.
    noLetters = s.count(s.textRow(470, 487, 300), kWhite);
  });
  s.pressAt(3, "Right");
  s.when(5, [&] {
    yesAfter = s.cellBackground(400, 300);
    noAfter = s.cellBackground(470, 300);
  });
  s.pressAt(6, "Enter");
  // True stands for the first option. Right moves to the second, and Enter returns it as false.
  bool state = true;
  EXPECT_EQ(TwoWayChoice(s.p, state, "Yes", 3, "No", 2, 400, 300), Outcome::kAccepted);
  EXPECT_FALSE(state);
  EXPECT_EQ(yesCell, kWhite);
  EXPECT_EQ(noCell, kBlack);
  EXPECT_GT(noLetters, 0);
  EXPECT_EQ(yesAfter, kBlack);
  EXPECT_EQ(noAfter, kWhite);
  expectNormalStyle(s);
}

TEST(TwoWayChoice, ALongFirstOptionPushesTheSecondOn) {
  TestScreen s;
  s.press("Enter");
  bool state = false;
  TwoWayChoice(s.p, state, "Continue", 8, "Quit", 4, 400, 300);
  // The word "Continue" is three characters longer than the five that fit before the second option
  // has to move. With state false the second option is highlighted, so its start shows as a white
  // cell right after a black one at 488.
  EXPECT_EQ(s.cellBackground(497, 300), kWhite);  // 400 + 70 + 9 * 3
  EXPECT_EQ(s.cellBackground(488, 300), kBlack);
}

// Both arrows toggle the choice, so two Lefts come back to the first option. Esc does not restore
// the state: after Left it stays false, and a caller has to look at the outcome before using it.
TEST(TwoWayChoice, OutcomesOfTheKeys) {
  struct Case {
    std::vector<std::string> keys;
    Outcome outcome;
    bool state;
  } cases[] = {
      {{"Enter"}, Outcome::kAccepted, true},
      {{"Right", "Enter"}, Outcome::kAccepted, false},
      {{"Left", "Left", "Enter"}, Outcome::kAccepted, true},
      {{"x", "Up", "Enter"}, Outcome::kAccepted, true},
      {{"Esc"}, Outcome::kCancelled, true},
      {{"Left", "Esc"}, Outcome::kCancelled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    TestScreen s;
    for (const std::string& k : c.keys) s.press(k.c_str());
    bool state = true;
    EXPECT_EQ(TwoWayChoice(s.p, state, "Yes", 3, "No", 2, 400, 300), c.outcome);
    EXPECT_EQ(state, c.state);
    expectNormalStyle(s);
  }
}

// Traces: quantity codes 1..3 and shown flags 1..3.
void setTraces(Program& p, std::array<int, 3> quantity, std::array<int, 3> shown) {
  // The store counts traces from 1 and the arguments from 0, so element 0 of the store's arrays is
  // left alone. The count is rebuilt with the flags to stay equal to their sum.
  p.store.shownCount = 0;
  for (int k = 1; k <= 3; ++k) {
    p.store.quantity[static_cast<size_t>(k)] = static_cast<int16_t>(quantity[k - 1]);
    p.store.shown[static_cast<size_t>(k)] = static_cast<int16_t>(shown[k - 1]);
    p.store.shownCount = static_cast<int16_t>(p.store.shownCount + shown[k - 1]);
  }
}

// With onlyShown false the traces holding data are candidates, and quantity 11 marks one without
// data; with onlyShown true the shown flags narrow the choice. A single candidate replaces the
// start value, as 3 becomes 2 in the second case. With no candidate the result is kNone and the
// trace keeps its value.
TEST(SelectArray, ASingleCandidateIsTakenAtOnceWithoutABeep) {
  struct Case {
    const char* name;
    std::array<int, 3> quantity, shown;
    bool onlyShown;
    int start;
    Outcome outcome;
    int trace;
  } cases[] = {
      {"one trace holds data", {3, 11, 11}, {1, 0, 0}, false, 1, Outcome::kAccepted, 1},
      {"the only data is in trace 2", {11, 5, 11}, {0, 1, 0}, false, 3, Outcome::kAccepted, 2},
      {"one of two shown", {3, 5, 11}, {0, 1, 0}, true, 1, Outcome::kAccepted, 2},
      {"nothing shown", {3, 5, 11}, {0, 0, 0}, true, 1, Outcome::kNone, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen s;
    setTraces(s.p, c.quantity, c.shown);
    // This key is bait: it must still be in the buffer afterwards, which proves that SelectArray
    // returned without waiting.
    s.press("Enter");
    int trace = c.start;
    EXPECT_EQ(SelectArray(s.p, trace, c.onlyShown), c.outcome);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(s.beeps(), 0);
    EXPECT_EQ(s.platform.keyBuffer().size(), 1) << "no key was read";
  }
}

// The choice wraps at both ends and skips traces that are not eligible: with 1 and 3 shown, Right
// goes from 1 to 3 and a second Right back to 1. After Right and Esc the trace is 1 again, so
// unlike TwoWayChoice a cancelled choice leaves the caller's value alone.
TEST(SelectArray, ArrowsMoveOverTheEligibleTracesEnterTakesEscCancels) {
  struct Case {
    std::array<int, 3> shown;
    bool onlyShown;
    std::vector<std::string> keys;
    Outcome outcome;
    int trace;
  } cases[] = {
      {{1, 0, 0}, false, {"Right", "Right", "Enter"}, Outcome::kAccepted, 3},
      {{1, 0, 0}, false, {"Left", "Enter"}, Outcome::kAccepted, 3},
      {{1, 0, 0}, false, {"Right", "Left", "Enter"}, Outcome::kAccepted, 1},
      {{1, 0, 0}, false, {"Right", "Right", "Right", "Enter"}, Outcome::kAccepted, 1},
      {{1, 0, 0}, false, {"x", "Up", "F1", "Enter"}, Outcome::kAccepted, 1},
      {{1, 0, 0}, false, {"Right", "Esc"}, Outcome::kCancelled, 1},
      {{1, 0, 1}, true, {"Right", "Enter"}, Outcome::kAccepted, 3},
      {{1, 0, 1}, true, {"Left", "Enter"}, Outcome::kAccepted, 3},
      {{1, 0, 1}, true, {"Right", "Right", "Enter"}, Outcome::kAccepted, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    TestScreen s;
    setTraces(s.p, {3, 5, 6}, c.shown);
    for (const std::string& k : c.keys) s.press(k.c_str());
    int trace = 1;
    EXPECT_EQ(SelectArray(s.p, trace, c.onlyShown), c.outcome);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(s.beeps(), 1);
    expectNormalStyle(s);
  }
}

TEST(SelectArray, TheLabelBlinksWhileWaitingAndComesBackToItsRestingLook) {
  TestScreen s;
  // Two traces must hold data here, since a single candidate would be taken at once and nothing
  // would blink.
  setTraces(s.p, {3, 5, 11}, {1, 0, 0});
  // The labels in their resting looks: trace 1 shown (inverse), trace 2 not.
  SetTextStyle(s.p, kStyleHighlight);
  DrawTraceLabel(s.p, 1);
  SetTextStyle(s.p, kStyleNormal);
  DrawTraceLabel(s.p, 2);
  const TestScreen::Span label = s.textRow(240, 266, 30);
  // The resting look is saved before the wait and serves twice: to tell the blink's two phases
  // apart, and to check that a phase left on at Enter is undone.
  const std::vector<uint8_t> rest = region(s, label);
  std::vector<bool> differs;
  for (int t = 1; t <= 24; ++t) s.when(t, [&] { differs.push_back(region(s, label) != rest); });
  s.pressAt(25, "Enter");
  int trace = 1;
  EXPECT_EQ(SelectArray(s.p, trace, false), Outcome::kAccepted);
  int changes = 0;
  for (size_t i = 1; i < differs.size(); ++i) changes += differs[i] != differs[i - 1];
  // Drawn exclusive-or every fifth tick: about four changes in 24 ticks.
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 5);
  EXPECT_TRUE(region(s, label) == rest);
}

// --- cursor picker ---------------------------------------------------------------------

// The column of the cursor line in the plot (the dots' row 49), or -1.
int cursorColumn(const TestScreen& s) {
  // Plot column 0 is x 48 and column 623 is x 671. A second lit pixel in the row gives -2, which
  // sticks, so a stale line left beside the new one cannot pass for a position.
  int found = -1;
  for (int x = 48; x <= 671; ++x)
    if (s.fb().at(x, 49) != 0) found = found == -1 ? x - 48 : -2;
  return found;
}

// Every look comes one tick after a key and sees the step of that key, then types the next one.
// The step grows by 2 per quick key from 2 up to 20, so thirteen Rights move 2 + 108 + 60 = 170
// columns. The pause before Left brings the step back to 2, which ends at 100 + 170 - 2 = 268.
TEST(PickPosition, HeldArrowKeysSpeedUpToTwentyAndAPauseDropsBackToTwo) {
  TestScreen s(testing::kMorning, testing::kHercules);
  std::vector<int> columns;
  s.pressAt(10, "Right");  // after a pause: step 2
  for (int t = 11; t <= 22; ++t) {
    s.when(t, [&] {
      columns.push_back(cursorColumn(s));
      s.press("Right");
    });
  }
  s.when(30, [&] {  // eight ticks after the last key
    columns.push_back(cursorColumn(s));
    s.press("Left");
  });
  s.when(31, [&] {
    columns.push_back(cursorColumn(s));
    s.press("Enter");
  });
  int position = 100;
  float fraction = 0;
  EXPECT_EQ(PickPosition(s.p, position, fraction), Outcome::kAccepted);

  std::vector<int> steps;
  int previous = 100;
  for (int c : columns) {
    steps.push_back(c - previous);
    previous = c;
  }
  const std::vector<int> expected{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 20, 20, -2};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(position, 100 + 2 + 108 + 60 - 2);
  // The divisor is the last column, not the number of columns, so the right edge gives exactly 1.
  EXPECT_FLOAT_EQ(fraction, static_cast<float>(position) / 623.0f);
}

// Six ticks after the last key still count as holding it, and the step grows to 4; at seven it
// starts again at 2.
TEST(PickPosition, SevenTicksBetweenKeysIsAPause) {
  struct Case {
    int gap, secondStep;
  } cases[] = {{6, 4}, {7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gap " << c.gap);
    TestScreen s(testing::kMorning, testing::kHercules);
    int afterFirst = -1;
    s.pressAt(10, "Right");
    s.when(11, [&] { afterFirst = cursorColumn(s); });
    s.pressAt(10 + c.gap, "Right");
    s.pressAt(12 + c.gap, "Enter");
    int position = 300;
    float fraction = 0;
    PickPosition(s.p, position, fraction);
    EXPECT_EQ(afterFirst, 302);
    EXPECT_EQ(position, 302 + c.secondStep);
  }
}

// Keys queued before the start count as quick, so the first step is already 4: from 3, Left would
// give -1 and stops at 0, and from 621, Right would give 625 and stops at 623. The step goes on
// growing while the position is held at the edge.
TEST(PickPosition, HomePgUpAndTheEdgesOfThePlot) {
  struct Case {
    int start;
    std::vector<std::string> keys;
    int position;
  } cases[] = {
      {300, {"Home", "Enter"}, 0},
      {300, {"PgUp", "Enter"}, 623},
      {300, {"Home", "PgUp", "Enter"}, 623},
      {3, {"Left", "Enter"}, 0},
      {621, {"Right", "Enter"}, 623},
      {0, {"Left", "Left", "Right", "Enter"}, 8},  // quick keys step 4, 6, 8: 0, 0, 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    TestScreen s(testing::kMorning, testing::kHercules);
    for (const std::string& k : c.keys) s.press(k.c_str());
    int position = c.start;
    float fraction = -1;
    EXPECT_EQ(PickPosition(s.p, position, fraction), Outcome::kAccepted);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(cursorColumn(s), c.position);
  }
}

TEST(PickPosition, EnterLeavesTheLineDrawingItAgainRemovesItEscRemovesIt) {
  TestScreen s(testing::kMorning, testing::kHercules);
  // The box's sides lie one column outside the plot, at 47 and 672, so cursorColumn does not count
  // them.
  DrawBox(s.p, 47, 45, 672, 215);
  const std::vector<uint8_t> before = s.pixels();
  s.press("Right");
  s.press("Enter");
  int position = 200;
  float fraction = 0;
  EXPECT_EQ(PickPosition(s.p, position, fraction), Outcome::kAccepted);
  EXPECT_EQ(cursorColumn(s), position);
  // Drawing the line twice at one place cancels it. A caller that accepts a position therefore has
  // to draw it once more at that same position to clear the plot.
  DrawCursorLine(s.p, position);
  EXPECT_TRUE(s.pixels() == before);

  // The line is off the screen at this point, so the second call starts from a clean plot and Esc
  // must leave it that way.
  s.press("Left");
  s.press("Esc");
  EXPECT_EQ(PickPosition(s.p, position, fraction), Outcome::kCancelled);
  EXPECT_TRUE(s.pixels() == before);
}

// --- timed pause -----------------------------------------------------------------------

TEST(TimedPause, WaitsTheFullTimeAlsoAcrossTheWrapOfTheTickCount) {
  struct Case {
    CivilTime start;
    float seconds;
    int ticks;  // n + 1 ticks of 0.0549 s
  } cases[] = {
      {testing::kMorning, 1.0f, 19},
      {{2026, 12, 30, 0, 59, 59, 50}, 1.0f, 19},  // the low word wraps after a few ticks
      {{2026, 12, 30, 0, 59, 59, 50}, 2.5f, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.start.hour << ":" << c.start.minute << " " << c.seconds << " s");
    TestScreen s(c.start);
    s.pressAt(2, "a");  // consumed, does not end the pause
    uint32_t before = s.platform.biosTicks();
    double t0 = s.platform.clock().now();
    TimedPause(s.p, c.seconds);
    double elapsed = s.platform.clock().now() - t0;
    if (c.start.hour == 0) {
      EXPECT_LT(s.platform.biosTicks(), before) << "the count wrapped";
    }
    // The allowance of one and a half ticks covers a pause that does not begin exactly on a tick.
    EXPECT_NEAR(elapsed, c.ticks / 18.2065, 1.5 / 18.2065);
    EXPECT_TRUE(s.platform.keyBuffer().empty());
  }
}

TEST(TimedPause, EscEndsItEarly) {
  TestScreen s;
  s.pressAt(3, "Esc");
  double t0 = s.platform.clock().now();
  // Three ticks are about 0.16 s, so the limit of 0.3 s leaves room for the key to be noticed, yet
  // lies far below the full 2.5 s.
  TimedPause(s.p, 2.5f);
  EXPECT_LT(s.platform.clock().now() - t0, 0.3);
}

// --- text and number entry -------------------------------------------------------------

TEST(EditLine, TypingBackspaceEscEnterAndTheTwentiethCell) {
  struct Case {
    std::vector<std::string> keys;
    std::string field;  // before the blank padding
    bool escaped;
    std::string screen;  // what the cells show afterwards
  } cases[] = {
      {keys({"12.5", "Enter"}), "12.5", false, "12.5"},
      {keys({"12x", "Backspace", "3", "Enter"}), "123", false, "123"},
      {keys({"Backspace", "Backspace", "7", "Enter"}), "7", false, "7"},
      {keys({"ab", "Esc"}), "ab", true, "ab"},
      {keys({"abcdefghijklmnopqrstuvwxyz", "Enter"}), "abcdefghijklmnopqrsz", false,
       "abcdefghijklmnopqrs"},
      {keys({"F1", "Enter"}), ";", false, ";"},
      {keys({"Left", "Enter"}), "K", false, "K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    TestScreen s, reference;
    typeFrom(s, 1, c.keys);
    std::array<char, 20> field;
    // Both outputs start out wrong on purpose: the question marks show whether the blank padding
    // is written, and the flag starts as the opposite of the expected value.
    field.fill('?');
    bool escaped = !c.escaped;
    EditLine(s.p, 100, 200, field, escaped);
    std::string expected = c.field + std::string(20 - c.field.size(), ' ');
    EXPECT_EQ(std::string(field.data(), 20), expected);
    EXPECT_EQ(escaped, c.escaped);
    DrawText(reference.p, 100, 200, static_cast<int>(c.screen.size()), c.screen);
    // The area takes in the twenty cells, x 100 to 279, so a cursor left behind would show as a
    // difference.
    EXPECT_TRUE(sameRegion(s, reference, s.device(90, 180, 300, 210)));
    expectNormalStyle(s);
  }
}

TEST(EditLine, TheCursorBlinksAboutFourTimesASecond) {
  TestScreen s;
  const TestScreen::Span cell = s.textRow(100, 108, 200);
  std::vector<std::vector<uint8_t>> looks;
  // No key comes before tick 74, so a change in the first cell can come from the cursor alone.
  for (int t = 1; t <= 73; ++t) s.when(t, [&] { looks.push_back(region(s, cell)); });
  s.pressAt(74, "Esc");
  std::array<char, 20> field;
  bool escaped = false;
  EditLine(s.p, 100, 200, field, escaped);
  int changes = 0;
  for (size_t i = 1; i < looks.size(); ++i) changes += looks[i] != looks[i - 1];
  // 72 ticks are about four seconds: three to five blinks a second, each on and off.
  EXPECT_GE(changes, 2 * 3 * 4);
  EXPECT_LE(changes, 2 * 5 * 4);
}

// The value is written with status 2 alone; with 1 (Esc), 3 (blank) and 4 (F1) the old 42 stays,
// so a caller must check the status to know whether a number came. EditLine takes up to twenty
// characters, but the number is read from the first ten.
TEST(EnterValue, StatusAndValueForWhatWasTyped) {
  struct Case {
    std::vector<std::string> keys;
    int status;
    float value;
  } cases[] = {
      {keys({"3.5", "Enter"}), 2, 3.5f},
      {keys({"-0.25", "Enter"}), 2, -0.25f},
      {keys({"1e3", "Enter"}), 2, 1000.0f},
      {keys({"12345678901", "Enter"}), 2, 1234567890.0f},  // the first ten characters
      {keys({"Enter"}), 3, 42.0f},
      {keys({"    5", "Enter"}), 3, 42.0f},  // four leading blanks read as nothing typed
      {keys({"F1", "Enter"}), 4, 42.0f},
      {keys({"Esc"}), 1, 42.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    TestScreen s;
    typeFrom(s, 1, c.keys);
    float value = 42.0f;
    int status = 0;
    EnterValue(s.p, value, 100, 200, status);
    EXPECT_EQ(status, c.status);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_EQ(s.p.scan.foregroundBusy, 0);
    expectNormalStyle(s);
  }
}

TEST(EnterValue, TextThatIsNoNumberShowsInvalidForASecondAndAsksAgain) {
  TestScreen s, invalid, blank;
  DrawText(invalid.p, 100, 200, 15, "Invalid        ");
  // Enter falls on tick 4, and a second is about 18 ticks. The look at tick 12 is therefore inside
  // the notice, and the new answer at tick 40 comes well after it.
  typeFrom(s, 1, keys({"abc", "Enter"}));
  bool shown = false;
  s.when(12, [&] { shown = sameRegion(s, invalid, s.device(90, 180, 300, 210)); });
  typeFrom(s, 40, keys({"7", "Enter"}));
  float value = 42.0f;
  int status = 0;
  EnterValue(s.p, value, 100, 200, status);
  EXPECT_TRUE(shown);
  EXPECT_EQ(status, 2);
  EXPECT_FLOAT_EQ(value, 7.0f);
  EXPECT_EQ(s.p.scan.foregroundBusy, 0);
  // The final picture holds the 7 by itself: the notice must be wiped before the second entry, or
  // its letters would remain beside the digit.
  DrawText(blank.p, 100, 200, 1, "7");
  EXPECT_TRUE(sameRegion(s, blank, s.device(90, 180, 300, 210)));
}

}  // namespace
}  // namespace px
