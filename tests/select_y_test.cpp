// Select Y on a headless screen against a fake lock-in: the binding of quantities to traces
// (a freed trace reused, a re-selected quantity back in its old trace with its samples, no
// fourth quantity), <Esc> against <CR>, the empty selection, the panel's look, the default
// scales with the readings they take, and the start-up selection.
#include "acquisition/select_y.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/transport.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::TestScreen;

// Answers "g" with the sensitivity code and "f" with the frequency, "0" to anything else;
// remembers every command and whether the foreground held the link while it went out.
struct SelectScreen : TestScreen {
  SelectScreen() {
    line.answer = [this](const std::string& command) {
      const char c = command.empty() ? ' ' : command[0];
      return c == 'g' ? sensitivity : c == 'f' ? frequency : std::string("0");
    };
  }
  std::string sensitivity = "9";  // 5 uV
  std::string frequency = "1.25E3";
  testing::FakeTransport line{p};
  testing::FakeTransport* lockin = &line;
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) press(n);
  }
  // Trace k holds 50 samples of the value v.
  void fill(int k, float v) {
    TraceStore& t = p.store;
    for (int i = 1; i <= 50; ++i) {
      t.sampleTicks[i] = 2 * i;
      t.trace[static_cast<size_t>(k)][i] = v;
    }
    t.nextIndex = 51;
    t.lastShown = 50;
    t.freshClock = 0;
  }
  bool holds(int k, float v) const {
    for (int i = 1; i <= 50; ++i)
      if (p.store.trace[static_cast<size_t>(k)][i] != v) return false;
    return true;
  }
};

TEST(SelectY, AFreedTraceIsReused) {
  SelectScreen s;
  s.fill(1, 3.0f);
  s.p.store.freshClock = 1;
  // Off with the output (item 3), on with X1 (item 5).
  s.keys({"Right", "Right", "Up", "Right", "Right", "Down", "Enter"});
  selectY(s.p);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.quantity[1], kPortX1);
  EXPECT_EQ(t.quantityTrace[kPortX1], 1);
  EXPECT_EQ(t.quantityTrace[kOutput], 0);
  EXPECT_EQ(t.recordedCount, 1);
  EXPECT_TRUE(s.holds(1, 0.0f));  // a trace whose quantity changes starts empty
  EXPECT_FLOAT_EQ(t.yOrigin[1], -10.4f);
  EXPECT_FLOAT_EQ(t.ySpan[1], 20.8f);
  EXPECT_EQ(t.shown[1], 0);
  EXPECT_EQ(t.slotTrace[1], 4);
  EXPECT_EQ(t.shownCount, 0);
  EXPECT_EQ(s.p.scan.quadratureScan, 0);
}

TEST(SelectY, AReselectedQuantityGetsItsTraceAndSamplesBack) {
  SelectScreen s;
  s.fill(1, 0.01f);
  s.p.store.yOrigin[1] = -1;
  s.p.store.ySpan[1] = 2;
  // Output off, X1 on (it takes trace 1), output on again: it gets trace 1 back and X1 moves.
  s.keys({"Right", "Right", "Up", "Right", "Right", "Down", "Left", "Left", "Down", "Enter"});
  selectY(s.p);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.quantity[1], kOutput);
  EXPECT_EQ(t.quantity[2], kPortX1);
  EXPECT_EQ(t.quantityTrace[kOutput], 1);
  EXPECT_EQ(t.quantityTrace[kPortX1], 2);
  EXPECT_EQ(t.recordedCount, 2);
  // Trace 1 kept its samples, its scale and its slot.
  EXPECT_TRUE(s.holds(1, 0.01f));
  EXPECT_FLOAT_EQ(t.yOrigin[1], -1);
  EXPECT_FLOAT_EQ(t.ySpan[1], 2);
  EXPECT_EQ(t.shown[1], 1);
  EXPECT_EQ(t.slotTrace[1], 1);
  EXPECT_FLOAT_EQ(t.yOrigin[2], -10.4f);
  // Samples have been taken, so the plot was drawn again with trace 1's dots.
  EXPECT_GT(s.count(s.device(48, 46, 671, 214), s.p.screen.traceColor(1)), 0);
}

TEST(SelectY, AFourthQuantityBeepsAndOnlyNewTracesAreScaled) {
  SelectScreen s;
  // Magnitude and phase on (traces 2 and 3), then the frequency: no trace is left.
  s.keys({"Down", "Right", "Down", "Right", "Right", "Down", "Enter"});
  selectY(s.p);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(t.quantity[1], kOutput);
  EXPECT_EQ(t.quantity[2], kMagnitude);
  EXPECT_EQ(t.quantity[3], kPhase);
  EXPECT_EQ(t.quantityTrace[kFrequency], 0);
  EXPECT_EQ(t.recordedCount, 3);
  EXPECT_EQ(s.p.scan.quadratureScan, 1);
  // The sensitivity was read for the magnitude only; the output's trace kept its scale.
  EXPECT_EQ(s.lockin->commands(), std::vector<std::string>{"g"});
  EXPECT_FLOAT_EQ(t.yOrigin[1], -0.02f);
  EXPECT_FLOAT_EQ(t.ySpan[2], 1e-5f);
}

