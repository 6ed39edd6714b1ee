// The timer tick, 18.2065 times a second. The BIOS count (ticks since midnight) always runs;
// an installed tick handler is called once for every tick that has fallen due, whenever the
// program yields to the platform. A handler that yields itself receives nested calls for
// the ticks that fall due meanwhile. While no handler is installed nothing is delivered, and
// ticks that pass then are never delivered.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace px {

class TickService {
 public:
  static constexpr double kTicksPerSecond = 18.2065;
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  explicit TickService(const Clock& clock);

  // The BIOS count's low word, as a 32-bit value with high word 0.
  uint32_t biosTicks() const { return biosCount() & 0xFFFF; }
  // The full BIOS count: ticks since midnight.
  uint32_t biosCount() const;

  void install(std::function<void()> handler);
  void remove();
  bool installed() const { return static_cast<bool>(handler_); }

  // Calls the handler once for each tick that is due and not yet delivered.
  void deliverDue();
  // Program time at which the next tick falls due.
  double nextTickTime() const;

 private:
  uint64_t ticksAt(double t) const;  // ticks elapsed since the program start at time t
  const Clock& clock_;
  double startOffsetTicks_ = 0;      // fraction of the count at the program start
  uint32_t startCount_ = 0;          // BIOS count at the program start
  std::function<void()> handler_;
  uint64_t delivered_ = 0;           // ticks since start that have been delivered or skipped
};

}  // namespace px
