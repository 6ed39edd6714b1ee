// The Lockin Setup screen: its own part and the marker as drawn (on the default adaptor and
// the monochrome one), the marker's moves, each item's change with the commands on the link
// (the ends of every range, the refused changes taken back with a beep, Rel reading the
// output first), the phase keys' acceleration by BIOS ticks across the count's wrap and the
// quarter turns, the panel refreshed with the setup fields while the screen is open, and what
// leaving leaves. Against the simulated instrument (in-process, without a wire), every item
// changed on the screen changes the instrument's own setting.
#include "lockin/lockin_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/scan_control.h"
#include "core/hooks.h"
#include "core/lockin_state.h"
#include "display/lockin_panel.h"
#include "link/transport.h"
#include "sim/la320_model.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"
#include "support/simulated_line.h"

namespace px {
namespace {

using testing::FakeTransport;
using testing::SimulatedLine;
using testing::TestScreen;

// A setup screen on a headless PC: the link recorded by a fake line, the panel's refresh as
// the idle step, the key schedule running as the program's timer hooks.
struct SetupScreen {
  explicit SetupScreen(CivilTime start = testing::kMorning, int adaptor = testing::kEga)
      : s(start, adaptor), p(s.p), line(p) {
    p.link.transportSelector = selector::kCom1;
    p.hooks.idleStep = refreshLockinPanel;
    line.defaultReply = "0";
    s.scheduleAsTimerHooks();
  }

  // The keys one every gap ticks from a few ticks on, then <Esc>; the screen as each key came
  // is kept.
  void keys(const std::vector<std::string>& names, int gap = 5) {
    int t = s.ticks() + 3;
    for (const std::string& n : names) {
      s.when(t, [this, n] {
        screens.push_back(s.pixels());
        s.press(n.c_str());
      });
      t += gap;
    }
    s.when(t, [this] {
      screens.push_back(s.pixels());
      s.press("Esc");
    });
  }

