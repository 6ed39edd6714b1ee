// The lock-in panel of the main screen and LockinState's tables: the panel drawn from the
// texts and digits the status poll stores, the refresh that draws only flagged fields and
// hands the kit back as it found it, the offset line, and the display and seconds tables.
// The panel never talks to the instrument: this test links no line to it.
// Texts on the screen are checked against the same text drawn on a second screen.
#include "display/lockin_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/lockin_state.h"
#include "core/scan_flags.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kWhite = 15, kBlack = 0;

template <size_t N>
void setText(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// How a text is expected to look.
enum class Look { kNormal, kHighlighted, kOnColour13 };

struct Panel {
  TestScreen s;
  TestScreen reference;

  Panel() { s.p.link.transportSelector = selector::kCom1; }

  // The state as the poll leaves it for a lock-in at 1.25 kHz, 5 uV, 45 degrees, TC1 1 ms,
  // TC2 0.1 s, band-pass and twice-line filters in, reference unlocked.
  void polled() {
    LockinState& l = s.p.lockin;
    setText(l.frequencyText, "1.25E3");
    setText(l.phaseText, "45.0");
    setText(l.tc1Text, "1");
    setText(l.sensitivityText, "9");
    l.tc2 = 2;
    l.bandpass = 1;
    l.lineFilter = 0;
    l.lineFilter2 = 1;
    l.unlocked = 1;
    l.overload = 0;
  }

  // The screen shows text at (x, y) exactly as DrawText draws it in that look.
  ::testing::AssertionResult shows(int x, int y, std::string_view text, Look look = Look::kNormal) {
    Program& r = reference.p;
    GraphicsKit& kit = reference.platform.kit();
    const int count = static_cast<int>(text.size());
    EraseBox(r, x, y - 16, x + 9 * count - 1, y + 4);
    SetTextStyle(r, look == Look::kHighlighted ? kStyleHighlight : kStyleNormal);
    if (look == Look::kOnColour13) kit.SetBackColor(kHighlightColor);
    DrawText(r, x, y, count, text);
    kit.SetBackColor(r.screen.colorTable[1]);
    SetTextStyle(r, kStyleNormal);
    TestScreen::Span row = s.textRow(x, x + 9 * count - 1, y);
    for (int py = row.top; py <= row.bottom; ++py)
      for (int px = row.left; px <= row.right; ++px)
        if (s.fb().at(px, py) != reference.fb().at(px, py))
          return ::testing::AssertionFailure() << "\"" << text << "\" not shown at " << x << ","
                                               << y << " (device pixel " << px << "," << py << ")";
    return ::testing::AssertionSuccess();
  }
};

// --- the tables --------------------------------------------------------------------------

TEST(LockinTables, EntriesHaveTheirWidthAndCodesOutsideATableShowItsEnds) {
  struct Case {
    std::string_view (*table)(int);
    int code;
    std::string_view text;
  } cases[] = {
      {sensitivityText, 1, "10 nV "},
      {sensitivityText, 9, "5 \xE6V  "},
      {sensitivityText, 14, "200 \xE6V"},
      {sensitivityText, 24, "500 mV"},
      {sensitivityText, 0, "10 nV "},
      {sensitivityText, 25, "500 mV"},
      {tc1Text, 1, "1 ms "},
      {tc1Text, 5, ".1 s "},
      {tc1Text, 11, "100 s"},
      {tc1Text, -3, "1 ms "},
      {tc2Text, 1, "none "},
      {tc2Text, 3, "1 s  "},
      {tc2Text, 4, "1 s  "},
      {reserveText, 1, "Low "},
      {reserveText, 3, "High"},
      {offOnText, 1, "Off"},
      {offOnText, 2, "On "},
      {referenceStatusText, 0, " Locked "},
      {referenceStatusText, 1, "UNLOCKED"},
      {overloadStatusText, 0, "No Ovld "},
      {overloadStatusText, 1, "OVERLOAD"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table(c.code), c.text) << "code " << c.code;
}

// A text such as "5 \xE6V  " or ".3 s " read back as a value in volts or seconds.
double valueOf(std::string_view text) {
  std::string t(text);
  double v = std::stod(t);
  if (t.find("nV") != std::string::npos) v *= 1e-9;
  if (t.find("\xE6V") != std::string::npos) v *= 1e-6;
  if (t.find("mV") != std::string::npos || t.find("ms") != std::string::npos) v *= 1e-3;
  return v;
}

TEST(LockinTables, SecondsAndVoltsAgreeWithTheTextsShown) {
  for (int code = 1; code <= 24; ++code) {
    EXPECT_NEAR(sensitivityVolts[static_cast<size_t>(code)], valueOf(sensitivityText(code)),
                1e-6 * valueOf(sensitivityText(code)))
        << "sensitivity " << code;
  }
  for (int code = 1; code <= 11; ++code) {
    EXPECT_NEAR(tc1Seconds[static_cast<size_t>(code)], valueOf(tc1Text(code)),
                1e-6 * valueOf(tc1Text(code)))
        << "TC1 " << code;
  }
  EXPECT_EQ(tc2Seconds[1], 0.0f);  // "none "
  EXPECT_FLOAT_EQ(tc2Seconds[2], 0.1f);
  EXPECT_FLOAT_EQ(tc2Seconds[3], 1.0f);
}

// --- the whole panel ---------------------------------------------------------------------

TEST(DrawLockinPanel, GivenPolledSettingsThenEachValueIsShownAtItsPlace) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);

  struct Item {
    int x, y;
    std::string_view text;
    Look look;
  } items[] = {
      {150, 272, "Frequency =  1.250 kHz", Look::kNormal},
      {10, 294, "Sens.=", Look::kNormal},
      {72, 294, "5 \xE6V  ", Look::kNormal},
      {150, 294, "Phase =   45.0 ", Look::kNormal},
      {10, 316, "TC1 = ", Look::kNormal},
      {73, 316, "1 ms ", Look::kNormal},
      {150, 316, "TC2 = ", Look::kNormal},
      {203, 316, ".1 s ", Look::kNormal},
      {10, 338, "Bandpass", Look::kHighlighted},
      {150, 338, "Line", Look::kNormal},
      {280, 338, "Line x2", Look::kHighlighted},
      {320, 13, "UNLOCKED", Look::kOnColour13},
      {440, 13, "No Ovld ", Look::kNormal},
  };
  for (const Item& i : items) EXPECT_TRUE(t.shows(i.x, i.y, i.text, i.look));

  const LockinState& l = t.s.p.lockin;
  EXPECT_FLOAT_EQ(l.frequency, 1250.0f);
  EXPECT_FLOAT_EQ(l.phase, 45.0f);
  EXPECT_EQ(l.sensitivity, 9);
  EXPECT_EQ(l.tc1, 1);
  EXPECT_EQ(l.shownUnlocked, 1);
  EXPECT_EQ(t.s.p.scan.foregroundBusy, 0);
  // The frame: x = 132 from y 250 to 320, rules at y 276, 298 and 320 across to x 360.
  for (auto [x, y] : {std::pair{132, 262}, {132, 310}, {60, 276}, {300, 298}, {359, 320}})
    EXPECT_EQ(t.s.pixel(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(t.s.pixel(132, 330), kBlack);
  // The kit is left in the normal style with the normal background.
  GraphicsKit::State st = t.s.platform.kit().saveState();
  EXPECT_EQ(st.textMode, kTextNormal);
  EXPECT_EQ(st.back, t.s.p.screen.colorTable[1]);
}

TEST(DrawLockinPanel, OverloadAndAbnormalStatesInBothOrders) {
  struct Case {
    int unlocked, overload;
    std::string_view reference, overloadWord;
    Look referenceLook, overloadLook;
  } cases[] = {
      {0, 1, " Locked ", "OVERLOAD", Look::kNormal, Look::kOnColour13},
      {1, 1, "UNLOCKED", "OVERLOAD", Look::kOnColour13, Look::kOnColour13},
      {0, 0, " Locked ", "No Ovld ", Look::kNormal, Look::kNormal},
  };
  for (const Case& c : cases) {
    Panel t;
    t.polled();
    t.s.p.lockin.unlocked = static_cast<int16_t>(c.unlocked);
    t.s.p.lockin.overload = static_cast<int16_t>(c.overload);
    DrawLockinPanel(t.s.p);
    EXPECT_TRUE(t.shows(320, 13, c.reference, c.referenceLook));
    EXPECT_TRUE(t.shows(440, 13, c.overloadWord, c.overloadLook));
  }
}

TEST(DrawLockinPanel, BeforeTheFirstPollBlankTextsShowZeroAndTheFirstTableEntries) {
  Panel t;
  DrawLockinPanel(t.s.p);
  EXPECT_TRUE(t.shows(150, 272, "Frequency =  0.000 kHz"));
  EXPECT_TRUE(t.shows(72, 294, "10 nV "));
  EXPECT_TRUE(t.shows(150, 294, "Phase =    0.0 "));
  EXPECT_TRUE(t.shows(73, 316, "1 ms "));
  // The codes stay inside their tables for everything else that indexes by them.
  EXPECT_EQ(t.s.p.lockin.sensitivity, 1);
  EXPECT_EQ(t.s.p.lockin.tc1, 1);
}

TEST(DrawLockinPanel, ACallerHoldingTheBusyBracketKeepsIt) {
  Panel t;
  t.polled();
  t.s.p.lockin.rel = 2;
  ForegroundWork holding(t.s.p);
  DrawLockinPanel(t.s.p);
  EXPECT_EQ(t.s.p.scan.foregroundBusy, 1);
}

TEST(DrawLockinPanel, TheMainScreenFollowsTheInstrumentExceptInDemonstrationMode) {
  struct Case {
    int selector, panelMode;
  } cases[] = {{selector::kCom1, 1}, {selector::kNationalGpib, 1}, {selector::kDemonstration, 0}};
  for (const Case& c : cases) {
    Panel t;
    t.s.p.link.transportSelector = static_cast<int16_t>(c.selector);
    DrawLockinPanel(t.s.p);
    EXPECT_TRUE(t.shows(10, 294, "Sens.=")) << "selector " << c.selector;
    EXPECT_EQ(t.s.p.lockin.panelMode, c.panelMode) << "selector " << c.selector;
  }
  // The setup screen's mode is left alone.
  Panel setup;
  setup.s.p.lockin.panelMode = 2;
  DrawLockinPanel(setup.s.p);
  EXPECT_EQ(setup.s.p.lockin.panelMode, 2);
}

// --- the refresh -------------------------------------------------------------------------

// The changes the steps reported that ask the caller for more, in order.
std::vector<PanelChange> refreshSteps(Program& p, int n) {
  std::vector<PanelChange> asked;
  for (int i = 0; i < n; ++i) {
    const PanelChange c = RefreshLockinPanel(p);
    if (c != PanelChange::kNone) asked.push_back(c);
  }
  return asked;
}

TEST(RefreshLockinPanel, WithPanelModeZeroNothingIsDrawnAndTheFlagsStay) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);
  t.s.p.lockin.panelMode = 0;
  setText(t.s.p.lockin.frequencyText, "2.5E3");
  t.s.p.lockin.changed.fill(1);
  const std::vector<uint8_t> before = t.s.pixels();
  refreshSteps(t.s.p, 13);
  EXPECT_EQ(t.s.pixels(), before);
  EXPECT_EQ(t.s.p.lockin.changed[kFieldFrequency], 1);
  EXPECT_EQ(t.s.p.lockin.refreshIndex, 1);
}

