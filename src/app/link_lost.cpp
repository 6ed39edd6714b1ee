// The link-lost policy.
#include "app/link_lost.h"

#include "core/hooks.h"
#include "core/program.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

[[noreturn]] void endLinkLost(Program& p) {
  LeaveGraphics(p);
  p.platform.console("Communication with the LA320 has been lost!");
  p.platform.console("");
  p.platform.console(" Please check the connection and try again");
  p.platform.exit(1);
}

}  // namespace

void LinkLost(Program& p) {
  // A stop signal or a closed window during the beeps must not end the program as a normal
  // end would: the loss is told all the same.
  p.platform.setQuitHandler([&p] { endLinkLost(p); });
  removeTimerHooks(p);
  for (int i = 0; i < 5; ++i) {
    p.platform.Beep();
    TimedPause(p, 0.2f);
  }
  endLinkLost(p);
}

}  // namespace px
