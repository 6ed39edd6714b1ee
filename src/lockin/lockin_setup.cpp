// The Lockin Setup screen: its own part in the lower-right box (dynamic reserve, expand,
// Rel and the offset), the marker over the ten items of both boxes, each item's change with
// the command that sends it and what follows it, and the phase keys. The main screen's
// panel keeps being refreshed meanwhile, with the setup screen's fields 11..13 too.
//
//   item  | 1 sens. | 2 phase | 3 TC1  | 4 TC2   | 5 bandpass | 6 line  | 7 line x2
//   marker| 1, 294  | 133,294 | 1, 316 | 133,316 | 1, 338     | 140,338 | 270, 338
//   item  | 8 dyn. reserve | 9 expand | 10 Rel
//   marker| 361, 272       | 505, 272 | 361, 294
#include "lockin/lockin_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/link_config.h"
#include "core/lockin_state.h"
#include "core/program.h"
#include "display/lockin_panel.h"
#include "link/lockin_link.h"
#include "lockin/phase_setting.h"
#include "lockin/settings_file.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr int kItems = 10;
constexpr int kPhaseItem = 2;

struct Place {
  int x, y;
};
constexpr Place kMarkers[kItems + 1] = {{0, 0},     {1, 294},   {133, 294}, {1, 316},
                                        {133, 316}, {1, 338},   {140, 338}, {270, 338},
                                        {361, 272}, {505, 272}, {361, 294}};

constexpr char kMarker = '\x1A';  // the right arrow of the PC character set

// Phase keys that follow each other within this many BIOS ticks (a held key) speed up.
constexpr int kPhaseRepeatTicks = 4;
constexpr float kPhaseStepMin = 0.1f, kPhaseStepMax = 10.0f, kPhaseQuarter = 90.0f;

int item(const Program& p) {
  return std::clamp<int>(p.lockin.setupItem, 1, kItems);
}

void drawMarker(Program& p, bool shown) {
  const Place& at = kMarkers[item(p)];
  if (shown) {
    SetTextStyle(p, kStyleHighlight);
    DrawText(p, at.x, at.y, 1, std::string_view(&kMarker, 1));
  } else {
    SetTextStyle(p, kStyleNormal);
    DrawText(p, at.x, at.y, 1, " ");
  }
  SetTextStyle(p, kStyleNormal);
  // Mapped onto an adaptor narrower than 720 pixels, the cells at x 1 and 361 take in the
  // device columns of the boxes' left edges (x 0 and 360): the edges are drawn again.
  GraphicsKit& kit = p.platform.kit();
  for (const Rect& box : {p.screen.lowerLeftBox, p.screen.lowerRightBox}) {
    kit.MoveTo(box.left, box.top);
    kit.LineTo(box.left, box.bottom);
  }
}

void drawSetupPart(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  SetTextStyle(p, kStyleNormal);
  ClearMenuBox(p);
  DrawText(p, 370, 272, "Dyn. Res:");
  DrawLockinValue(p, kFieldDynamicReserve);
  DrawText(p, 515, 272, "Expand:");
  DrawLockinValue(p, kFieldExpand);
  DrawText(p, 370, 294, "Rel:");
  DrawLockinValue(p, kFieldRel);
  DrawOffset(p);
  kit.MoveTo(500, 250);
  kit.LineTo(500, 298);
  for (int y : {276, 298}) {
    kit.MoveTo(360, y);
    kit.LineTo(719, y);
  }
  DrawText(p, 482, 330, "<Esc> to Exit");
  DrawText(p, 432, 315, "Type F1 to Use .LIA File");
}

int16_t heldWithin(int v, int low, int high) {
  return static_cast<int16_t>(std::clamp(v, low, high));
}

int16_t wrappedWithin(int v, int low, int high) {
  if (v > high) return static_cast<int16_t>(low);
  if (v < low) return static_cast<int16_t>(high);
  return static_cast<int16_t>(v);
}

// The instrument's answer to "y1" after a sensitivity or dynamic reserve change.
bool refused(Program& p) {
  int16_t answer = 0;
  QueryInteger(p, "y1$", answer);
  return answer == 1;
}