TEST(RefreshLockinPanel, OnlyFlaggedFieldsAreRedrawnAndTheirFlagsCleared) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);
  ASSERT_EQ(t.s.p.lockin.panelMode, 1);
  LockinState& l = t.s.p.lockin;
  // The poll reports a new frequency, sensitivity, TC2 and line filter; the phase text and
  // the band-pass state change too but without their flags.
  setText(l.frequencyText, "9.99E4");
  l.changed[kFieldFrequency] = 1;
  setText(l.sensitivityText, "24");
  l.changed[kFieldSensitivity] = 1;
  l.tc2 = 3;
  l.changed[kFieldTc2] = 1;
  l.lineFilter = 1;
  l.changed[kFieldLineFilter] = 1;
  setText(l.phaseText, "-90.0");
  l.bandpass = 0;

  refreshSteps(t.s.p, 10);

  EXPECT_TRUE(t.shows(249, 272, " 99.900"));
  EXPECT_TRUE(t.shows(72, 294, "500 mV"));
  EXPECT_TRUE(t.shows(203, 316, "1 s  "));
  EXPECT_TRUE(t.shows(150, 338, "Line", Look::kHighlighted));
  EXPECT_TRUE(t.shows(222, 294, "  45.0"));
  EXPECT_TRUE(t.shows(10, 338, "Bandpass", Look::kHighlighted));
  for (int16_t flag : l.changed) EXPECT_EQ(flag, 0);
  EXPECT_EQ(l.refreshIndex, 1);
  EXPECT_EQ(l.sensitivity, 24);
}

