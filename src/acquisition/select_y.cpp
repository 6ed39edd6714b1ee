// Select Y (F3): the panel that chooses which of the ten measured quantities the scan
// records, the rule that binds each chosen quantity to one of the three traces, applying the
// choice to the trace store (a newly bound trace gets the default Y scale of its quantity,
// display/default_scale.h).
//
// The panel's instruction lines stand in the lower-left box, over the lock-in panel, so the
// dialogue clears both lower boxes and draws the lock-in panel again when it leaves. While it
// is open the lock-in panel's refresh is held back (the changed-flags stay set), so that the
// refresh does not write the panel's fields over the instruction lines.
#include "acquisition/select_y.h"

#include <algorithm>
#include <string>

#include "acquisition/scan_control.h"
#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/message_table.h"
#include "core/program.h"
#include "display/default_scale.h"
#include "display/live_plot.h"
#include "display/status_area.h"
#include "link/lockin_queries.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr int kItems = 10;  // the measurable quantities, codes 1..10

struct ItemPlace {
  int labelX, labelY, markerX, markerY;
};
constexpr ItemPlace kPlaces[kItems + 1] = {
    {0, 0, 0, 0},         {397, 285, 406, 270}, {460, 285, 469, 270}, {532, 285, 541, 270},
    {604, 285, 622, 270}, {397, 315, 406, 300}, {442, 315, 451, 300}, {487, 315, 496, 300},
    {532, 315, 541, 300}, {577, 315, 586, 300}, {622, 315, 631, 300}};

constexpr char kMarker = '\x19';  // the down arrow of the PC character set

size_t at(int k) {
  return static_cast<size_t>(k);
}

bool isFree(int code) {
  return code > 10;
}

int lowestFreeTrace(const SelectYWork& w) {
  for (int m = 1; m <= 3; ++m) {
    if (isFree(w.pendingQuantity[m])) return m;
  }
  return 0;
}

SelectYWork workingCopies(const Program& p) {
  const TraceStore& t = p.store;
  SelectYWork w{};
  for (int k = 1; k <= 3; ++k) {
    int q = t.quantity[at(k)];
    w.pendingQuantity[k] = q >= 1 && q <= 10 ? q : kEmpty;  // derived traces count as free
  }
  for (int q = 1; q <= kItems; ++q) {
    int k = t.quantityTrace[at(q)];
    w.pendingTrace[q] = k >= 1 && k <= 3 ? k : 0;
  }
  w.pendingCount = std::clamp<int>(t.recordedCount, 0, 3);
  return w;
}

void drawItem(Program& p, const SelectYWork& w, int q) {
  SetTextStyle(p, w.pendingTrace[q] != 0 ? kStyleHighlight : kStyleNormal);
  DrawText(p, kPlaces[q].labelX, kPlaces[q].labelY, labelLength(q), labelOf(q));
  SetTextStyle(p, kStyleNormal);
}

void drawMarker(Program& p, int q, char c) {
  DrawText(p, kPlaces[q].markerX, kPlaces[q].markerY, 1, std::string(1, c));
}

void drawPanel(Program& p, const SelectYWork& w) {
  ClearMenuBox(p);
  ClearPanelBox(p);
  for (int q = 1; q <= kItems; ++q) drawItem(p, w, q);
  drawMarker(p, 1, kMarker);
  DrawText(p, 27, 285, 34, "Use Keypad to Select Stored Values");
  DrawText(p, 90, 305, 20, "Type <CR> When Ready");
}

// Up or Down on item q: selects it (when a trace is free for it) or deselects it.
void toggleItem(Program& p, SelectYWork& w, int q) {
  if (w.pendingTrace[q] == 0) {
    int k = assignTrace(p, w, q);
    if (k == 0) {
      p.platform.Beep();
      return;
    }
    w.pendingTrace[q] = k;
    w.pendingQuantity[k] = q;
    w.pendingCount += 1;
  } else {
    w.pendingQuantity[w.pendingTrace[q]] = kEmpty;
    w.pendingTrace[q] = 0;
    w.pendingCount -= 1;
  }
  drawItem(p, w, q);
}