// What a sampling interval check does while the setup screen is open: the main menu opens
// it only while no magnitude/phase scan runs, and then the check only sets the settling
// time from the time constants.
void timeConstantsChanged(Program& p) {
  p.scan.settleTicks = settleTicksFor(p.lockin);
}

// The phase moved by step x |phaseStep|, back to 0 past a whole turn either way, sent and
// drawn.
void movePhase(Program& p, int step) {
  LockinState& s = p.lockin;
  s.phase += static_cast<float>(step) * std::fabs(s.phaseStep);
  if (std::fabs(s.phase) > 360.0f) s.phase = 0;
  SendPhase(p, s.phase, true);
}

// Up or Down on the phase: a key within kPhaseRepeatTicks of the one before it takes a
// step 0.1 degree larger than that one (up to 10 degrees), any other key a step of 0.1.
void phaseKey(Program& p, int step) {
  LockinState& s = p.lockin;
  const uint32_t now = p.platform.biosTicks();
  if (biosTicksSince(now, s.lastPhaseKeyTime) < kPhaseRepeatTicks) {
    s.phaseStep = std::min(s.phaseStep + kPhaseStepMin, kPhaseStepMax);
  } else {
    s.phaseStep = kPhaseStepMin;
  }
  s.lastPhaseKeyTime = now;
  movePhase(p, step);
}

// --- the settings' items ----------------------------------------------------------------
// Every item but the phase changes one code of LockinState and sends it with its command
// head; they differ only in the rules of the table below.

// How Up and Down move the code.
enum class Range {
  kHeld,     // one step, held at the ends
  kWrapped,  // one step, from one end round to the other
  kToggled,  // 0 <-> 1 whichever the key
};

// Whether the instrument is asked ("y1") if it refused the change, and when the panel's
// entry is drawn. A refused change is taken back with a beep: the instrument keeps its own
// setting, and so does the program.
enum class Refusal {
  kNotAsked,           // drawn, then sent (drawn after sending when the step reads first)
  kAskedDrawnIfTaken,  // sent, asked; drawn only when taken (a refused one stays as shown)
  kAskedDrawnAfter,    // sent, asked; drawn after, the old code again when refused
};

// What the change brings with it.
enum class Afterwards {
  kNothing,
  kSettlingTime,  // a time constant: the settling wait follows it
  kOffset,        // Rel: the output just before the switch is read as the offset (what
                  // Rel on subtracts from then on), and the offset line drawn after
};

struct SettingItem {
  LockinField field;
  int16_t LockinState::*code;
  std::string_view head;  // the command head, sent with the code plus sentOffset
  Range range;
  int low, high;
  int sentOffset;  // -1 where the instrument counts from 0 and the screen from 1
  Refusal refusal;
  Afterwards afterwards;
};

// Items 1..10; the phase (item 2) has keys of its own and no entry here.
constexpr SettingItem kSettingItems[kItems + 1] = {
    {},
    {kFieldSensitivity, &LockinState::sensitivity, "  g", Range::kHeld, 1, 24, 0,
     Refusal::kAskedDrawnIfTaken, Afterwards::kNothing},
    {},
    {kFieldTc1, &LockinState::tc1, "t1,", Range::kHeld, 1, 11, 0, Refusal::kNotAsked,
     Afterwards::kSettlingTime},
    {kFieldTc2, &LockinState::tc2, "t2,", Range::kHeld, 1, 3, -1, Refusal::kNotAsked,
     Afterwards::kSettlingTime},
    {kFieldBandpass, &LockinState::bandpass, "  b", Range::kToggled, 0, 1, 0, Refusal::kNotAsked,
     Afterwards::kNothing},
    {kFieldLineFilter, &LockinState::lineFilter, "l1,", Range::kToggled, 0, 1, 0,
     Refusal::kNotAsked, Afterwards::kNothing},
    {kFieldLineFilter2, &LockinState::lineFilter2, "l2,", Range::kToggled, 0, 1, 0,
     Refusal::kNotAsked, Afterwards::kNothing},
    {kFieldDynamicReserve, &LockinState::dynamicReserve, "  d", Range::kWrapped, 1, 3, -1,
     Refusal::kAskedDrawnAfter, Afterwards::kNothing},
    {kFieldExpand, &LockinState::expand, "  e", Range::kWrapped, 1, 2, -1, Refusal::kNotAsked,
     Afterwards::kNothing},
    {kFieldRel, &LockinState::rel, "  a", Range::kWrapped, 1, 2, -1, Refusal::kNotAsked,
     Afterwards::kOffset},
};

