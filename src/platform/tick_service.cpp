// The timer tick: the BIOS count since midnight, and delivery of due ticks to the installed
// handler at yield points, nested when the handler itself yields.
#include "platform/tick_service.h"

#include <cmath>

namespace px {

TickService::TickService(const Clock& clock) : clock_(clock) {
  const CivilTime s = clock.startTime();
  const double secondsOfDay = (s.hour * 60.0 + s.minute) * 60.0 + s.second + s.hundredths / 100.0;
  startCount_ = static_cast<uint32_t>(std::floor(secondsOfDay * kTicksPerSecond)) % kTicksPerDay;
}

uint64_t TickService::ticksAt(double t) const {
  if (t <= 0) return 0;
  // The allowance makes the time nextTickTime() names count as that tick's time, whatever
  // the rounding of the division.
  return static_cast<uint64_t>(std::floor(t * kTicksPerSecond + 1e-7));
}

uint32_t TickService::biosCount() const {
  return static_cast<uint32_t>((startCount_ + ticksAt(clock_.now())) % kTicksPerDay);
}

double TickService::nextTickTime() const {
  return static_cast<double>(ticksAt(clock_.now()) + 1) / kTicksPerSecond;
}

void TickService::install(std::function<void()> handler) {
  delivered_ = ticksAt(clock_.now());
  handler_ = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

void TickService::remove() {
  handler_.reset();
}

void TickService::deliverDue() {
  while (handler_) {
    const uint64_t due = ticksAt(clock_.now());
    if (delivered_ >= due) return;
    if (!clock_.isVirtual() && due - delivered_ > kMaxBacklogTicks) {
      delivered_ = due - kMaxBacklogTicks;
    }
    // Counted before the call, so that a nested call (the handler yields) delivers only
    // the ticks that fall due after this one.
    ++delivered_;
    const auto running = handler_;
    (*running)();
  }
}

}  // namespace px
