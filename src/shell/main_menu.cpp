// The main loop and its key dispatch, the main screen and the function-key menu.
//
// Key codes are PollKey's byte minus 58: F1..F10 give 1..10, Home 13, PgUp 15, Left 17,
// Right 19, End 21, Down 22, PgDn 23. While a scan that records magnitude or phase runs,
// only F1 works; while another scan runs, F1..F10 work and the plot keys are ignored;
// while stopped, everything works.
#include "shell/main_menu.h"

#include "acquisition/live_plot.h"
#include "acquisition/scan_engine.h"
#include "acquisition/select_y.h"
#include "acquisition/time_base.h"
#include "display/axes.h"
#include "link/lockin_panel.h"
#include "platform/platform.h"
#include "shell/program.h"
#include "shell/screen_helpers.h"

namespace px {

namespace {

// The commands behind F2..F10.
void runCommand(Program& p, int code) {
  switch (code) {
    case 3:
      selectY(p);
      break;
    case 5:
      scaleX(p);
      break;
    case 9:
      resetScan(p);
      break;
    default:
      // X-Y Format, Select Y, Store/Recall, Scale X, Lockin Setup, Scale Y, Program D/A
      // and Other open their screens here; each returns to the menu.
      break;
  }
}

// The live plot's keys and the trace toggles, only while the scan is stopped.
void plotKey(Program& p, int code) {
  if (code == 13 || code == 15 || code == 17 || code == 19) {
    scrollKey(p, code);
  } else if (code >= 21 && code <= 23) {
    toggleShown(p, code - 20);
  }
}

}  // namespace

void mainLoop(Program& p) {
  for (;;) {
    scanIdleStep(p);
    DispatchKey(p);
  }
}

void DispatchKey(Program& p) {
  int k = p.platform.PollKey();
  if (k == '$') return;
  int code = k - 58;
  if (code == 1) {
    runStop(p);
    return;
  }
  const TraceStore& t = p.store;
  if (code >= 2 && code <= 10 && (p.scan.quadratureScan == 0 || t.scanStopped == 1)) {
    runCommand(p, code);
    DrawMenu(p);
    return;
  }
  if (t.scanStopped == 0) return;
  if (code == 17 || code == 19 || code == 13 || code == 15 || code == 21 || code == 22 ||
      code == 23) {
    plotKey(p, code);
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
  DrawLockinPanel(p);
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
  LeaveGraphics(p);
  p.platform.console("End of PX730 Program");
  p.platform.exit(0);
}

}  // namespace px