  TestScreen s;
  Program& p;
  FakeTransport line;
  std::vector<std::vector<uint8_t>> screens;
};

// The screen (or a screen kept earlier) shows the text at (x, y) exactly as DrawText draws
// it in that style on a screen of the same adaptor, the two lower boxes framed over it (on
// the default adaptor the cells at x 1 and 361 take in the boxes' left edges).
::testing::AssertionResult shows(const TestScreen& s, const std::vector<uint8_t>& pixels, int x,
                                 int y, const std::string& text, int style = kStyleNormal) {
  TestScreen ref(testing::kMorning, s.fb().width == 720 ? testing::kHercules : testing::kEga);
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  SetTextStyle(ref.p, kStyleNormal);
  ref.platform.kit().FrameRect(ref.p.screen.lowerLeftBox);
  ref.platform.kit().FrameRect(ref.p.screen.lowerRightBox);
  const TestScreen::Span r = ref.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (pixels[static_cast<size_t>(py * ref.fb().width + px)] != ref.fb().at(px, py))
        return ::testing::AssertionFailure() << "\"" << text << "\" not shown at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult shows(const TestScreen& s, int x, int y, const std::string& text,
                                 int style = kStyleNormal) {
  return shows(s, s.pixels(), x, y, text, style);
}

const std::string kMarker = "\x1A";
struct Place {
  int x, y;
};
const Place kMarkers[11] = {{0, 0},     {1, 294},   {133, 294}, {1, 316},   {133, 316}, {1, 338},
                            {140, 338}, {270, 338}, {361, 272}, {505, 272}, {361, 294}};

// --- the screen ------------------------------------------------------------------------------

TEST(LockinSetupScreen, TheSetupPartAndTheMarkerAreDrawnAtTheirPlacesOnBothAdaptors) {
  for (int adaptor : {testing::kEga, testing::kHercules}) {
    SCOPED_TRACE(adaptor == testing::kEga ? "default adaptor" : "monochrome adaptor");
    SetupScreen t(testing::kMorning, adaptor);
    LockinState& l = t.p.lockin;
    l.dynamicReserve = 2;
    l.expand = 2;
    l.rel = 2;
    l.offset = 1.5e-3f;
    t.keys({});
    LockinSetup(t.p);

    const std::vector<uint8_t>& open = t.screens.at(0);
    EXPECT_TRUE(shows(t.s, open, 370, 272, "Dyn. Res:"));
    EXPECT_TRUE(shows(t.s, open, 455, 272, "Norm"));
    EXPECT_TRUE(shows(t.s, open, 515, 272, "Expand:"));
    EXPECT_TRUE(shows(t.s, open, 585, 272, "On "));
    EXPECT_TRUE(shows(t.s, open, 370, 294, "Rel:"));
    EXPECT_TRUE(shows(t.s, open, 450, 294, "On "));
    EXPECT_TRUE(shows(t.s, open, 515, 294, "Offset = 1.500E-03"));
    EXPECT_TRUE(shows(t.s, open, 482, 330, "<Esc> to Exit"));
    EXPECT_TRUE(shows(t.s, open, 432, 315, "Type F1 to Use .LIA File"));
    EXPECT_TRUE(shows(t.s, open, 1, 294, kMarker, kStyleHighlight));
    // The frame: x = 500 from y 250 to 298, and y 276 and 298 from x 360 to 719.
    const auto at = [&](int x, int y) {
      return static_cast<int>(
          open[static_cast<size_t>(t.s.devY(y) * t.s.fb().width + t.s.devX(x))]);
    };
    const int background = at(450, 260);
    for (int y : {252, 280, 296}) EXPECT_NE(at(500, y), background) << "x 500, y " << y;
    for (int x : {365, 505, 710}) {
      EXPECT_NE(at(x, 276), background) << "y 276, x " << x;
      EXPECT_NE(at(x, 298), background) << "y 298, x " << x;
    }
    EXPECT_EQ(at(500, 310), background) << "the vertical line ends at y 298";
    // Leaving erases the marker.
    EXPECT_TRUE(shows(t.s, 1, 294, " "));
  }
}

TEST(LockinSetupScreen, LeftAndRightMoveTheMarkerWithWrapAroundAndItsItemIsKeptForTheNextVisit) {
  SetupScreen t;
  t.keys({"Left", "Right", "Right", "Right"});
  LockinSetup(t.p);
  // Screens as each key came: item 1, then 10, 1, 2, 3.
  const int items[] = {1, 10, 1, 2, 3};
  for (size_t j = 0; j < 5; ++j) {
    SCOPED_TRACE("before key " + std::to_string(j));
    for (int i = 1; i <= 10; ++i) {
      EXPECT_EQ(shows(t.s, t.screens[j], kMarkers[i].x, kMarkers[i].y, kMarker, kStyleHighlight),
                i == items[j])
          << "item " << i;
    }
  }
  EXPECT_TRUE(t.line.commands().empty()) << "moving the marker sends nothing";
  // The marker's cells at x 1 and 361 lie on the boxes' left edges on this adaptor; the edges
  // stay whole where the marker was.
  const int fg = t.s.pixel(0, 260);
  for (int x : {0, 360})
    for (int y = 262; y <= 300; ++y) EXPECT_EQ(t.s.pixel(x, y), fg) << x << "," << y;

  t.screens.clear();
  t.keys({});
  LockinSetup(t.p);
  EXPECT_TRUE(shows(t.s, t.screens.at(0), 1, 316, kMarker, kStyleHighlight)) << "item 3 again";
  EXPECT_TRUE(shows(t.s, t.screens.at(0), 1, 294, " "));
}

// --- the items -------------------------------------------------------------------------------

struct ItemCase {
  const char* name;
  int item;
  std::function<void(LockinState&)> given;
  std::vector<std::string> keys;
  std::vector<std::string> sent;
  std::function<void(const LockinState&)> then;
  Place valueAt;
  std::string valueShown;  // the entry drawn at valueAt afterwards ("" to skip)
  int style = kStyleNormal;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
  *os << c.name;
}

class LockinSetupItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LockinSetupItem, SendsItsCommandsAndShowsTheNewSetting) {
  const ItemCase& c = GetParam();
  SetupScreen t;
  t.p.lockin.setupItem = static_cast<int16_t>(c.item);
  c.given(t.p.lockin);
  t.line.answers["q"] = "2.5E-3";
  t.keys(c.keys);
  LockinSetup(t.p);
  EXPECT_EQ(t.line.commands(), c.sent);
  c.then(t.p.lockin);
  if (!c.valueShown.empty()) {
    EXPECT_TRUE(shows(t.s, c.valueAt.x, c.valueAt.y, c.valueShown, c.style));
  }
  EXPECT_EQ(t.s.beeps(), 0);
  for (const FakeTransport::Sent& s : t.line.sent) {
    EXPECT_EQ(s.busy, 1) << s.command << " went out outside the busy bracket";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, LockinSetupItem,
    ::testing::Values(
        ItemCase{"SensitivityUp",
                 1,
                 [](LockinState& l) { l.sensitivity = 9; },
                 {"Up"},
                 {"g10", "y1"},
                 [](const LockinState& l) { EXPECT_EQ(l.sensitivity, 10); },
                 {72, 294},
                 "10 \xE6V "},
        ItemCase{"SensitivityAt24AndUpSendsG24Again",
                 1,
                 [](LockinState& l) { l.sensitivity = 24; },
                 {"Up"},
                 {"g24", "y1"},
                 [](const LockinState& l) { EXPECT_EQ(l.sensitivity, 24); },
                 {72, 294},
                 "500 mV"},
        ItemCase{"SensitivityAt1AndDown",
                 1,
                 [](LockinState& l) { l.sensitivity = 1; },
                 {"Down"},
                 {"g1", "y1"},
                 [](const LockinState& l) { EXPECT_EQ(l.sensitivity, 1); },
                 {72, 294},
                 "10 nV "},
        ItemCase{"Tc1At1AndDownIsHeld",
                 3,
                 [](LockinState& l) { l.tc1 = 1; },
                 {"Down"},
                 {"t1,1"},
                 [](const LockinState& l) { EXPECT_EQ(l.tc1, 1); },
                 {73, 316},
                 "1 ms "},
        ItemCase{"Tc1UpTwice",
                 3,
                 [](LockinState& l) { l.tc1 = 10; },
                 {"Up", "Up"},
                 {"t1,11", "t1,11"},
                 [](const LockinState& l) { EXPECT_EQ(l.tc1, 11); },
                 {73, 316},
                 "100 s"},
        ItemCase{"Tc2OneSecondAndUpSendsT2Comma2",
                 4,
                 [](LockinState& l) { l.tc2 = 3; },
                 {"Up"},
                 {"t2,2"},
                 [](const LockinState& l) { EXPECT_EQ(l.tc2, 3); },
                 {203, 316},
                 "1 s  "},
        ItemCase{"Tc2NoneAndDown",
                 4,
                 [](LockinState& l) { l.tc2 = 2; },
                 {"Down", "Down"},
                 {"t2,0", "t2,0"},
                 [](const LockinState& l) { EXPECT_EQ(l.tc2, 1); },
                 {203, 316},
                 "none "},
        // Up and Down both toggle a filter.
        ItemCase{"BandpassIn",
                 5,
                 [](LockinState& l) { l.bandpass = 0; },
                 {"Up"},
                 {"b1"},
                 [](const LockinState& l) { EXPECT_EQ(l.bandpass, 1); },
                 {10, 338},
                 "Bandpass",
                 kStyleHighlight},
        ItemCase{"LineInAndOutAgain",
                 6,
                 [](LockinState& l) { l.lineFilter = 0; },
                 {"Down", "Up"},
                 {"l1,1", "l1,0"},
                 [](const LockinState& l) { EXPECT_EQ(l.lineFilter, 0); },
                 {150, 338},
                 "Line"},
        ItemCase{"LineTwiceOut",
                 7,
                 [](LockinState& l) { l.lineFilter2 = 1; },
                 {"Down"},
                 {"l2,0"},
                 [](const LockinState& l) { EXPECT_EQ(l.lineFilter2, 0); },
                 {280, 338},
                 "Line x2"},
        ItemCase{"ReserveHighAndUpBecomesLowWithD0",
                 8,
                 [](LockinState& l) { l.dynamicReserve = 3; },
                 {"Up"},
                 {"d0", "y1"},
                 [](const LockinState& l) { EXPECT_EQ(l.dynamicReserve, 1); },
                 {455, 272},
                 "Low "},
        ItemCase{"ReserveLowAndDownBecomesHigh",
                 8,
                 [](LockinState& l) { l.dynamicReserve = 1; },
                 {"Down"},
                 {"d2", "y1"},
                 [](const LockinState& l) { EXPECT_EQ(l.dynamicReserve, 3); },
                 {455, 272},
                 "High"},
        ItemCase{"ExpandOnAndUpWrapsToOff",
                 9,
                 [](LockinState& l) { l.expand = 2; },
                 {"Up"},
                 {"e0"},
                 [](const LockinState& l) { EXPECT_EQ(l.expand, 1); },
                 {585, 272},
                 "Off"},
        // Rel on reads the output first: the offset shown is the output before the switch.
        ItemCase{"RelOnReadsTheOutputFirst",
                 10,
                 [](LockinState& l) { l.rel = 1; },
                 {"Up"},
                 {"q", "a1"},
                 [](const LockinState& l) {
                   EXPECT_EQ(l.rel, 2);
                   EXPECT_FLOAT_EQ(l.offset, 2.5e-3f);
                 },
                 {515, 294},
                 "Offset = 2.500E-03"},
        ItemCase{"RelOffBlanksTheOffset",
                 10,
                 [](LockinState& l) {
                   l.rel = 2;
                   l.offset = 1.0f;
                 },
                 {"Down"},
                 {"q", "a0"},
                 [](const LockinState& l) { EXPECT_EQ(l.rel, 1); },
                 {515, 294},
                 std::string(18, ' ')},
        ItemCase{"PhaseUp",
                 2,
                 [](LockinState& l) { l.phase = 45.0f; },
                 {"Up"},
                 {"p45.1"},
                 [](const LockinState& l) { EXPECT_NEAR(l.phase, 45.1f, 1e-4); },
                 {222, 294},
                 "  45.1"},
        ItemCase{"Phase355AndPgUpSendsP0",
                 2,
                 [](LockinState& l) { l.phase = 355.0f; },
                 {"PgUp"},
                 {"p0.0"},
                 [](const LockinState& l) { EXPECT_EQ(l.phase, 0.0f); },
                 {222, 294},
                 "   0.0"},
        ItemCase{"PgDnIsAQuarterTurnDown",
                 2,
                 [](LockinState& l) { l.phase = 10.0f; },
                 {"PgDn"},
                 {"p-80.0"},
                 [](const LockinState& l) { EXPECT_EQ(l.phase, -80.0f); },
                 {222, 294},
                 " -80.0"},
        ItemCase{"PhaseMinus359AndDownStaysWithinATurn",
                 2,
                 [](LockinState& l) { l.phase = -359.95f; },
                 {"Down"},
                 {"p0.0"},
                 [](const LockinState& l) { EXPECT_EQ(l.phase, 0.0f); },
                 {222, 294},
                 "   0.0"},
        ItemCase{"HomeSetsThePhaseToZero",
                 2,
                 [](LockinState& l) { l.phase = -123.4f; },
                 {"Home"},
                 {"p0.0"},
                 [](const LockinState& l) { EXPECT_EQ(l.phase, 0.0f); },
                 {222, 294},
                 "   0.0"},
        ItemCase{"PhaseKeysDoNothingOnAnotherItem",
                 1,
                 [](LockinState& l) { l.phase = 5.0f; },
                 {"PgUp", "PgDn", "Home"},
                 {},
                 [](const LockinState& l) { EXPECT_EQ(l.phase, 5.0f); },
                 {0, 0},
                 ""}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return info.param.name; });

TEST(LockinSetupRefused, ARefusedChangeIsTakenBackWithABeepAndNotSentAgain) {
  struct Case {
    const char* name;
    int item;
    std::string key;
    std::function<void(LockinState&)> given;
    std::vector<std::string> sent;
    std::function<void(const LockinState&)> then;
    Place valueAt;
    std::string valueShown;
  };
  const Case cases[] = {
      {"sensitivity",
       1,
       "Down",
       [](LockinState& l) { l.sensitivity = 4; },
       {"g3", "y1"},
       [](const LockinState& l) { EXPECT_EQ(l.sensitivity, 4); },
       {72, 294},
       "100 nV"},
      {"dynamic reserve, back across the wrap",
       8,
       "Down",
       [](LockinState& l) { l.dynamicReserve = 1; },
       {"d2", "y1"},
       [](const LockinState& l) { EXPECT_EQ(l.dynamicReserve, 1); },
       {455, 272},
       "Low "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupScreen t;
    t.p.lockin.setupItem = static_cast<int16_t>(c.item);
    c.given(t.p.lockin);
    // The panel shows the setting before the change.
    DrawLockinValue(t.p, kFieldSensitivity);
    t.line.answers["y1"] = "1";
    t.keys({c.key});
    LockinSetup(t.p);
    EXPECT_EQ(t.line.commands(), c.sent);
    c.then(t.p.lockin);
    EXPECT_EQ(t.s.beeps(), 1);
    EXPECT_TRUE(shows(t.s, c.valueAt.x, c.valueAt.y, c.valueShown));
  }
}

TEST(LockinSetupTimeConstants, AChangedTimeConstantSetsTheSettlingWait) {
  SetupScreen t;
  t.p.lockin.setupItem = 3;
  t.p.lockin.tc1 = 5;  // 0.1 s
  t.p.lockin.tc2 = 2;  // 0.1 s
  t.p.scan.settleTicks = 37;
  t.keys({"Up", "Right", "Up"});
  LockinSetup(t.p);
  // 0.3 s + 1 s: 180 x 1.3 + 0.5, cut, plus one tick.
  EXPECT_EQ(t.p.scan.settleTicks, 235);
  EXPECT_EQ(t.line.commands(), (std::vector<std::string>{"t1,6", "t2,2"}));
}

// --- the phase keys --------------------------------------------------------------------------

// The phases sent, read back from the "p" commands.
std::vector<float> sentPhases(const FakeTransport& line) {
  std::vector<float> out;
  for (const std::string& c : line.commands())
    if (c.starts_with('p')) out.push_back(std::strtof(c.c_str() + 1, nullptr));
  return out;
}

TEST(LockinSetupPhase, KeysWithinFourTicksSpeedUpByATenthAndAPauseStartsAgainAtATenth) {
  SetupScreen t;
  t.p.lockin.setupItem = 2;
  const int start = t.s.ticks() + 3;
  // Up on ticks 0, 1, 3, 6 (each within 4 ticks of the one before), then 10 (4 ticks: not
  // within), then Down 2 ticks later.
  for (int at : {0, 1, 3, 6, 10}) t.s.pressAt(start + at, "Up");
  t.s.pressAt(start + 12, "Down");
  t.s.pressAt(start + 20, "Esc");
  LockinSetup(t.p);
  EXPECT_EQ(t.line.commands(),
            (std::vector<std::string>{"p0.1", "p0.3", "p0.6", "p1.0", "p1.1", "p0.9"}));
}

TEST(LockinSetupPhase, TheStepGrowsToTenDegreesAtMost) {
  SetupScreen t;
  t.p.lockin.setupItem = 2;
  t.p.lockin.phase = -300.0f;
  // Two keys a tick: 110 keys, each well within 4 ticks of the one before.
  const int start = t.s.ticks() + 3;
  for (int k = 0; k < 110; ++k) t.s.pressAt(start + k / 2, "Up");
  t.s.pressAt(start + 60, "Esc");
  LockinSetup(t.p);
  const std::vector<float> phases = sentPhases(t.line);
  ASSERT_EQ(phases.size(), 110u);
  float previous = -300.0f;
  for (size_t k = 0; k < phases.size(); ++k) {
    const float step = phases[k] - previous;
    const float expected = std::min(0.1f * static_cast<float>(k + 1), 10.0f);
    EXPECT_NEAR(step, expected, 0.15f) << "key " << k + 1;
    previous = phases[k];
  }
  EXPECT_FLOAT_EQ(t.p.lockin.phaseStep, 10.0f);
}

TEST(LockinSetupPhase, TheTimingHoldsAcrossTheWrapOfTheBiosCount) {
  // At 08:59:56 the count's low word is 65529: it wraps to 0 seven ticks later.
  SetupScreen t(CivilTime{2026, 12, 30, 8, 59, 56, 0});
  ASSERT_GT(t.p.platform.biosTicks(), 65520u);
  t.p.lockin.setupItem = 2;
  uint32_t first = 0, second = 0;
  t.s.pressAt(5, "Up");
  t.s.pressAt(8, "Up");
  t.s.pressAt(12, "Esc");
  t.line.onSend = [&](const std::string&) {
    (first == 0 ? first : second) = t.p.platform.biosTicks();
  };
  LockinSetup(t.p);
  ASSERT_GT(first, second) << "the two keys lie on both sides of the wrap";
  EXPECT_EQ(t.line.commands(), (std::vector<std::string>{"p0.1", "p0.3"}));
}

TEST(LockinSetupPhase, EachVisitStartsAtATenthAndKeepsTheTimeOfTheLastKey) {
  SetupScreen t;
  t.p.lockin.setupItem = 2;
  // A step left large by an earlier visit, and a key that comes within 4 ticks of the last.
  t.p.lockin.phaseStep = 7.0f;
  t.p.lockin.lastPhaseKeyTime = t.p.platform.biosTicks() + 1;
  t.keys({"Up"});
  LockinSetup(t.p);
  EXPECT_EQ(t.line.commands(), std::vector<std::string>{"p0.2"});
  EXPECT_EQ(t.p.lockin.lastPhaseKeyTime, t.line.sent.back().bios);
}

// --- the panel while the screen is open, and leaving -----------------------------------------

TEST(LockinSetupPanel, WhileOpenTheRefreshDrawsTheSetupFieldsAndAfterItTheMainScreenFollows) {
  SetupScreen t;
  int16_t modeInside = -1;
  t.line.answers["q"] = "-4.0E-4";
  t.s.when(4, [&] {
    modeInside = t.p.lockin.panelMode;
    // The poll reports: reserve High, expand On, Rel On.
    LockinState& l = t.p.lockin;
    l.dynamicReserve = 3;
    l.expand = 2;
    l.rel = 2;
    l.changed[kFieldDynamicReserve] = l.changed[kFieldExpand] = l.changed[kFieldRel] = 1;
  });
  t.keys({"Left"}, 30);
  LockinSetup(t.p);
  EXPECT_EQ(modeInside, 2);
  EXPECT_EQ(t.p.lockin.panelMode, 1);
  const std::vector<uint8_t>& later = t.screens.at(1);
  EXPECT_TRUE(shows(t.s, later, 455, 272, "High"));
  EXPECT_TRUE(shows(t.s, later, 585, 272, "On "));
  EXPECT_TRUE(shows(t.s, later, 450, 294, "On "));
  EXPECT_TRUE(shows(t.s, later, 515, 294, "Offset =-4.000E-04"));
  // Rel on: the offset read between "s1" and "s0".
  EXPECT_EQ(t.line.commands(), (std::vector<std::string>{"s1", "q", "s0"}));
}

TEST(LockinSetupPanel, InDemonstrationModeNothingRefreshesInsideOrAfter) {
  SetupScreen t;
  t.p.link.transportSelector = selector::kDemonstration;
  int16_t modeInside = -1;
  t.s.when(4, [&] {
    modeInside = t.p.lockin.panelMode;
    t.p.lockin.dynamicReserve = 3;
    t.p.lockin.changed[kFieldDynamicReserve] = 1;
  });
  t.p.lockin.setupItem = 1;
  t.keys({"Up"}, 30);
  LockinSetup(t.p);
  EXPECT_EQ(modeInside, 0);
  EXPECT_EQ(t.p.lockin.panelMode, 0);
  EXPECT_EQ(t.p.lockin.changed[kFieldDynamicReserve], 1) << "the flag was never taken";
  EXPECT_TRUE(shows(t.s, t.screens.at(1), 455, 272, "Low "));
  // The screen itself works.
  EXPECT_EQ(t.line.commands(), (std::vector<std::string>{"g2", "y1"}));
}

TEST(LockinSetupLeaving, LeavingPutsTheTimerHooksBackInWhenTheyWereOut) {
  SetupScreen t;
  removeTimerHooks(t.p);
  ASSERT_TRUE(t.p.platform.keyBuffer().push(testing::key("Esc")));
  LockinSetup(t.p);
  EXPECT_TRUE(t.p.scan.hooksInstalled);
  EXPECT_TRUE(t.p.platform.ticks().installed());
  expectNormalStyle(t.s);
}

TEST(LockinSetupLeaving, F1AndEscInTheFileMenuLeaveTheSetupScreen) {
  SetupScreen t;
  t.s.pressAt(4, "F1");
  t.s.when(8, [&] { t.screens.push_back(t.s.pixels()); });
  t.s.pressAt(9, "Esc");
  LockinSetup(t.p);
  ASSERT_EQ(t.screens.size(), 1u);
  EXPECT_TRUE(shows(t.s, t.screens[0], 370, 315, "F1  Recall File"));
  EXPECT_TRUE(shows(t.s, t.screens[0], 370, 330, "F2  Save File  "));
  EXPECT_EQ(t.p.lockin.panelMode, 1);
  EXPECT_TRUE(shows(t.s, 1, 294, " ")) << "the marker was erased";
  expectNormalStyle(t.s);
}

// --- against the simulated instrument --------------------------------------------------------

TEST(LockinSetupAgainstTheSimulator, EveryItemChangedOnTheScreenChangesTheInstrumentsSetting) {
  TestScreen s;
  Program& p = s.p;
  sim::SignalSettings signal;
  signal.amplitudeV = 2e-3;
  signal.phaseDeg = 0.0;
  sim::La320Model model(signal);
  SimulatedLine line(p, model);
  p.link.transportSelector = selector::kCom1;
  p.hooks.idleStep = refreshLockinPanel;
  s.scheduleAsTimerHooks();
  // The program's copy as the instrument starts: 10 mV, TC1 0.1 s, reserve Norm.
  LockinState& l = p.lockin;
  l.sensitivity = 19;
  l.tc1 = 5;
  l.tc2 = 1;
  l.dynamicReserve = 2;
  // Up on every item in turn, from sensitivity to Rel, then PgUp on the phase.
  std::vector<std::string> keys;
  for (int i = 1; i <= 10; ++i) keys.insert(keys.end(), {"Up", "Right"});
  keys.insert(keys.end(), {"Right", "PgUp"});
  int at = 3;
  for (const std::string& k : keys) {
    s.pressAt(at, k.c_str());
    at += 3;
  }
  s.pressAt(at + 3, "Esc");
  LockinSetup(p);

  const sim::FrontPanel& front = model.panel();
  EXPECT_EQ(front.sensitivity, 20);
  EXPECT_NEAR(front.phaseDeg, 90.1, 1e-9);
  EXPECT_EQ(front.tc1, 6);
  EXPECT_EQ(front.tc2, 1);
  EXPECT_EQ(front.bandpass, 1);
  EXPECT_EQ(front.lineFilter, 1);
  EXPECT_EQ(front.lineFilter2, 1);
  EXPECT_EQ(front.dynamicReserve, 2);
  EXPECT_EQ(front.expand, 1);
  EXPECT_EQ(front.rel, 1);
  // Rel took the output as the offset, as the program read it just before.
  EXPECT_NEAR(front.relOffsetV, 2e-3, 1e-5);
  EXPECT_NEAR(l.offset, 2e-3f, 1e-5f);
  EXPECT_EQ(s.beeps(), 0) << "no change was refused";
}

TEST(LockinSetupAgainstTheSimulator, AChangeTheInstrumentRefusesLeavesBothAsTheyWere) {
  TestScreen s;
  Program& p = s.p;
  sim::La320Model model;
  SimulatedLine line(p, model);
  p.link.transportSelector = selector::kCom1;
  s.scheduleAsTimerHooks();
  // High reserve on the 50 nV range: the instrument refuses the more sensitive 20 nV.
  model.panel().sensitivity = 3;
  model.panel().dynamicReserve = 2;
  p.lockin.sensitivity = 3;
  p.lockin.dynamicReserve = 3;
  p.lockin.setupItem = 1;
  s.pressAt(3, "Down");
  s.pressAt(8, "Esc");
  LockinSetup(p);
  EXPECT_EQ(model.panel().sensitivity, 3);
  EXPECT_EQ(p.lockin.sensitivity, 3);
  EXPECT_EQ(s.beeps(), 1);
}

}  // namespace
}  // namespace px