int16_t movedCode(const SettingItem& item, int16_t code, int step) {
  switch (item.range) {
    case Range::kHeld:
      return heldWithin(code + step, item.low, item.high);
    case Range::kWrapped:
      return wrappedWithin(code + step, item.low, item.high);
    case Range::kToggled:
      break;
  }
  return static_cast<int16_t>(code == 0 ? 1 : 0);
}

void changeSetting(Program& p, const SettingItem& item, int step) {
  LockinState& s = p.lockin;
  int16_t& code = s.*item.code;
  const int16_t was = code;
  code = movedCode(item, code, step);
  const bool drawnFirst =
      item.refusal == Refusal::kNotAsked && item.afterwards != Afterwards::kOffset;
  if (drawnFirst) DrawLockinValue(p, item.field);
  if (item.afterwards == Afterwards::kOffset) QueryReal(p, "q$", s.offset);
  SendSetting(p, item.head, code + item.sentOffset);
  bool taken = true;
  if (item.refusal != Refusal::kNotAsked && refused(p)) {
    p.platform.Beep();
    code = was;
    taken = false;
  }
  if (!drawnFirst && (taken || item.refusal == Refusal::kAskedDrawnAfter)) {
    DrawLockinValue(p, item.field);
  }
  if (item.afterwards == Afterwards::kSettlingTime) timeConstantsChanged(p);
  if (item.afterwards == Afterwards::kOffset) DrawOffset(p);
}

// Up (+1) or Down (-1) on the selected item.
void changeItem(Program& p, int step) {
  if (item(p) == kPhaseItem) {
    phaseKey(p, step);
  } else {
    changeSetting(p, kSettingItems[item(p)], step);
  }
}

void moveMarker(Program& p, int step) {
  drawMarker(p, false);
  p.lockin.setupItem = wrappedWithin(item(p) + step, 1, kItems);
  drawMarker(p, true);
}

// Home, PgUp and PgDn: the phase to 0, or a quarter turn up or down.
void phaseJump(Program& p, int k) {
  if (item(p) != kPhaseItem) return;
  LockinState& s = p.lockin;
  if (k == key::kHome) {
    s.phase = 0;
    SendPhase(p, s.phase, true);
    return;
  }
  s.phaseStep = kPhaseQuarter;
  movePhase(p, k == key::kPgUp ? +1 : -1);
}

}  // namespace

void LockinSetup(Program& p) {
  LockinState& s = p.lockin;
  // The demonstration instrument's answers never change: nothing to refresh from it.
  s.panelMode = p.link.transportSelector == selector::kDemonstration ? 0 : 2;
  s.phaseStep = kPhaseStepMin;

  bool draw = true;
  for (bool open = true; open;) {
    if (draw) {
      drawSetupPart(p);
      drawMarker(p, true);
      draw = false;
    }
    SetTextStyle(p, kStyleNormal);
    const int k = p.platform.PollKey();
    runIdleStep(p);
    switch (k) {
      case key::kLeft:
        moveMarker(p, -1);
        break;
      case key::kRight:
        moveMarker(p, +1);
        break;
      case key::kUp:
        changeItem(p, +1);
        break;
      case key::kDown:
        changeItem(p, -1);
        break;
      case key::kPgUp:
      case key::kPgDn:
      case key::kHome:
        phaseJump(p, k);
        break;
      case key::kF1:
        if (SettingsFileMenu(p) == SettingsFileOutcome::kLeaveSetup) {
          open = false;
        } else {
          draw = true;
        }
        break;
      case key::kEsc:
        open = false;
        break;
      default:
        break;
    }
  }

  // The file work gives the hooks back when it is done; installing them again when they
  // are in would drop a tick that fell due since the last yield.
  if (!p.scan.hooksInstalled) installTimerHooks(p);
  SetTextStyle(p, kStyleNormal);
  drawMarker(p, false);
  if (s.panelMode != 0) s.panelMode = 1;
}

}  // namespace px
