// Program time: a monotonic real clock, or a virtual clock that only moves when the
// program waits (scripted runs). Both carry the date and time at which the program started,
// from which the DOS date and time and the BIOS tick count since midnight follow.
#pragma once

#include <cstdint>
#include <memory>

namespace px {

struct CivilTime {
  int year, month, day, hour, minute, second, hundredths;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;  // seconds since the program started
  virtual bool isVirtual() const = 0;
  virtual void advanceTo(double t) = 0;  // virtual clock: jump forward (never back)
  // Local date and time at the program's start, and at program time t.
  virtual CivilTime startTime() const = 0;
  CivilTime civilAt(double t) const;
  CivilTime civilNow() const { return civilAt(now()); }
};

std::unique_ptr<Clock> makeRealClock();
// Seconds of the machine's monotonic clock, whatever the program's clock is: for bounds on
// real waits (a device, a held-back log line) also in scripted runs on the virtual clock.
double monotonicSeconds();
std::unique_ptr<Clock> makeVirtualClock(const CivilTime& start);

// Parses "2026-12-30T09:00:00"; false when malformed.
bool parseCivilTime(const char* text, CivilTime& out);

}  // namespace px
