// The hooks through which the lower layers reach what the program above them does: the
// scan's idle step (run by every waiting loop), the scan's tick handler (installed with the
// timer hooks), the policy when the link to the lock-in is lost, the main screen drawn
// again (by a screen of its own that returns to it), the X-Y display's set-up and redraw
// after a tool changed its data or window, and the journal that follows the memory. The program's
// top layer installs them at start-up; a test installs what it needs, or nothing.
#pragma once

#include <functional>

namespace px {

struct Program;

struct ProgramHooks {
  std::function<void(Program&)> idleStep;
  std::function<void(Program&)> tickHandler;
  // Called once, when an exchange finds the link lost. The program's policy ends the
  // program; when the hook returns (a test), the link stays down.
  std::function<void(Program&)> linkLost;
  // The whole main screen except the menu, without the samples (X-Y format's return to the
  // time display).
  std::function<void(Program&)> redrawMainScreen;
  // The X-Y display after a tool (smoothing, the calculator, zoom, autoscale): set up again
  // (ranges, sorting, axes and plot: an axis changed its type) or only drawn again.
  std::function<void(Program&)> setUpXyPlot;
  std::function<void(Program&)> redrawXyPlot;
  // The memory's journal (core/memory_state.h): a sample stored, the memory changed
  // otherwise, the memory holding nothing unsaved any more.
  std::function<void(Program&, int index)> sampleStored;
  std::function<void(Program&)> memoryChanged;
  std::function<void(Program&)> memoryClean;
  // The memory is a new one (Reset Scan, a changed Select Y, a recall): the live CSV begins
  // its next file.
  std::function<void(Program&)> memoryRenewed;
};

// The idle step every waiting loop runs between its key polls (nothing when not installed).
void runIdleStep(Program& p);

// The timer hooks: while they are installed, every due tick runs the tick handler; while
// they are removed, no sample, no poll and no scan clock.
void installTimerHooks(Program& p);
void removeTimerHooks(Program& p);

// The timer hooks taken out for the length of some work (the disk, the printer): no sample,
// no poll and no scan clock meanwhile. They go back in when the work is done, and only if
// they were in before, so that a bracket inside another one leaves them to the outer one.
class TimerHooksOut {
 public:
  explicit TimerHooksOut(Program& p);
  ~TimerHooksOut();
  TimerHooksOut(const TimerHooksOut&) = delete;
  TimerHooksOut& operator=(const TimerHooksOut&) = delete;

 private:
  Program& p_;
  bool wereIn_;
};

// The link went away: marks it gone and, the first time only, calls the link-lost hook.
void reportLinkLost(Program& p);

}  // namespace px