TEST(SelectY, EscapeChangesNothingWhileReturnClearsDerivedTraces) {
  struct Case {
    const char* leave;
    bool changed;
  } cases[] = {{"Esc", false}, {"Enter", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leave);
    SelectScreen s;
    TraceStore& t = s.p.store;
    s.fill(2, 7.0f);
    t.quantity[2] = kTemp1;
    t.shown[2] = 1;
    t.slotTrace[2] = 2;
    t.shownCount = 2;
    if (c.changed) {
      s.keys({c.leave});
    } else {
      s.keys({"Down", "Right", "Right", "Up", c.leave});  // touched, then left
    }
    selectY(s.p);
    EXPECT_EQ(t.quantity[2], c.changed ? kEmpty : kTemp1);
    EXPECT_EQ(s.holds(2, 7.0f), !c.changed);
    EXPECT_EQ(t.shown[2], c.changed ? 0 : 1);
    EXPECT_EQ(t.slotTrace[2], c.changed ? 4 : 2);
    EXPECT_EQ(t.shownCount, c.changed ? 1 : 2);
    // Trace 1 is as it was either way.
    EXPECT_EQ(t.quantity[1], kOutput);
    EXPECT_EQ(t.quantityTrace[kOutput], 1);
    EXPECT_EQ(t.quantityTrace[kMagnitude], 0);
    EXPECT_EQ(t.recordedCount, 1);
    EXPECT_EQ(s.p.scan.quadratureScan, 0);
    EXPECT_TRUE(s.lockin->commands().empty());
  }
}

// Leaving, the lock-in panel is drawn again; while Rel is on, the offset it subtracts is read
// with it, "s1", "q", "s0" in the busy bracket.
TEST(SelectY, LeavingRedrawsThePanelAndReadsTheOffsetWhileRelIsOn) {
  for (const int rel : {1, 2}) {
    SCOPED_TRACE(rel);
    SelectScreen s;
    s.p.lockin.rel = static_cast<int16_t>(rel);
    s.p.lockin.offset = 9.0f;
    s.line.answer = nullptr;
    s.line.answers["q"] = "2.5E-4";
    s.keys({"Esc"});
    selectY(s.p);
    if (rel == 2) {
      EXPECT_EQ(s.lockin->commands(), (std::vector<std::string>{"s1", "q", "s0"}));
      EXPECT_EQ(s.lockin->sent[0].busy, 1);
      EXPECT_FLOAT_EQ(s.p.lockin.offset, 2.5e-4f);
    } else {
      EXPECT_TRUE(s.lockin->commands().empty());
      EXPECT_FLOAT_EQ(s.p.lockin.offset, 9.0f);
    }
    EXPECT_EQ(s.p.scan.foregroundBusy, 0);
  }
}

TEST(SelectY, AnEmptySelectionShowsMessage13AndKeepsThePanelOpen) {
  // The message box as the widget draws it, for comparison.
  TestScreen reference;
  std::vector<uint8_t> expected;
  reference.when(3, [&] { expected = reference.pixels(); });
  reference.pressAt(4, "Enter");
  ShowMessage(reference.p, 13);

  SelectScreen s;
  std::vector<uint8_t> shown;
  s.keys({"Right", "Right", "Up", "Enter"});
  s.when(5, [&] { shown = s.pixels(); });
  s.pressAt(6, "Enter");  // dismisses the message
  s.pressAt(7, "Esc");    // leaves the panel
  selectY(s.p);
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(s.p.store.quantity[1], kOutput);
  EXPECT_EQ(s.p.store.recordedCount, 1);
  ASSERT_FALSE(shown.empty());
  ASSERT_FALSE(expected.empty());
  const TestScreen::Span box = s.device(200, 100, 519, 200);
  int differing = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      const size_t i = static_cast<size_t>(y) * s.fb().width + x;
      differing += shown[i] != expected[i];
    }
  EXPECT_EQ(differing, 0);
}

