// Copy: the first empty trace receives the chosen trace's points and scaling as Temp1 (or
// Temp2 while a Temp1 exists), hidden, with its label in the header and the memory marked
// changed; without an empty trace message 14 comes and nothing changes; after a reset, or
// with <Esc> at the prompt, nothing happens.
#include "analysis/copy_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_state.h"
#include "core/message_table.h"
#include "support/screen_fixture.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kPoints = 25;

// Traces of the given codes; each one that holds data has points k * 100 + i (and a value
// past the stored points that must not travel), its own scaling.
void memoryOf(Program& p, int q1, int q2, int q3) {
  TraceStore& t = p.store;
  t.quantity = {0, static_cast<int16_t>(q1), static_cast<int16_t>(q2), static_cast<int16_t>(q3),
                kEmpty};
  t.nextIndex = kPoints + 1;
  t.freshClock = 0;
  for (size_t k = 1; k <= 3; ++k) {
    if (t.quantity[k] == kEmpty) continue;
    for (int i = 1; i <= kPoints + 1; ++i) {
      t.trace[k][i] = static_cast<float>(100 * k + static_cast<size_t>(i));
    }
    t.yOrigin[k] = -static_cast<float>(k);
    t.ySpan[k] = 10.0f * static_cast<float>(k);
  }
}

// The screen shows text at (x, y) as DrawText draws it in the trace's colour.
::testing::AssertionResult labelShown(TestScreen& s, int k, const std::string& text) {
  TestScreen reference;
  reference.p.platform.kit().SetPenColor(s.p.screen.traceColor(k));
  const int x = 140 + 100 * k;
  DrawText(reference.p, x, 30, static_cast<int>(text.size()), text);
  const TestScreen::Span row = s.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, 30);
  for (int y = row.top; y <= row.bottom; ++y)
    for (int px = row.left; px <= row.right; ++px)
      if (s.fb().at(px, y) != reference.fb().at(px, y))
        return ::testing::AssertionFailure() << "\"" << text << "\" not shown for trace " << k;
  return ::testing::AssertionSuccess();
}

TEST(CopyTrace, TheChosenTraceGoesIntoTheFirstEmptyOneAsTemp1) {
  // Given arrays 1 and 2 holding data and 3 empty.
  TestScreen s;
  Program& p = s.p;
  memoryOf(p, kOutput, kPortX1, kEmpty);
  // When array 2 is chosen (Right from array 1, then <CR>).
  s.pressAt(3, "Right");
  s.pressAt(5, "Enter");
  copyTrace(p);

  // Then array 3 is Temp1 with array 2's points 1..N and scaling, not shown.
  const TraceStore& t = p.store;
  EXPECT_EQ(t.quantity[3], kTemp1);
  EXPECT_EQ(t.yOrigin[3], -2.0f);
  EXPECT_EQ(t.ySpan[3], 20.0f);
  EXPECT_EQ(t.shown[3], 0);
  for (int i = 1; i <= kPoints; ++i) ASSERT_EQ(t.trace[3][i], 200.0f + i) << "point " << i;
  EXPECT_EQ(t.trace[3][kPoints + 1], 0.0f) << "only the stored points";
  EXPECT_TRUE(p.memory.unsaved);
  EXPECT_TRUE(labelShown(s, 3, "Temp1"));
  EXPECT_EQ(s.beeps(), 1) << "the chooser's beep";

  // And a second copy finds no empty array: message 14, nothing changes.
  p.memory.unsaved = false;
  const TraceStore before = t;
  const TestScreen::Span panel = s.device(200, 100, 519, 200);
  std::vector<uint8_t> shown, expected;
  s.when(s.ticks() + 2, [&] { shown = testing::region(s, panel); });
  s.pressAt(s.ticks() + 3, "Enter");
  copyTrace(p);
  EXPECT_EQ(s.beeps(), 2) << "the message's beep";
  TestScreen reference;
  reference.when(2, [&] { expected = testing::region(reference, panel); });
  reference.pressAt(3, "Enter");
  ShowMessage(reference.p, msg::kNoEmptyArrays);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown, expected) << "message 14";
  EXPECT_EQ(t.quantity, before.quantity);
  for (int i = 1; i <= kPoints; ++i) ASSERT_EQ(t.trace[3][i], before.trace[3][i]);
  EXPECT_FALSE(p.memory.unsaved);
}

TEST(CopyTrace, TheNewTraceIsTemp2WhileATemp1ExistsAndOnlyThen) {
  struct Case {
    int q1, q2, q3;
    int destination;
    int code;
  };
  for (const Case& c :
       {Case{kOutput, kTemp1, kEmpty, 3, kTemp2},
        Case{kTemp1, kTemp2, kEmpty, 3, kTemp2},  // a Temp2 already there
        Case{kOutput, kTemp2, kEmpty, 3, kTemp1}, Case{kEmpty, kPortX1, kEmpty, 1, kTemp1}}) {
    SCOPED_TRACE(::testing::Message() << c.q1 << " " << c.q2 << " " << c.q3);
    TestScreen s;
    memoryOf(s.p, c.q1, c.q2, c.q3);
    s.pressAt(3, "Enter");
    copyTrace(s.p);
    EXPECT_EQ(s.p.store.quantity[static_cast<size_t>(c.destination)], c.code);
    s.p.platform.keyBuffer().clear();
  }
}

TEST(CopyTrace, AfterAResetOrWithEscapeNothingChanges) {
  for (bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "reset" : "escape");
    TestScreen s;
    Program& p = s.p;
    memoryOf(p, kOutput, kPortX1, kEmpty);
    p.store.freshClock = fresh ? 1 : 0;
    const auto screen = s.pixels();
    s.pressAt(3, "Esc");
    copyTrace(p);
    EXPECT_EQ(p.store.quantity[3], kEmpty);
    EXPECT_FALSE(p.memory.unsaved);
    // After a reset not even the prompt appears.
    EXPECT_EQ(s.pixels() == screen, fresh);
    p.platform.keyBuffer().clear();
  }
}

}  // namespace
}  // namespace px
