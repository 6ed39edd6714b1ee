// The tick service on a virtual clock: each due tick delivered once, nested delivery while
// the handler yields, nothing while the handler is out, and the BIOS count's wraps.
#include "platform/tick_service.h"

#include <gtest/gtest.h>

#include <vector>

namespace px {
namespace {

constexpr double kTick = 1.0 / TickService::kTicksPerSecond;

class TickServiceTest : public ::testing::Test {
 protected:
  explicit TickServiceTest(CivilTime start = {2026, 12, 30, 9, 0, 0, 0})
      : clock(makeVirtualClock(start)), ticks(*clock) {}
  std::unique_ptr<Clock> clock;
  TickService ticks;
};

TEST_F(TickServiceTest, EachDueTickIsDeliveredOnce) {
  int calls = 0;
  ticks.install([&] { ++calls; });
  ticks.deliverDue();
  EXPECT_EQ(calls, 0);  // tick 1 falls due at 1 / 18.2065 s
  clock->advanceTo(1.0);
  ticks.deliverDue();
  ticks.deliverDue();
  EXPECT_EQ(calls, 18);
  clock->advanceTo(10.0);
  ticks.deliverDue();
  EXPECT_EQ(calls, 182);
}

TEST_F(TickServiceTest, AdvancingToTheNextTickTimeDeliversExactlyOneTick) {
  // The idle loop relies on this: a time that names a tick must count as that tick.
  int calls = 0;
  ticks.install([&] { ++calls; });
  for (int i = 1; i <= 5000; ++i) {
    clock->advanceTo(ticks.nextTickTime());
    ticks.deliverDue();
    ASSERT_EQ(calls, i);
  }
}

TEST_F(TickServiceTest, NoBacklogAtInstallAndNothingWhileRemoved) {
  int calls = 0;
  clock->advanceTo(5.0);
  ticks.install([&] { ++calls; });
  ticks.deliverDue();
  EXPECT_EQ(calls, 0);
  clock->advanceTo(5.0 + 2 * kTick);
  ticks.deliverDue();
  EXPECT_EQ(calls, 2);

  ticks.remove();
  EXPECT_FALSE(ticks.installed());
  clock->advanceTo(20.0);
  ticks.deliverDue();
  ticks.install([&] { ++calls; });
  ticks.deliverDue();
  EXPECT_EQ(calls, 2);  // the ticks that passed while removed never come
}

TEST_F(TickServiceTest, HandlerThatYieldsGetsNestedCallsForTicksDueMeanwhile) {
  // Like the scan engine's handler: a busy flag, and a wait for the instrument that lets
  // three ticks pass while the platform keeps delivering.
  bool busy = false;
  int entries = 0, misses = 0, completed = 0;
  ticks.install([&] {
    ++entries;
    if (busy) {
      ++misses;
      return;
    }
    busy = true;
    if (entries == 1) {
      for (int i = 0; i < 3; ++i) {
        clock->advanceTo(ticks.nextTickTime());
        ticks.deliverDue();  // the yield inside the handler
      }
    }
    busy = false;
    ++completed;
  });
  clock->advanceTo(kTick);
  ticks.deliverDue();
  EXPECT_EQ(entries, 4);
  EXPECT_EQ(misses, 3);
  EXPECT_EQ(completed, 1);
  clock->advanceTo(5 * kTick + 1e-9);
  ticks.deliverDue();
  EXPECT_EQ(entries, 5);  // tick 5 only: ticks 2..4 were delivered nested
}

TEST_F(TickServiceTest, HandlerMayRemoveOrReplaceItselfWhileRunning) {
  std::vector<char> seen;
  ticks.install([&] {
    seen.push_back('a');
    ticks.install([&] {
      seen.push_back('b');
      ticks.remove();
      seen.push_back('c');  // the running handler must still be alive here
    });
  });
  clock->advanceTo(10 * kTick + 1e-9);
  ticks.deliverDue();
  EXPECT_EQ(seen, (std::vector<char>{'a'}));  // the new handler starts from now
  clock->advanceTo(11 * kTick + 1e-9);
  ticks.deliverDue();
  EXPECT_EQ(seen, (std::vector<char>{'a', 'b', 'c'}));
  EXPECT_FALSE(ticks.installed());
}

TEST_F(TickServiceTest, BiosCountStartsAtTheTicksSinceMidnight) {
  // 09:00:00 is 32400 s: 589890.6 ticks.
  EXPECT_EQ(ticks.biosCount(), 589890u);
  EXPECT_EQ(ticks.biosTicks(), 589890u & 0xFFFF);
  clock->advanceTo(1.0);
  EXPECT_EQ(ticks.biosCount(), 589890u + 18);  // runs with no handler installed
}

class TickServiceWrapTest : public TickServiceTest {
 protected:
  // 00:59:59.45 is 65533.4 ticks: the low word wraps within a few ticks.
  TickServiceWrapTest() : TickServiceTest({2026, 12, 30, 0, 59, 59, 45}) {}
};

TEST_F(TickServiceWrapTest, LowWordWrapsWhileTheCountGoesOn) {
  ASSERT_EQ(ticks.biosCount(), 65533u);
  std::vector<uint32_t> low;
  for (int i = 0; i < 4; ++i) {
    low.push_back(ticks.biosTicks());
    clock->advanceTo(ticks.nextTickTime());
  }
  EXPECT_EQ(low, (std::vector<uint32_t>{0xFFFD, 0xFFFE, 0xFFFF, 0x0000}));
  EXPECT_EQ(ticks.biosCount(), 0x10001u);
  // A delay measured as (now - start) & 0xFFFF is right across the wrap.
  EXPECT_EQ((ticks.biosTicks() - low[0]) & 0xFFFF, 4u);
}

class TickServiceMidnightTest : public TickServiceTest {
 protected:
  TickServiceMidnightTest() : TickServiceTest({2026, 12, 31, 23, 59, 59, 0}) {}
};

TEST_F(TickServiceMidnightTest, CountWrapsAtMidnight) {
  // 86399 s is 1573023.4 ticks; the day has 0x1800B0 = 1573040.
  EXPECT_EQ(ticks.biosCount(), 1573023u);
  clock->advanceTo(16 * kTick + 1e-9);
  EXPECT_EQ(ticks.biosCount(), 1573039u);
  clock->advanceTo(17 * kTick + 1e-9);
  EXPECT_EQ(ticks.biosCount(), 0u);
  clock->advanceTo(30 * kTick + 1e-9);
  EXPECT_EQ(ticks.biosCount(), 13u);
}

}  // namespace
}  // namespace px
