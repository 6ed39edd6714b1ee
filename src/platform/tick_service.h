// The timer tick, 18.2065 times a second. The BIOS count (ticks since midnight) always runs;
// an installed tick handler is called once for every tick that has fallen due, whenever the
// program yields to the platform. A handler that yields itself receives nested calls for
// the ticks that fall due meanwhile. While no handler is installed nothing is delivered, and
// ticks that pass then are never delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock.h"

namespace px {

// Ticks from then to now, both values of biosTicks(): correct across the low word's wrap.
inline int biosTicksSince(uint32_t now, uint32_t then) {
  return static_cast<uint16_t>(now - then);
}

class TickService {
 public:
  static constexpr double kTicksPerSecond = 18.2065;
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  explicit TickService(const Clock& clock);

  // The BIOS count's low word, as a 32-bit value with high word 0.
  uint32_t biosTicks() const { return biosCount() & 0xFFFF; }
  // The full BIOS count: ticks since midnight.
  uint32_t biosCount() const;

  // Delivery starts with the next tick that falls due (no backlog). Both may be called
  // from inside the handler.
  void install(std::function<void()> handler);
  void remove();
  bool installed() const { return static_cast<bool>(handler_); }

  // Calls the handler once for each tick that is due and not yet delivered. On the real
  // clock a backlog of more than kMaxBacklogTicks (the process was stopped or starved) is
  // cut short: those ticks are skipped, as a stalled PC loses them.
  void deliverDue();
  static constexpr uint64_t kMaxBacklogTicks = 182;
  // Program time at which the next tick falls due.
  double nextTickTime() const;

 private:
  uint64_t ticksAt(double t) const;  // ticks elapsed since the program start at time t
  const Clock& clock_;
  uint32_t startCount_ = 0;  // BIOS count at the program start
  // Shared so that a handler removed or replaced while it runs stays alive until it returns.
  std::shared_ptr<const std::function<void()>> handler_;
  uint64_t delivered_ = 0;  // ticks since start that have been delivered or skipped
};

}  // namespace px
