// The Other menu: drawn as its layout says (checked against a reference screen drawn here from
// that layout), drawn again after every item, the plot keys passed on only while the scan is
// stopped, Printer over every stored point, and Exit to DOS offering "No" first, which goes
// back to the menu. ("Yes" ends the program: the scripted run of px730_other_test.)
#include "app/other_menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "support/key_schedule.h"
#include "support/screen_fixture.h"
#include "ui/screen_helpers.h"

namespace px {
namespace {

using testing::TestScreen;

// The menu box, where the menu draws.
TestScreen::Span menuBox(const TestScreen& s) {
  return s.device(360, 250, 719, 347);
}

// The menu as its layout table gives it, drawn with the screen helpers.
void drawReferenceMenu(Program& r) {
  ClearMenuBox(r);
  const char* keys[] = {"F1  F2", "F3  F4", "F5  F6", "F7  F8"};
  for (int k = 0; k < 4; ++k) DrawText(r, 501, 270 + 15 * k, 6, keys[k]);
  struct Name {
    int x, y;
    std::string text;
  };
  for (const Name& n :
       {Name{411, 270, "Smooth"}, Name{590, 270, "Printer"}, Name{375, 285, "Calculator"},
        Name{590, 285, "Copy"}, Name{384, 300, "Autophase"}, Name{590, 300, "Cursor"},
        Name{393, 315, "Autogain"}, Name{590, 315, "Exit to DOS"},
        Name{414, 343, "<Esc> to Return to Main Menu"}}) {
    DrawText(r, n.x, n.y, static_cast<int>(n.text.size()), n.text);
  }
  for (int y : {273, 288, 303, 318}) {
    for (int x = 360; x <= 719; x += 5) r.platform.kit().DrawDot(x, y);
  }
}

// A main screen with its menu, the Other menu opened on it.
struct Menu {
  Menu() {
    DrawMainScreen(s.p);
    DrawMenu(s.p);
  }
  std::vector<uint8_t> box() const { return testing::region(s, menuBox(s)); }
  TestScreen s;
};

TEST(OtherMenu, IsDrawnAsItsLayoutAndDrawnAgainAfterEveryItem) {
  Menu m;
  std::vector<uint8_t> first, again;
  m.s.when(2, [&] {
    first = m.box();
    EraseBox(m.s.p, 361, 251, 718, 346);
  });
  m.s.pressAt(3, "F1");  // Smooth, left with <Esc>
  m.s.pressAt(12, "Esc");
  m.s.when(20, [&] { again = m.box(); });
  m.s.pressAt(21, "Esc");
  otherMenu(m.s.p);

  TestScreen reference;
  drawReferenceMenu(reference.p);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, testing::region(reference, menuBox(reference)));
  EXPECT_EQ(again, first);
  testing::expectNormalStyle(m.s);
}

TEST(OtherMenu, PlotKeysAndTraceTogglesWorkOnlyWhileTheScanIsStopped) {
  struct Case {
    bool stopped;
    const char* key;
    bool toggles;
  };
  for (const Case& c : {Case{true, "End", true}, Case{false, "End", false}, Case{true, "Up", false},
                        Case{true, "x", false}}) {
    SCOPED_TRACE(::testing::Message() << c.key << (c.stopped ? " stopped" : " running"));
    Menu m;
    m.s.p.store.scanStopped = c.stopped ? 1 : 0;
    m.s.pressAt(2, c.key);
    m.s.pressAt(4, "Esc");
    otherMenu(m.s.p);
    EXPECT_EQ(m.s.p.store.shown[1] == 0, c.toggles);
  }
}

TEST(OtherMenu, ExitToDosOffersNoFirstAndNoOrEscapeGoesBackToTheMenu) {
  for (const char* answer : {"Enter", "Esc"}) {
    SCOPED_TRACE(answer);
    Menu m;
    m.s.p.memory.unsaved = true;
    m.s.p.store.nextIndex = 3;
    std::vector<uint8_t> menu, confirm, after;
    m.s.when(2, [&] { menu = m.box(); });
    m.s.pressAt(3, "F8");
    m.s.when(5, [&] { confirm = m.box(); });
    m.s.pressAt(6, answer);
    m.s.when(8, [&] { after = m.box(); });
    m.s.pressAt(9, "Esc");
    otherMenu(m.s.p);

    // "Confirm:" with "Yes" normal and "No" highlighted, 70 pixels on.
    TestScreen reference;
    Program& r = reference.p;
    drawReferenceMenu(r);
    ClearMenuBox(r);
    DrawText(r, 370, 300, 8, "Confirm:");
    DrawText(r, 450, 300, 3, "Yes");
    SetTextStyle(r, kStyleHighlight);
    DrawText(r, 520, 300, 2, "No");
    SetTextStyle(r, kStyleNormal);
    ASSERT_FALSE(confirm.empty());
    EXPECT_EQ(confirm, testing::region(reference, menuBox(reference)));
    EXPECT_EQ(after, menu) << "back in the menu";
    EXPECT_TRUE(m.s.p.memory.unsaved) << "nothing given up";
  }
}

TEST(OtherMenu, SmoothAsksAgainAfterEachTraceUntilEscape) {
  Menu m;
  TraceStore& t = m.s.p.store;
  t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
  t.nextIndex = 21;
  for (int i = 1; i <= 20; ++i) t.sampleTicks[i] = 2 * i;
  t.trace[2][10] = 16;  // a spike in trace 2, nothing elsewhere
  m.s.p.analysis.first = 1;
  m.s.p.analysis.last = 20;
  // Trace 2 with three points, twice over, then <Esc> when a trace is asked for the third time.
  testing::KeySchedule(m.s)
      .key("F1")
      .keys({"Right", "Enter", "Enter"})
      .keys({"Right", "Enter", "Enter"})
      .keys({"Esc", "Esc"});
  otherMenu(m.s.p);
  // Weights 1, 2, 1 over 4: one pass spreads 16 as 4 8 4, a second as 1 4 6 4 1.
  const float expected[] = {0, 1, 4, 6, 4, 1, 0};
  for (int i = 7; i <= 13; ++i) EXPECT_EQ(t.trace[2][i], expected[i - 7]) << "point " << i;
}

TEST(OtherMenu, PrinterPrintsEveryStoredPoint) {
  testing::TempFolder folder("other_menu");
  ::setenv("PX730_PRN", (folder / "out.prn").string().c_str(), 1);
  Menu m;
  TraceStore& t = m.s.p.store;
  // Two ticks a line: the last of 30 samples (tick 60) lies on line 30.
  t.windowLength = 126;
  t.nextIndex = 31;
  t.freshClock = 0;
  for (int i = 1; i <= 30; ++i) t.sampleTicks[i] = 2 * i;
  m.s.pressAt(2, "F2");
  // The printer takes the timer hooks out and puts the program's back: its tick gives the
  // <Esc> that leaves the menu.
  m.s.p.hooks.tickHandler = [](Program& p) {
    if (p.platform.keyBuffer().empty()) p.platform.keyBuffer().push(testing::key("Esc"));
  };
  otherMenu(m.s.p);
  ::unsetenv("PX730_PRN");

  const std::string page = folder.read("out.prn");
  size_t lines = 0;
  for (size_t at = page.find("\x1bK"); at != std::string::npos; at = page.find("\x1bK", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u + 31u) << "the borders and data lines 0..30";
}

}  // namespace
}  // namespace px
