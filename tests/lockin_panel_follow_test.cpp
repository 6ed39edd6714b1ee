// The lock-in panel of the main screen follows the instrument while a scan runs: a Program
// on a headless PC talks to the simulated LA320 through its line server, the tick handler
// samples and polls, and settings changed at the simulated front panel reach LockinState and
// the panel's texts. Texts on the screen are checked against the same text drawn on a second
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/scan_control.h"
#include "acquisition/scan_engine.h"
#include "app/main_menu.h"
#include "core/hooks.h"
#include "core/scan_flags.h"
#include "display/lockin_panel.h"
#include "display/time_window.h"
#include "sim/la320_model.h"
#include "support/screen_fixture.h"
#include "support/simulated_line.h"

namespace px {
namespace {

using testing::SimulatedLine;
using testing::TestScreen;

enum class Look { kNormal, kHighlighted, kOnColour13 };

struct Shown {
  int x, y;
  std::string text;
  Look look;
};

class PanelFollows : public ::testing::Test {
 protected:
  PanelFollows() : p(s.p), line(p, model) {
    p.link.transportSelector = selector::kCom1;
    p.hooks.idleStep = scanIdleStep;
    p.hooks.tickHandler = onTick;
    // Output in trace 1 and X1 in trace 2, at 10 Hz, as start-up leaves the clock.
    TraceStore& t = p.store;
    t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
    t.quantityTrace.fill(0);
    t.quantityTrace[kOutput] = 1;
    t.quantityTrace[kPortX1] = 2;
    t.recordedCount = 2;
    sampleSoon(p);
    t.windowEnd = t.windowLength = windowTicks(p, t.windowIndex);
    DrawMainScreen(p);
    DrawMenu(p);
    installTimerHooks(p);
  }

  // The main loop for n ticks: the idle step, then at most one key.
  void runTicks(int n) {
    const uint32_t start = p.platform.biosTicks();
    while (static_cast<uint16_t>(p.platform.biosTicks() - start) < n) {
      runIdleStep(p);
      DispatchKey(p);
    }
  }

  // The screen shows the text at its place exactly as DrawText draws it in that look.
  ::testing::AssertionResult shows(const Shown& item) {
    Program& r = reference.p;
    GraphicsKit& kit = reference.platform.kit();
    const int count = static_cast<int>(item.text.size());
    EraseBox(r, item.x, item.y - 16, item.x + 9 * count - 1, item.y + 4);
    SetTextStyle(r, item.look == Look::kHighlighted ? kStyleHighlight : kStyleNormal);
    if (item.look == Look::kOnColour13) kit.SetBackColor(kHighlightColor);
    DrawText(r, item.x, item.y, count, item.text);
    kit.SetBackColor(r.screen.colorTable[1]);
    SetTextStyle(r, kStyleNormal);
    const TestScreen::Span row = s.textRow(item.x, item.x + 9 * count - 1, item.y);
    for (int py = row.top; py <= row.bottom; ++py)
      for (int px = row.left; px <= row.right; ++px)
        if (s.fb().at(px, py) != reference.fb().at(px, py))
          return ::testing::AssertionFailure()
                 << "\"" << item.text << "\" not shown at " << item.x << "," << item.y;
    return ::testing::AssertionSuccess();
  }

  // Every sample so far on its tick: 2, 4, 6, ...
  void expectEverySample() const {
    for (int i = 1; i < p.store.nextIndex; ++i)
      ASSERT_EQ(p.store.sampleTicks[i], 2 * i) << "sample " << i;
  }

  sim::La320Model model;
  TestScreen s;
  TestScreen reference;
  Program& p;
  SimulatedLine line;
};

// Enough ticks for a whole poll round during the scan (13 queries, one every 2 ticks per
// recorded quantity) and the ten refresh steps after it.
constexpr int kFollowTicks = 13 * 4 + 10 + 20;

TEST_F(PanelFollows, SettingsChangedAtTheInstrumentDuringAScanReachTheStateAndThePanel) {
  runStop(p);
  runTicks(kFollowTicks);

  // The simulator's own front panel: 10 mV, 0 degrees, TC1 0.1 s, no filter, locked.
  const LockinState& l = p.lockin;
  EXPECT_EQ(l.sensitivity, 19);
  EXPECT_FLOAT_EQ(l.phase, 0.0f);
  EXPECT_EQ(l.tc1, 5);
  EXPECT_EQ(l.lineFilter2, 0);
  const std::vector<Shown> before = {
      {249, 272, "  1.000", Look::kNormal}, {72, 294, "10 mV ", Look::kNormal},
      {222, 294, "   0.0", Look::kNormal},  {73, 316, ".1 s ", Look::kNormal},
      {280, 338, "Line x2", Look::kNormal}, {320, 13, " Locked ", Look::kNormal},
  };
  for (const Shown& item : before) EXPECT_TRUE(shows(item));

  // At the instrument, while the scan goes on: 100 mV, -45.5 degrees, TC1 1 s, the
  // twice-line filter in, and the reference lost.
  const int sampledBefore = p.store.nextIndex;
  sim::FrontPanel& front = model.panel();
  front.sensitivity = 22;
  front.phaseDeg = -45.5;
  front.tc1 = 7;
  front.lineFilter2 = 1;
  front.unlocked = true;
  runTicks(kFollowTicks);

  EXPECT_EQ(p.store.scanStopped, 0);
  EXPECT_GT(p.store.nextIndex, sampledBefore + kFollowTicks / 2 - 2);
  expectEverySample();

  EXPECT_EQ(l.sensitivity, 22);
  EXPECT_FLOAT_EQ(l.phase, -45.5f);
  EXPECT_EQ(l.tc1, 7);
  EXPECT_EQ(l.lineFilter2, 1);
  EXPECT_EQ(l.unlocked, 1);
  EXPECT_EQ(p.scan.settleTicks, 181) << "the interval check saw the new time constant";
  // The main screen draws the first eight fields (the rest belong to the setup screen).
  for (int f = kFieldFrequency; f <= kFieldLineFilter2; ++f)
    EXPECT_EQ(l.changed[static_cast<size_t>(f)], 0) << "field " << f << " was drawn";
  const std::vector<Shown> after = {
      {72, 294, "100 mV", Look::kNormal},
      {222, 294, " -45.5", Look::kNormal},
      {73, 316, "1 s  ", Look::kNormal},
      {280, 338, "Line x2", Look::kHighlighted},
      {320, 13, "UNLOCKED", Look::kOnColour13},
      // Unchanged at the instrument, unchanged on the panel.
      {249, 272, "  1.000", Look::kNormal},
      {10, 338, "Bandpass", Look::kNormal},
  };
  for (const Shown& item : after) EXPECT_TRUE(shows(item));
}

}  // namespace
}  // namespace px