TEST(SelectY, PanelShowsSelectedItemsInverseAndMovesTheMarker) {
  SelectScreen s;
  TraceStore& t = s.p.store;
  t.quantity[2] = kPortX1;
  t.quantityTrace[kPortX1] = 2;
  t.recordedCount = 2;
  const int fg = s.p.screen.colorTable[2];
  auto markerAt = [&](int x, int y = 270) { return s.count(s.textRow(x, x + 8, y), fg); };
  bool looked = false;
  s.when(3, [&] {
    EXPECT_EQ(s.cellBackground(532, 285), fg);  // the output, selected
    EXPECT_EQ(s.cellBackground(397, 315), fg);  // X1, selected
    EXPECT_EQ(s.cellBackground(397, 285), 0);   // the magnitude, not selected
    EXPECT_EQ(s.cellBackground(442, 315), 0);   // X2
    EXPECT_GT(markerAt(406), 0);
    EXPECT_EQ(markerAt(469), 0);
    // The instruction lines.
    EXPECT_GT(s.count(s.textRow(27, 27 + 9 * 34, 285), fg), 0);
    EXPECT_GT(s.count(s.textRow(90, 90 + 9 * 20, 305), fg), 0);
    s.press("Left");  // wraps to item 10
  });
  s.when(5, [&] {
    EXPECT_EQ(markerAt(406), 0);
    EXPECT_GT(markerAt(631, 300), 0);
    looked = true;
    s.press("Esc");
  });
  selectY(s.p);
  EXPECT_TRUE(looked);
}

TEST(DefaultScale, EachQuantityGetsItsRange) {
  struct Case {
    int code;
    const char* sensitivity;
    const char* frequency;
    float origin, span;
    const char* command;  // the reading taken, or none
  } cases[] = {
      {kMagnitude, "9", "", 0, 1e-5f, "g"},
      {kPhase, "9", "", -90, 180, nullptr},
      {kOutput, "9", "", -5e-6f, 1e-5f, "g"},
      {kOutput, "24", "", -0.5f, 1.0f, "g"},
      {kOutput, "0", "", -10e-9f, 20e-9f, "g"},  // out of the table: the nearest entry
      {kOutput, "99", "", -0.5f, 1.0f, "g"},
      {kFrequency, "", "1.25E3", 0, 1e4f, "f"},
      {kFrequency, "", "999.9", 0, 1e4f, "f"},  // the decade rounds up
      {kFrequency, "", "100", 0, 1000, "f"},
      {kFrequency, "", "50", 0, 1000, "f"},  // below 100 Hz
      {kFrequency, "", "", 0, 1000, "f"},    // no number
      {kFrequency, "", "-3E5", 0, 1000, "f"},
      {kFrequency, "", "1E38", 0, 1e31f, "f"},  // no overflow
      {kPortX1, "", "", -10.4f, 20.8f, nullptr},
      {kPortX6, "", "", -10.4f, 20.8f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.sensitivity + " " + c.frequency);
    SelectScreen s;
    s.sensitivity = c.sensitivity;
    s.frequency = c.frequency;
    s.p.store.quantity[2] = static_cast<int16_t>(c.code);
    defaultScale(s.p.store, 2, QueryScaleReading(s.p, c.code));
    EXPECT_FLOAT_EQ(s.p.store.yOrigin[2], c.origin);
    EXPECT_FLOAT_EQ(s.p.store.ySpan[2], c.span);
    if (c.command) {
      EXPECT_EQ(s.lockin->commands(), std::vector<std::string>{c.command});
      EXPECT_EQ(s.lockin->sent[0].busy, 1);
    } else {
      EXPECT_TRUE(s.lockin->commands().empty());
    }
    EXPECT_EQ(s.p.scan.foregroundBusy, 0);
  }
}

TEST(DefaultScale, TracesWithoutAMeasuredQuantityKeepTheirRange) {
  for (int code : {kEmpty, kTemp1, kTemp2}) {
    SelectScreen s;
    s.p.store.quantity[3] = static_cast<int16_t>(code);
    s.p.store.yOrigin[3] = 4;
    s.p.store.ySpan[3] = 8;
    defaultScale(s.p.store, 3, QueryScaleReading(s.p, code));
    EXPECT_EQ(s.p.store.yOrigin[3], 4);
    EXPECT_EQ(s.p.store.ySpan[3], 8);
    EXPECT_TRUE(s.lockin->commands().empty());
  }
}

TEST(SelectY, StartUpEntryRecordsTheOutputScaledForTheSensitivity) {
  SelectScreen s;
  s.sensitivity = "11";  // 20 uV
  const std::vector<uint8_t> before = s.pixels();
  s.press("Esc");  // would end a dialogue; the start-up entry reads no key
  selectY(s.p, true);
  const TraceStore& t = s.p.store;
  EXPECT_EQ(t.quantity[1], kOutput);
  EXPECT_EQ(t.quantity[2], kEmpty);
  EXPECT_EQ(t.quantity[3], kEmpty);
  EXPECT_EQ(t.quantityTrace[kOutput], 1);
  EXPECT_EQ(t.recordedCount, 1);
  EXPECT_EQ(s.p.scan.quadratureScan, 0);
  EXPECT_FLOAT_EQ(t.yOrigin[1], -20e-6f);
  EXPECT_FLOAT_EQ(t.ySpan[1], 40e-6f);
  EXPECT_EQ(s.pixels(), before);
  EXPECT_FALSE(s.platform.keyBuffer().empty());
}

}  // namespace
}  // namespace px
