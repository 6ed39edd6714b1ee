// What a transport needs while it waits for the instrument: a wait on a device that yields
// to the platform meanwhile (so ticks, keys, signals and the script go on), and program time
// with a sleep that lets it pass. The platform implements it; a test can stand in for it.
#pragma once

namespace px {

class DeviceWaiter {
 public:
  enum class Direction { kRead, kWrite };
  virtual ~DeviceWaiter() = default;

  // Real seconds on the monotonic clock: a device answers in real time, whichever clock
  // the program runs on, so device deadlines are given on this clock.
  virtual double realNow() const = 0;
  // Waits until the descriptor can be read (or written) or realNow() reaches the deadline,
  // yielding meanwhile. A hang-up or an error counts as ready (the read or write that
  // follows reports it). False when the deadline came first.
  virtual bool waitForDevice(int fd, Direction direction, double realDeadline) = 0;
  // Between two calls into a library that waits on its own (a GPIB driver's bounded read):
  // the ticks that fell due meanwhile go out, and the rest of a yield now and then.
  virtual void yieldNow() {}

  // Program time in seconds, and a sleep that lets it pass (yielding): what lives on the
  // program's clock, such as the emulated GPIB bus, is waited for this way.
  virtual double now() const = 0;
  virtual void sleepFor(double seconds) = 0;
};

}  // namespace px
