// The main menu's key dispatch in each scan state: which keys run their command (and get
// the menu drawn again), which reach the plot, and which are dropped.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "acquisition/scan_control.h"
#include "core/hooks.h"
#include "core/scan_flags.h"
#include "support/screen_fixture.h"
#include "ui/screen_helpers.h"

namespace px {
namespace {

using testing::TestScreen;

enum class Effect { kRunStop, kMenuRedrawn, kTraceToggled, kNothing };

struct DispatchCase {
  const char* name;
  bool running;
  bool quadrature;
  const char* key;
  Effect effect;
};

std::ostream& operator<<(std::ostream& os, const DispatchCase& c) {
  return os << c.name;
}

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, KeysActByScanState) {
  const DispatchCase& c = GetParam();
  TestScreen s;
  Program& p = s.p;
  DrawMainScreen(p);
  DrawMenu(p);
  p.store.scanStopped = c.running ? 0 : 1;
  p.scan.quadratureScan = c.quadrature ? 1 : 0;
  // Wipe the menu box so that a redraw of the menu shows.
  EraseBox(p, 361, 251, 718, 346);
  const auto menuWiped = s.pixels();
  const int shownBefore = p.store.shown[1];

  // A dialogue that the key opens is left by an Esc a few ticks on; a command that returns
  // at once never sees it.
  s.pressAt(3, "Esc");
  s.press(c.key);
  if (std::string(c.key) == "F10") s.pressAt(2, "Esc");  // out of the Other menu again
  DispatchKey(p);

  const bool runStopToggled = p.store.scanStopped != (c.running ? 0 : 1);
  const bool menuRedrawn = s.pixel(502, 257) == p.screen.colorTable[2];  // the key column
  const bool traceToggled = p.store.shown[1] != shownBefore;
  EXPECT_EQ(runStopToggled, c.effect == Effect::kRunStop);
  EXPECT_EQ(menuRedrawn, c.effect == Effect::kMenuRedrawn);
  EXPECT_EQ(traceToggled, c.effect == Effect::kTraceToggled);
  if (c.effect == Effect::kNothing) {
    EXPECT_EQ(s.pixels(), menuWiped) << "nothing drawn";
  }
  EXPECT_TRUE(p.platform.keyBuffer().empty()) << "the key was taken";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(
        // Stopped: everything works.
        DispatchCase{"StoppedF1Runs", false, false, "F1", Effect::kRunStop},
        DispatchCase{"StoppedSemicolonIsF1", false, false, ";", Effect::kRunStop},
        DispatchCase{"StoppedF7RedrawsTheMenu", false, false, "F7", Effect::kMenuRedrawn},
        DispatchCase{"StoppedCapitalAIsF7", false, false, "A", Effect::kMenuRedrawn},
        DispatchCase{"StoppedF10RedrawsTheMenu", false, true, "F10", Effect::kMenuRedrawn},
        DispatchCase{"StoppedEndTogglesTrace1", false, false, "End", Effect::kTraceToggled},
        DispatchCase{"StoppedUpIsIgnored", false, false, "Up", Effect::kNothing},
        DispatchCase{"StoppedDollarIsNoKey", false, false, "$", Effect::kNothing},
        DispatchCase{"StoppedLetterIsIgnored", false, false, "x", Effect::kNothing},
        // Running without magnitude or phase: the commands work, the plot keys do not.
        DispatchCase{"RunningF1Stops", true, false, "F1", Effect::kRunStop},
        DispatchCase{"RunningF7RedrawsTheMenu", true, false, "F7", Effect::kMenuRedrawn},
        DispatchCase{"RunningEndIsIgnored", true, false, "End", Effect::kNothing},
        DispatchCase{"RunningLeftIsIgnored", true, false, "Left", Effect::kNothing},
        // Running with magnitude or phase: only F1.
        DispatchCase{"QuadratureF1Stops", true, true, "F1", Effect::kRunStop},
        DispatchCase{"QuadratureF7IsIgnored", true, true, "F7", Effect::kNothing},
        DispatchCase{"QuadratureF10IsIgnored", true, true, "F10", Effect::kNothing},
        DispatchCase{"QuadratureEndIsIgnored", true, true, "End", Effect::kNothing}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) {
      return std::string(info.param.name);
    });

// The screens that need the scan stopped get it stopped before they open; the others leave
// it running.
TEST(Dispatch, SelectYAndScaleXStopTheScanFirstAndF9ResetsIt) {
  struct Case {
    const char* key;
    bool stops;
  };
  for (const Case& c : {Case{"F3", true}, Case{"F5", true}, Case{"F9", true}, Case{"F6", false},
                        Case{"F7", false}, Case{"F8", false}, Case{"F10", false}}) {
    TestScreen s;
    Program& p = s.p;
    p.hooks.idleStep = scanIdleStep;
    DrawMainScreen(p);
    DrawMenu(p);
    p.store.scanStopped = 0;
    startSampling(p);
    bool stoppedWhenOpen = false;
    s.when(3, [&] { stoppedWhenOpen = p.store.scanStopped == 1 && p.scan.samplingEnabled == 0; });
    s.pressAt(4, "Esc");
    s.press(c.key);
    DispatchKey(p);
    EXPECT_EQ(p.store.scanStopped == 1, c.stops) << c.key;
    if (c.stops && std::string(c.key) != "F9") {
      EXPECT_TRUE(stoppedWhenOpen) << c.key;
    }
    p.platform.keyBuffer().clear();
  }
}

TEST(Dispatch, NoKeyReturnsAtOnce) {
  TestScreen s;
  DrawMainScreen(s.p);
  const auto before = s.pixels();
  DispatchKey(s.p);
  EXPECT_EQ(s.pixels(), before);
  EXPECT_EQ(s.p.store.scanStopped, 1);
}

}  // namespace
}  // namespace px