TEST(RefreshLockinPanel, EachFieldIsLookedAtOnItsOwnStep) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);
  LockinState& l = t.s.p.lockin;
  setText(l.phaseText, "-123.456");
  l.changed[kFieldPhase] = 1;
  setText(l.tc1Text, "11");
  l.changed[kFieldTc1] = 1;

  refreshSteps(t.s.p, 1);  // field 1: nothing flagged
  EXPECT_EQ(l.changed[kFieldPhase], 1);
  refreshSteps(t.s.p, 1);  // field 2: the phase, written with two decimals and cut to six
  EXPECT_EQ(l.changed[kFieldPhase], 0);
  EXPECT_EQ(l.changed[kFieldTc1], 1);
  EXPECT_TRUE(t.shows(222, 294, "-123.4"));
  EXPECT_TRUE(t.shows(73, 316, "1 ms "));
  // field 3: TC1, a change the caller checks the sampling interval for
  EXPECT_EQ(refreshSteps(t.s.p, 1), std::vector<PanelChange>{PanelChange::kTimeConstant});
  EXPECT_TRUE(t.shows(73, 316, "100 s"));
  EXPECT_EQ(l.tc1, 11);
  EXPECT_EQ(l.refreshIndex, 4);
}

TEST(RefreshLockinPanel, StatusWordsAreRedrawnWhenTheyDifferFromWhatWasDrawn) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);
  LockinState& l = t.s.p.lockin;
  l.unlocked = 0;
  l.overload = 1;
  refreshSteps(t.s.p, 10);
  EXPECT_TRUE(t.shows(320, 13, " Locked "));
  EXPECT_TRUE(t.shows(440, 13, "OVERLOAD", Look::kOnColour13));
  EXPECT_EQ(l.shownUnlocked, 0);
  EXPECT_EQ(l.shownOverload, 1);

  // Unchanged, they are not drawn again: a word painted over stays painted over.
  EraseBox(t.s.p, 320, 0, 391, 17);
  const std::vector<uint8_t> before = t.s.pixels();
  refreshSteps(t.s.p, 10);
  EXPECT_EQ(t.s.pixels(), before);
}

