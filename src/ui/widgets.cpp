// The waiting widgets: the message box, the wait for one of six keys, the two-option
// chooser, the trace chooser, the cursor picker over the plot and the timed pause. All but
// the message box run the program's idle step on every pass.
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "core/units.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

void ShowMessage(Program& p, int n) {
  p.store.scanStopped = 1;
  stopSampling(p);
  p.platform.Beep();
  SaveMessageArea(p);
  DrawPanel(p);
  SetPanelStyle(p);
  const MessageEntry& m = messageEntry(n);
  DrawText(p, 360 - (9 * m.length) / 2, 140, m.length, m.text);
  DrawText(p, 297, 180, 14, "<CR> to Resume");
  SetTextStyle(p, kStyleNormal);
  // The scan is stopped: the wait runs no idle step.
  while (p.platform.PollKey() != key::kEnter) {
  }
  EraseBox(p, 200, 100, 519, 200);
  RestoreMessageArea(p);
}

int WaitForKeys(Program& p, int k1, int k2, int k3, int k4, int k5, int k6, int& key) {
  const int codes[6] = {k1, k2, k3, k4, k5, k6};
  SetTextStyle(p, kStyleNormal);
  for (;;) {
    int c = p.platform.PollKey();
    key = c;
    runIdleStep(p);
    for (int i = 0; i < 6; ++i) {
      if (c == codes[i]) return i + 1;
    }
  }
}

Outcome TwoWayChoice(Program& p, bool& state, std::string_view text1, int count1,
                     std::string_view text2, int count2, int x, int y) {
  const int x2 = x + 70 + 9 * std::max(0, count1 - 5);
  for (;;) {
    SetTextStyle(p, state ? kStyleHighlight : kStyleNormal);
    DrawText(p, x, y, count1, text1);
    SetTextStyle(p, state ? kStyleNormal : kStyleHighlight);
    DrawText(p, x2, y, count2, text2);
    int key = 0;
    int which =
        WaitForKeys(p, key::kLeft, key::kRight, key::kEsc, key::kEnter, key::kEsc, key::kEsc, key);
    SetTextStyle(p, kStyleNormal);
    if (which == 3) return Outcome::kCancelled;
    if (which == 4) return Outcome::kAccepted;
    state = !state;
  }
}

int NextEligibleTrace(const Program& p, int start, bool onlyShown, int direction) {
  const TraceStore& s = p.store;
  int i = start;
  // Three steps visit every trace once; with none eligible the walk stops there.
  for (int step = 0; step < 3; ++step) {
    i += direction;
    if (i <= 0) i = 3;
    if (i >= 4) i = 1;
    size_t k = static_cast<size_t>(i);
    if (s.quantity[k] != kEmpty && (!onlyShown || s.shown[k] != 0)) break;
  }
  return i;
}

Outcome SelectArray(Program& p, int& trace, bool onlyShown) {
  if (onlyShown) {
    if (p.store.shownCount == 0) return Outcome::kNone;
    trace = NextEligibleTrace(p, trace - 1, true, +1);
    if (p.store.shownCount == 1) return Outcome::kAccepted;
  } else {
    trace = NextEligibleTrace(p, trace - 1, false, +1);
    if (NextEligibleTrace(p, trace, false, +1) == trace) return Outcome::kAccepted;
  }
  p.platform.Beep();
  int current = trace;
  uint32_t t0 = p.platform.biosTicks();
  for (;;) {
    int c = p.platform.PollKey();
    runIdleStep(p);
    // The label blinks: drawn exclusive-or every fifth tick.
    if (biosTicksSince(p.platform.biosTicks(), t0) > 4) {
      SetTextStyle(p, kStyleXor);
      t0 = p.platform.biosTicks();
      DrawTraceLabel(p, current);
    }
    if (c != key::kLeft && c != key::kRight && c != key::kEnter && c != key::kEsc) continue;
    // The label's resting look before anything else happens.
    bool shown = p.store.shown[static_cast<size_t>(current)] != 0;
    SetTextStyle(p, shown ? kStyleHighlight : kStyleNormal);
    DrawTraceLabel(p, current);
    SetTextStyle(p, kStyleNormal);
    if (c == key::kEsc) return Outcome::kCancelled;
    if (c == key::kEnter) {
      trace = current;
      return Outcome::kAccepted;
    }
    current = NextEligibleTrace(p, current, onlyShown, c == key::kLeft ? -1 : +1);
  }
}

Outcome PickPosition(Program& p, int& position, float& fraction) {
  int step = 2;
  DrawCursorLine(p, position);
  for (;;) {
    uint32_t t0 = p.platform.biosTicks();
    int key = 0;
    int which = WaitForKeys(p, key::kLeft, key::kRight, key::kEnter, key::kEsc, key::kHome,
                            key::kPgUp, key);
    switch (which) {
      case 1:
      case 2:
        // Keys that follow each other within 7 ticks (a held key) move ever faster.
        step = biosTicksSince(p.platform.biosTicks(), t0) < 7 ? std::min(step + 2, 20) : 2;
        DrawCursorLine(p, position);
        position = std::clamp(which == 1 ? position - step : position + step, 0, 623);
        DrawCursorLine(p, position);
        break;
      case 5:
      case 6:
        DrawCursorLine(p, position);
        position = which == 5 ? 0 : 623;
        DrawCursorLine(p, position);
        break;
      case 3:
        fraction = static_cast<float>(position) / 623.0f;
        return Outcome::kAccepted;
      default:
        DrawCursorLine(p, position);
        return Outcome::kCancelled;
    }
  }
}

void TimedPause(Program& p, float seconds) {
  const uint32_t start = p.platform.biosTicks();
  const double ticks = std::floor(static_cast<double>(seconds) / kPauseSecondsPerTick);
  const int64_t n = ticks > 0 ? static_cast<int64_t>(std::min(ticks, 1.0e9)) : 0;
  for (;;) {
    int64_t now = p.platform.biosTicks();
    if (now < start) now += 65536;  // the low word wrapped meanwhile
    if (now - start > n) return;
    runIdleStep(p);
    if (p.platform.PollKey() == key::kEsc) return;
  }
}

}  // namespace px
