// The link-lost policy.
#include "app/link_lost.h"

#include <string>

#include "core/hooks.h"
#include "core/program.h"
#include "files/rescue_file.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

[[noreturn]] void endLinkLost(Program& p, const std::string& rescued,
                              const std::string& deviceLine) {
  LeaveGraphics(p);
  // A user who started the program from the desktop has no terminal: the window keeps this
  // on view as the PC's text screen did.
  p.platform.keepEndingInView();
  p.platform.console("Communication with the LA320 has been lost!");
  p.platform.console("");
  p.platform.console(" Please check the connection and try again");
  if (!deviceLine.empty()) p.platform.console(deviceLine);
  if (!rescued.empty()) p.platform.console(rescued);
  p.platform.exit(1);
}

}  // namespace

void LinkLost(Program& p, const std::string& deviceLine) {
  removeTimerHooks(p);
  // The samples not yet stored in a file are kept first, whatever comes next.
  const std::string rescued = rescueUnsavedSamples(p);
  // A stop signal or a closed window during the beeps must not end the program as a normal
  // end would: the loss is told all the same.
  p.platform.setQuitHandler([&p, rescued, deviceLine] { endLinkLost(p, rescued, deviceLine); });
  for (int i = 0; i < 5; ++i) {
    p.platform.Beep();
    TimedPause(p, 0.2f);
  }
  endLinkLost(p, rescued, deviceLine);
}

}  // namespace px
