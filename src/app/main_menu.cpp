// The main loop and its key dispatch, the main screen and the function-key menu.
//
// Key codes are PollKey's byte minus 58 (core/key_codes.h). While a scan that records
// magnitude or phase runs, only F1 works; while another scan runs, F1..F10 work and the plot
// keys are ignored; while stopped, everything works.
#include "app/main_menu.h"

#include "acquisition/scan_control.h"
#include "acquisition/select_y.h"
#include "acquisition/time_base.h"
#include "analysis/scale_y.h"
#include "app/other_menu.h"
#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "dac/program_da.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "display/status_area.h"
#include "files/rescue_file.h"
#include "files/store_recall.h"
#include "lockin/lockin_setup.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "xy/xy_format.h"

namespace px {

namespace {

// The commands behind F2..F10. Those that stop a running scan before their screen opens say
// so here; the others leave it running (their waits keep the idle step going). A command
// without a screen yet does nothing.
struct MenuCommand {
  int code;
  void (*run)(Program&);
  bool stopsScan;
};

constexpr MenuCommand kCommands[] = {
    {menu::kF2, xyFormat, true},                        // X-Y Format
    {menu::kF3, [](Program& p) { selectY(p); }, true},  // Select Y
    {menu::kF4, storeRecall, true},                     // Store/Recall
    {menu::kF5, scaleX, true},                          // Scale X
    {menu::kF6, LockinSetup, false},                    // Lockin Setup
    {menu::kF7, scaleY, false},                         // Scale Y
    {menu::kF8, programDA, false},                      // Program D/A
    {menu::kF9, resetScan, false},   // Reset Scan: it stops the scan as part of its work
    {menu::kF10, otherMenu, false},  // Other
};

// The live plot's keys and the trace toggles, only while the scan is stopped.
struct PlotKey {
  int code;
  void (*run)(Program&, int code);
};

constexpr PlotKey kPlotKeys[] = {
    {menu::kHome, scrollKey},   // the window ends at the present time
    {menu::kPgUp, scrollKey},   // the window starts at the scan's start
    {menu::kLeft, scrollKey},   // later in time
    {menu::kRight, scrollKey},  // earlier in time
    {menu::kEnd, [](Program& p, int) { toggleShown(p, 1); }},
    {menu::kDown, [](Program& p, int) { toggleShown(p, 2); }},
    {menu::kPgDn, [](Program& p, int) { toggleShown(p, 3); }},
};

void runCommand(Program& p, const MenuCommand& c) {
  if (c.run == nullptr) return;
  if (c.stopsScan) stopScan(p);
  c.run(p);
}

}  // namespace

void mainLoop(Program& p) {
  for (;;) {
    runIdleStep(p);
    DispatchKey(p);
  }
}

void DispatchKey(Program& p) {
  const int k = p.platform.PollKey();
  if (k == key::kNone) return;
  const int code = k - menu::kOffset;
  if (code == menu::kF1) {
    runStop(p);
    return;
  }
  const TraceStore& t = p.store;
  for (const MenuCommand& c : kCommands) {
    if (c.code != code) continue;
    if (p.scan.quadratureScan != 0 && t.scanStopped != 1) return;
    runCommand(p, c);
    DrawMenu(p);
    return;
  }
  if (t.scanStopped == 0) return;
  plotKey(p, code);
}

void plotKey(Program& p, int code) {
  for (const PlotKey& key : kPlotKeys) {
    if (key.code == code) key.run(p, code);
  }
}

void DrawMainScreen(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  const ScreenState& s = p.screen;
  ClearScreen(p);
  kit.FrameRect(s.plotFrame);
  kit.FrameRect(s.lowerRightBox);
  kit.FrameRect(s.lowerLeftBox);
  DrawStatusArea(p, 0);
  const TraceStore& t = p.store;
  for (int slot = 1; slot <= 2; ++slot) {
    int k = t.slotTrace[static_cast<size_t>(slot)];
    if (k >= 1 && k <= 3 && t.shown[static_cast<size_t>(k)]) {
      drawYAxis(p, slot, t.yOrigin[static_cast<size_t>(k)], t.ySpan[static_cast<size_t>(k)], k);
    }
  }
  drawTimeAxis(p);
  DrawWindowTime(p);
  showLockinPanel(p);
}

void DrawMenu(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  ClearMenuBox(p);
  Rect column;
  GraphicsKit::SetRect(column, 480, 255, 575, 340);
  kit.PaintRect(column);
  SetPanelStyle(p);
  for (int r = 0; r < 5; ++r) {
    std::string keys = "F1  F2";
    keys[1] = static_cast<char>('0' + 2 * r + 1);
    if (r < 4) {
      keys[5] = static_cast<char>('0' + 2 * r + 2);
    } else {
      keys = "F9  F10";
    }
    DrawText(p, 501, 270 + 15 * r, static_cast<int>(keys.size()), keys);
  }
  Rect frame;
  GraphicsKit::SetRect(frame, 483, 258, 572, 337);
  kit.FrameRect(frame);
  SetTextStyle(p, kStyleNormal);

  DrawRunStop(p, p.store.scanStopped != 0);
  DrawText(p, 590, 270, 10, "X-Y Format");
  DrawText(p, 393, 285, 8, "Select Y");
  DrawText(p, 590, 285, 12, "Store/Recall");
  DrawText(p, 402, 300, 7, "Scale X");
  DrawText(p, 590, 300, 12, "Lockin Setup");
  DrawText(p, 402, 315, 7, "Scale Y");
  DrawText(p, 590, 315, 11, "Program D/A");
  DrawText(p, 375, 330, 10, "Reset Scan");
  DrawText(p, 590, 330, 5, "Other");
  for (int y = 273; y <= 333; y += 15) {
    for (int x = 360; x <= 715; x += 5) kit.DrawDot(x, y);
  }
}

void ShutDown(Program& p) {
  removeTimerHooks(p);
  // Ended while the X-Y display shows a region sorted by its X array: the memory goes back
  // into time order before anything is saved from it.
  restoreTimeOrder(p);
  // Ended without the user's say (a closed window, a stop signal, the end of a script): what
  // the memory holds unsaved goes into a rescue file first.
  const std::string rescued = rescueUnsavedSamples(p);
  LeaveGraphics(p);
  if (!rescued.empty()) {
    p.platform.keepEndingInView();  // where the samples went must not vanish with the window
    p.platform.console(rescued);
  }
  p.platform.console("End of PX730 Program");
  p.platform.exit(0);
}

}  // namespace px
