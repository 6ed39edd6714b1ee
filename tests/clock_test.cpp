// The clocks: civil date and time at a program time (calendar carries, hundredths) and the
// parsing of --start times; the virtual clock moves only forward.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace px {
namespace {

// One row: the text given to parseCivilTime, the program time in seconds added to it, and the
// expected date in member order, from the year down to hundredths.
struct CivilCase {
  const char* start;
  double t;
  CivilTime expected;
};

TEST(ClockTest, CivilTimeAddsProgramTimeWithCalendarCarries) {
  // The rows cover rounding and carries. 0.29 * 100 is just under 29 in a double, so cutting off
  // the fraction would give 28 hundredths. 23:59:59.95 plus 0.05 s carries through every field
  // into 2027.
  const CivilCase cases[] = {
      {"2026-12-30T09:00:00", 0, {2026, 12, 30, 9, 0, 0, 0}},
      {"2026-12-30T09:00:00", 0.29, {2026, 12, 30, 9, 0, 0, 29}},
      {"2026-12-30T09:00:00", 61.5, {2026, 12, 30, 9, 1, 1, 50}},
      {"2026-12-31T23:59:59.95", 0.05, {2027, 1, 1, 0, 0, 0, 0}},
      {"2028-02-28T23:00:00", 3600, {2028, 2, 29, 0, 0, 0, 0}},  // leap year
      {"2027-02-28T23:00:00", 3600, {2027, 3, 1, 0, 0, 0, 0}},
      {"2026-12-30T09:00:00", 86400.0 * 3, {2027, 1, 2, 9, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    CivilTime start{};
    ASSERT_TRUE(parseCivilTime(c.start, start)) << c.start;
    const auto clock = makeVirtualClock(start);
    const CivilTime got = clock->civilAt(c.t);
    const CivilTime& e = c.expected;
    // Packing the seven fields into arrays lets one comparison check them together.
    EXPECT_EQ((std::array{got.year, got.month, got.day, got.hour, got.minute, got.second,
                          got.hundredths}),
              (std::array{e.year, e.month, e.day, e.hour, e.minute, e.second, e.hundredths}))
        << c.start << " + " << c.t;
  }
}

TEST(ClockTest, ParseRefusesMalformedTimes) {
  for (const char* bad :
       {"", "2026-12-30", "2026-12-30 09:00:00", "2026-13-01T00:00:00", "2027-02-29T00:00:00",
        "2026-12-30T24:00:00", "2026-12-30T09:60:00", "2026-12-30T-1:00:00", "2026-12-30T09:00:00Z",
        "2026-12-30T09:00:00.", "26-12-30T09:00:00"}) {
    CivilTime t{};
    EXPECT_FALSE(parseCivilTime(bad, t)) << bad;
  }
  // The same leap day that is refused for 2027 is accepted for 2028, and the fraction .5 means 50
  // hundredths, not 5.
  CivilTime t{};
  ASSERT_TRUE(parseCivilTime("2028-02-29T23:59:59.5", t));
  EXPECT_EQ(t.hundredths, 50);
}

TEST(ClockTest, VirtualClockOnlyMovesForward) {
  const auto clock = makeVirtualClock({2026, 12, 30, 9, 0, 0, 0});
  EXPECT_TRUE(clock->isVirtual());
  EXPECT_EQ(clock->now(), 0);
  clock->advanceTo(2.5);
  // A target behind the current time must be ignored: after 2.5, a call with 1.0 leaves the clock
  // at 2.5.
  clock->advanceTo(1.0);
  EXPECT_EQ(clock->now(), 2.5);
}

TEST(ClockTest, RealClockRunsFromZeroWithTodaysDate) {
  const auto clock = makeRealClock();
  EXPECT_FALSE(clock->isVirtual());
  const double t0 = clock->now();
  EXPECT_GE(t0, 0);
  // The bound assumes that less than a second passes between creating the clock and reading it.
  EXPECT_LT(t0, 1.0);
  EXPECT_GE(clock->startTime().year, 2024);
  EXPECT_GE(clock->now(), t0);
}

}  // namespace
}  // namespace px
