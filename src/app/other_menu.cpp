// The Other menu: eight items on F1..F8, drawn again after each one returns, and <Esc> back
// to the main menu. While the scan is stopped the live plot's keys and the trace toggles work
// here as they do in the main menu.
#include "app/other_menu.h"

#include <string>

#include "analysis/calculator.h"
#include "analysis/copy_trace.h"
#include "analysis/cursor_zoom.h"
#include "analysis/smoothing.h"
#include "app/main_menu.h"
#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/program.h"
#include "lockin/autophase_autogain.h"
#include "platform/platform.h"
#include "print/printer_plot.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

// The points the printer plot covers: every stored one, set again whenever the menu is
// drawn.
struct PrintRange {
  int first = 1;
  int last = 0;
};

void exitToDos(Program& p, const PrintRange&) {
  ClearMenuBox(p);
  DrawText(p, 370, 300, 8, "Confirm:");
  bool yes = false;  // "No" is preselected
  if (TwoWayChoice(p, yes, "Yes", 3, "No", 2, 450, 300) != Outcome::kAccepted || !yes) return;
  // Leaving is the user's own decision: the samples the memory holds unsaved are given up.
  // Marking the memory clean removes the journal, so ShutDown writes no rescue file.
  noteMemoryClean(p);
  ShutDown(p);
}

struct Item {
  int code;
  void (*run)(Program&, const PrintRange&);
};

constexpr Item kItems[] = {
    // Smooth: one trace after another until the user leaves with <Esc>.
    {menu::kF1,
     [](Program& p, const PrintRange&) {
       while (!smoothingDialogue(p)) {
       }
     }},
    {menu::kF2, [](Program& p, const PrintRange& r) { printerPlot(p, r.first, r.last); }},
    {menu::kF3, [](Program& p, const PrintRange&) { calculator(p); }},
    {menu::kF4, [](Program& p, const PrintRange&) { copyTrace(p); }},
    {menu::kF5, [](Program& p, const PrintRange&) { Autophase(p); }},
    {menu::kF6, [](Program& p, const PrintRange&) { cursorMenu(p); }},
    {menu::kF7, [](Program& p, const PrintRange&) { Autogain(p); }},
    {menu::kF8, exitToDos},
};

}  // namespace

void drawOtherMenu(Program& p) {
  SetTextStyle(p, kStyleNormal);
  PenToForeground(p);
  ClearMenuBox(p);
  for (int k = 1; k <= 4; ++k) {
    std::string keys = "F1  F2";
    keys[1] = static_cast<char>('0' + 2 * k - 1);
    keys[5] = static_cast<char>('0' + 2 * k);
    DrawText(p, 501, 255 + 15 * k, 6, keys);
  }
  DrawText(p, 411, 270, 6, "Smooth");
  DrawText(p, 590, 270, 7, "Printer");
  DrawText(p, 375, 285, 10, "Calculator");
  DrawText(p, 590, 285, 4, "Copy");
  DrawText(p, 384, 300, 9, "Autophase");
  DrawText(p, 590, 300, 6, "Cursor");
  DrawText(p, 393, 315, 8, "Autogain");
  DrawText(p, 590, 315, 11, "Exit to DOS");
  DrawText(p, 414, 343, 28, "<Esc> to Return to Main Menu");
  GraphicsKit& kit = p.platform.kit();
  for (int y = 273; y <= 318; y += 15) {
    for (int x = 360; x <= 719; x += 5) kit.DrawDot(x, y);
  }
}

void otherMenu(Program& p) {
  for (;;) {
    PrintRange range;
    range.last = p.store.pointCount();
    drawOtherMenu(p);
    const Item* chosen = nullptr;
    while (chosen == nullptr) {
      const int k = p.platform.PollKey();
      runIdleStep(p);
      if (k == key::kNone) continue;
      if (k == key::kEsc) return;
      const int code = k - menu::kOffset;
      for (const Item& item : kItems) {
        if (item.code == code) chosen = &item;
      }
      if (chosen == nullptr && p.store.scanStopped != 0) plotKey(p, code);
    }
    chosen->run(p, range);
  }
}

}  // namespace px