TEST(RefreshLockinPanel, TheSetupScreenRefreshesThirteenFields) {
  struct Case {
    int panelMode, wrapsAfter;
  } cases[] = {{1, 10}, {2, 13}};
  for (const Case& c : cases) {
    Panel t;
    t.s.p.lockin.panelMode = static_cast<int16_t>(c.panelMode);
    refreshSteps(t.s.p, c.wrapsAfter - 1);
    EXPECT_EQ(t.s.p.lockin.refreshIndex, c.wrapsAfter) << "mode " << c.panelMode;
    refreshSteps(t.s.p, 1);
    EXPECT_EQ(t.s.p.lockin.refreshIndex, 1) << "mode " << c.panelMode;
  }

  Panel t;
  LockinState& l = t.s.p.lockin;
  l.panelMode = 2;
  l.dynamicReserve = 3;
  l.expand = 2;
  l.rel = 2;
  for (LockinField f : {kFieldDynamicReserve, kFieldExpand, kFieldRel}) l.changed[f] = 1;
  l.offset = 7.0f;
  const TestScreen::Span offsetLine = t.s.textRow(515, 515 + 18 * 9 - 1, 294);
  const std::vector<uint8_t> offsetBefore = testing::region(t.s, offsetLine);
  // Rel is the last of the setup fields: its change asks the caller for the offset.
  EXPECT_EQ(refreshSteps(t.s.p, 13), std::vector<PanelChange>{PanelChange::kRel});
  EXPECT_TRUE(t.shows(455, 272, "High"));
  EXPECT_TRUE(t.shows(585, 272, "On "));
  EXPECT_TRUE(t.shows(450, 294, "On "));
  EXPECT_EQ(testing::region(t.s, offsetLine), offsetBefore) << "the offset line is the caller's";

  // Back on the main screen with the index past its ten fields: it starts again at 1.
  l.panelMode = 1;
  l.refreshIndex = 12;
  refreshSteps(t.s.p, 1);
  EXPECT_EQ(l.refreshIndex, 2);
}

