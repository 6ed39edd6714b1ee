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

void sendFilter(Program& p, LockinField field, int16_t& state, std::string_view head) {
  state = state == 0 ? 1 : 0;
  DrawLockinValue(p, field);
  SendSetting(p, head, state);
  SetTextStyle(p, kStyleNormal);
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

// Up (+1) or Down (-1) on the selected item.
void changeItem(Program& p, int step) {
  LockinState& s = p.lockin;
  switch (item(p)) {
    case 1: {
      const int16_t was = s.sensitivity;
      s.sensitivity = heldWithin(s.sensitivity + step, 1, 24);
      SendSetting(p, "  g", s.sensitivity);
      if (refused(p)) {
        // The instrument keeps its own setting; so does the panel.
        p.platform.Beep();
        s.sensitivity = was;
      } else {
        DrawLockinValue(p, kFieldSensitivity);
      }
      break;
    }
    case 2:
      phaseKey(p, step);
      break;
    case 3:
      s.tc1 = heldWithin(s.tc1 + step, 1, 11);
      DrawLockinValue(p, kFieldTc1);
      SendSetting(p, "t1,", s.tc1);
      timeConstantsChanged(p);
      break;
    case 4:
      s.tc2 = heldWithin(s.tc2 + step, 1, 3);
      DrawLockinValue(p, kFieldTc2);
      SendSetting(p, "t2,", s.tc2 - 1);
      timeConstantsChanged(p);
      break;
    case 5:
      sendFilter(p, kFieldBandpass, s.bandpass, "  b");
      break;
    case 6:
      sendFilter(p, kFieldLineFilter, s.lineFilter, "l1,");
      break;
    case 7:
      sendFilter(p, kFieldLineFilter2, s.lineFilter2, "l2,");
      break;
    case 8: {
      const int16_t was = s.dynamicReserve;
      s.dynamicReserve = wrappedWithin(s.dynamicReserve + step, 1, 3);
      SendSetting(p, "  d", s.dynamicReserve - 1);
      if (refused(p)) {
        p.platform.Beep();
        s.dynamicReserve = was;
      }
      DrawLockinValue(p, kFieldDynamicReserve);
      break;
    }
    case 9:
      s.expand = wrappedWithin(s.expand + step, 1, 2);
      DrawLockinValue(p, kFieldExpand);
      SendSetting(p, "  e", s.expand - 1);
      break;
    case 10:
      s.rel = wrappedWithin(s.rel + step, 1, 2);
      // The output just before the switch: what Rel on subtracts from then on.
      QueryReal(p, "q$", s.offset);
      SendSetting(p, "  a", s.rel - 1);
      DrawLockinValue(p, kFieldRel);
      DrawOffset(p);
      break;
    default:
      break;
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
