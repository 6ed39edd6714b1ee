// PX730's start-up, strictly in order: the configuration file, the adaptor report and the
// graphics set-up, the transport and the greeting, the empty trace memory and scan clock,
// the title, the main screen and menu, and in demonstration mode the notice.
#include "app/startup.h"

#include "acquisition/scan_control.h"
#include "acquisition/scan_engine.h"
#include "acquisition/select_y.h"
#include "app/configuration.h"
#include "app/instrument_line.h"
#include "app/link_lost.h"
#include "app/main_menu.h"
#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "core/units.h"
#include "files/journal.h"
#include "files/live_csv.h"
#include "formats/config_file.h"
#include "link/lockin_link.h"
#include "platform/kit/adaptors.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"
#include "xy/xy_format.h"

namespace px {

namespace {

[[noreturn]] void stopProgram(Program& p) {
  p.platform.console("Stop - Program terminated.");
  p.platform.exit(1);
}

}  // namespace

void KitStartup(Program& p, int& deviceCode, int& mouseCode) {
  GraphicsKit& kit = p.platform.kit();
  deviceCode = 0;
  mouseCode = 0;
  if (kit.DriverStatus() < 0) {
    p.platform.console("");
    p.platform.console(" ERROR - graphics kit driver not installed!");
    p.platform.console("");
    stopProgram(p);
  }
  KitSwitches switches = scanKitSwitches(p.platform.switchText());
  deviceCode = switches.device;
  mouseCode = switches.mouse;
  if (deviceCode == 0) deviceCode = detectAdaptor(kit.QueryAdaptors());
  if (mouseCode == 0) mouseCode = detectMouse(static_cast<uint32_t>(kit.DriverStatus()));

  // The report the kit's start-up prints; there is no prompt to wait for, since the
  // choice cannot be changed here anyway.
  const Adaptor* adaptor = findAdaptor(deviceCode);
  const char* mouse = mouseLine(mouseCode);
  p.platform.console("");
  p.platform.console(adaptor ? adaptor->line : " *** No graphics adaptors located ***");
  p.platform.console(mouse ? mouse : " *** No mouse ports located ***");
  p.platform.console("");
}

void InitGraphics(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  ScreenState& s = p.screen;
  int device = 0, mouse = 0;
  KitStartup(p, device, mouse);
  s.deviceCode = static_cast<int16_t>(device);
  s.mouseCode = static_cast<int16_t>(mouse);
  kit.StartGraphics(-device);
  int mode = 0, pages = 0;
  kit.QueryMode(mode, pages);
  if (mode == kMonochromeMode) s.deviceCode = kMonochromeDevice;

  for (int i = 1; i <= 5; ++i)
    s.colorTable[static_cast<size_t>(i)] = p.link.colorTable[static_cast<size_t>(i - 1)];
  if (kit.QueryColors() == 1) {
    for (int i = 2; i <= 5; ++i) s.colorTable[static_cast<size_t>(i)] = 1;
  }
  kit.SetInitialMode(0);
  kit.SetBackColor(s.colorTable[1]);
  kit.SetPenColor(s.colorTable[2]);
  kit.SetDisplay(256);
  kit.GetScreenRect(s.screenRect);
  kit.EraseRect(s.screenRect);
  SetTextStyle(p, kStyleNormal);
  if (s.deviceCode != kMonochromeDevice) {
    GraphicsKit::SetRect(s.virtualScreen, 0, 0, 719, 347);
    kit.SetVirtualRect(s.virtualScreen);
  }
  kit.GetScreenRect(s.screenRect);
  GraphicsKit::SetRect(s.plotFrame, 47, 45, 672, 215);
  GraphicsKit::SetRect(s.plotInterior, 47, 45, 672, 215);
  GraphicsKit::PrepareRect(s.plotInterior);
  GraphicsKit::InsetRect(s.plotInterior, 1, 1);
  // The time axis starts at the interior's first column: t = windowStart is its device column
  // (48 on the 720 x 348 adaptor, 42 on a 640-wide one).
  s.plotXOrigin = static_cast<int16_t>(kit.DeviceColumn(s.plotInterior.left));
  GraphicsKit::SetRect(s.lowerLeftBox, 0, 250, 360, 347);
  GraphicsKit::SetRect(s.lowerRightBox, 360, 250, 719, 347);
  GraphicsKit::SetRect(s.centreBox, 203, 103, 516, 197);
}

void ReadConfiguration(Program& p, InstrumentLine& line) {
  Platform& platform = p.platform;
  if (!platform.dos().fileExists(kConfigFileName)) {
    platform.Beep();
    platform.console("Cannot Find PX730.CFG");
    platform.console("Use PX7CFG.EXE to Create a Configuration File");
    stopProgram(p);
  }
  // All three records are read and checked before graphics start, so that a damaged file
  // is reported on the console and nothing else happens.
  std::string error;
  if (!readConfigFile(platform.dos(), p.link, error)) {
    platform.console(error);
    stopProgram(p);
  }
  // A journal left by a run that died becomes a rescue file before anything else.
  recoverJournals(p);
  // The transport is opened before the window appears, so that a device that cannot be
  // opened is reported on the console.
  if (!line.start(p, error)) {
    platform.console(error);
    stopProgram(p);
  }
  InitGraphics(p);

  greetLockin(p);
  TraceStore& t = p.store;
  for (int n = 0; n <= 3; ++n) t.clearColumn(n);
  t.plottedUpTo = 1;
  resetScanClock(p);
}

void SetUpScreen(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  ClearScreen(p);
  kit.SetPenColor(p.screen.colorTable[5]);
  DrawPanel(p);
  PenToForeground(p);
  SetPanelStyle(p);
  DrawText(p, 320, 120, 9, "P X 7 3 0");
  DrawText(p, 342, 135, 6, "v 2.00");
  SetTextStyle(p, kStyleNormal);

  installTimerHooks(p);
  p.screen.titleShowing = true;
  TimedPause(p, 2.5f);
  removeTimerHooks(p);
  p.screen.titleShowing = false;

  selectY(p, true);
  DrawMainScreen(p);
  DrawMenu(p);
  installTimerHooks(p);
  if (p.link.transportSelector == selector::kDemonstration) ShowDemoNotice(p);
}

void ShowDemoNotice(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  DrawPanel(p);
  SetPanelStyle(p);
  DrawText(p, 279, 120, 18, "Demonstration Mode");
  kit.MoveTo(279, 123);
  kit.LineTo(441, 123);
  DrawText(p, 243, 140, 26, "Before Connecting an LA320");
  DrawText(p, 257, 155, 23, "You Must Run PX7CFG.EXE");
  DrawText(p, 248, 180, 25, "Press any Key to Continue");
  while (p.platform.PollKey() == key::kNone) {
  }
  SetTextStyle(p, kStyleNormal);
  ClearPlot(p);
}

void installProgramHooks(Program& p) {
  p.hooks.idleStep = [](Program& q) {
    scanIdleStep(q);
    updateWindowTitle(q);
  };
  p.hooks.tickHandler = onTick;
  p.hooks.linkLost = [](Program& q) { LinkLost(q); };
  p.hooks.redrawMainScreen = DrawMainScreen;
  installXyHooks(p);
}

int runPx730(Program& p, const std::string& csvPath) {
  p.platform.setQuitHandler([&p] { ShutDown(p); });
  installProgramHooks(p);
  Journal journal;
  attachJournal(p, journal);
  LiveCsv csv(csvPath);
  if (!csvPath.empty()) attachLiveCsv(p, csv);
  InstrumentLine line;
  // A lost link names what was tried.
  p.hooks.linkLost = [&line](Program& q) { LinkLost(q, noAnswerLine(line.choice(), q.link)); };
  ReadConfiguration(p, line);
  SetUpScreen(p);
  startTitleReadout(p);
  mainLoop(p);
}

}  // namespace px