TEST(RefreshLockinPanel, TheKitIsHandedBackAsTheForegroundLeftIt) {
  Panel t;
  t.polled();
  DrawLockinPanel(t.s.p);
  LockinState& l = t.s.p.lockin;
  setText(l.frequencyText, "5E2");
  l.changed[kFieldFrequency] = 1;

  // The foreground was drawing in the plot, clipped to it, in another colour and mode.
  GraphicsKit& kit = t.s.platform.kit();
  kit.ClipTo(t.s.p.screen.plotInterior);
  kit.SetPenColor(4);
  kit.SetBackColor(1);
  kit.SetDrawMode(kDrawXor);
  kit.SetTextMode(kTextXor);
  kit.MoveTo(100, 100);
  const GraphicsKit::State before = kit.saveState();

  RefreshLockinPanel(t.s.p);

  const GraphicsKit::State after = kit.saveState();
  EXPECT_EQ(after.pen, before.pen);
  EXPECT_EQ(after.back, before.back);
  EXPECT_EQ(after.drawMode, before.drawMode);
  EXPECT_EQ(after.textMode, before.textMode);
  EXPECT_EQ(after.penX, before.penX);
  EXPECT_EQ(after.penY, before.penY);
  EXPECT_EQ(after.clip.left, before.clip.left);
  EXPECT_EQ(after.clip.top, before.clip.top);
  EXPECT_EQ(after.clip.right, before.clip.right);
  EXPECT_EQ(after.clip.bottom, before.clip.bottom);
  // The field itself was drawn in the panel's own style, outside the foreground's clip.
  EXPECT_TRUE(t.shows(249, 272, "  0.500"));
}

// --- the offset line ---------------------------------------------------------------------

TEST(DrawOffset, ShowsTheOffsetWhileRelIsOnAndBlanksItWhenOff) {
  Panel t;
  LockinState& l = t.s.p.lockin;
  l.rel = 2;
  l.offset = 0.0123f;
  DrawOffset(t.s.p);
  EXPECT_TRUE(t.shows(515, 294, "Offset = 1.230E-02"));
  l.offset = 12.5f;
  DrawOffset(t.s.p);
  EXPECT_TRUE(t.shows(515, 294, "Offset =  12.5    "));
  l.rel = 1;
  DrawOffset(t.s.p);
  EXPECT_TRUE(t.shows(515, 294, std::string(18, ' ')));
}

}  // namespace
}  // namespace px