void applySelection(Program& p, const SelectYWork& w) {
  TraceStore& t = p.store;
  t.recordedCount = static_cast<int16_t>(w.pendingCount);
  for (int q = 1; q <= kItems; ++q)
    t.quantityTrace[at(q)] = static_cast<int16_t>(w.pendingTrace[q]);
  p.scan.quadratureScan = 0;
  bool changed = false;
  for (int k = 1; k <= 3; ++k) {
    const int q = w.pendingQuantity[k];
    if (q <= 2) p.scan.quadratureScan = 1;
    if (q == t.quantity[at(k)]) continue;
    changed = true;
    t.quantity[at(k)] = static_cast<int16_t>(q);
    if (q >= 1 && q <= 10) defaultScale(t, k, QueryScaleReading(p, q));
    for (int s = 1; s <= 2; ++s) {
      if (t.slotTrace[at(s)] != k) continue;
      EraseSlotLabels(p, s);
      t.slotTrace[at(s)] = 4;
    }
    t.clearColumn(k);
    if (t.shown[at(k)]) t.shownCount = static_cast<int16_t>(std::max(t.shownCount - 1, 0));
    t.shown[at(k)] = 0;
  }
  // A trace of the memory went: the memory is not what any file holds.
  if (changed && t.nextIndex > 1) noteMemoryChanged(p);
  if (changed) noteMemoryRenewed(p);
  if (t.freshClock == 0) redrawWindow(p);
}

// The selection the program starts with: the output in trace 1, scaled for the instrument's
// sensitivity.
void startupSelection(Program& p) {
  TraceStore& t = p.store;
  t.quantity[1] = kOutput;
  t.quantity[2] = kEmpty;
  t.quantity[3] = kEmpty;
  t.quantityTrace.fill(0);
  t.quantityTrace[kOutput] = 1;
  t.recordedCount = 1;
  p.scan.quadratureScan = 0;
  defaultScale(t, 1, QueryScaleReading(p, kOutput));
}

}  // namespace

int assignTrace(const Program& p, SelectYWork& w, int q) {
  const TraceStore& t = p.store;
  int j = 0;
  for (int k = 1; k <= 3 && j == 0; ++k) {
    if (t.quantity[at(k)] == q) j = k;
  }
  if (j == 0) return lowestFreeTrace(w);
  if (isFree(w.pendingQuantity[j])) return j;
  // The trace that holds q's samples is pending for another quantity: that one moves to a
  // free trace, so q gets its own data back.
  const int other = w.pendingQuantity[j];
  const int m = lowestFreeTrace(w);
  if (m == 0) return 0;
  w.pendingTrace[other] = m;
  w.pendingQuantity[m] = other;
  return j;
}

void selectY(Program& p, bool startup) {
  if (startup) {
    startupSelection(p);
    return;
  }
  SelectYWork w = workingCopies(p);
  int cursorItem = 1;
  const int16_t panelMode = p.lockin.panelMode;
  p.lockin.panelMode = 0;
  drawPanel(p, w);

  bool apply = false;
  for (bool waiting = true; waiting;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kUp, key::kDown, key::kLeft, key::kRight, key::kEnter, key::kEsc, key);
    switch (which) {
      case 1:
      case 2:
        toggleItem(p, w, cursorItem);
        break;
      case 3:
      case 4:
        drawMarker(p, cursorItem, ' ');
        cursorItem += which == 3 ? -1 : 1;
        if (cursorItem < 1) cursorItem = kItems;
        if (cursorItem > kItems) cursorItem = 1;
        drawMarker(p, cursorItem, kMarker);
        break;
      case 5:
        if (w.pendingCount == 0) {
          ShowMessage(p, msg::kSelectAtLeastOne);
        } else {
          apply = true;
          waiting = false;
        }
        break;
      default:
        waiting = false;
        break;
    }
  }
  if (apply) applySelection(p, w);

  p.lockin.panelMode = panelMode;
  ClearPanelBox(p);
  ClearMenuBox(p);
  DrawStatusArea(p, 0);
  showLockinPanel(p);
}

}  // namespace px
