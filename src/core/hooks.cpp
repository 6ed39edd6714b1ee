// Calling the program's hooks, and the timer hooks over the platform's tick service.
#include "core/hooks.h"

#include "core/program.h"
#include "platform/platform.h"

namespace px {

void runIdleStep(Program& p) {
  if (p.hooks.idleStep) p.hooks.idleStep(p);
}

void installTimerHooks(Program& p) {
  // The callback holds p by reference, so p must outlive the installation; tickHandler is looked
  // up at each tick, so a later replacement takes effect.
  p.platform.ticks().install([&p] {
    if (p.hooks.tickHandler) p.hooks.tickHandler(p);
  });
  p.scan.hooksInstalled = true;
}

void removeTimerHooks(Program& p) {
  p.platform.ticks().remove();
  p.scan.hooksInstalled = false;
}

TimerHooksOut::TimerHooksOut(Program& p) : p_(p), wereIn_(p.scan.hooksInstalled) {
  if (wereIn_) removeTimerHooks(p_);
}

TimerHooksOut::~TimerHooksOut() {
  if (wereIn_) installTimerHooks(p_);
}

void reportLinkLost(Program& p) {
  if (p.linkGone) return;
  // Set before the hook runs, so a report made from inside it returns at once instead of calling
  // it again.
  p.linkGone = true;
  p.replyBuffer.text.fill(' ');
  if (p.hooks.linkLost) p.hooks.linkLost(p);
}

}  // namespace px
