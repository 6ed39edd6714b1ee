// The data file's bytes: a file built by hand from the layout reads back field by field; the
// memory written is that same file; the saved date's year is the year modulo 100; and every
// damaged variant is refused whole, with the fault named and nothing read.
#include "formats/lid_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/lid_builder.h"
#include "support/lid_memory.h"

namespace px {
namespace {

using testing::buildLid;
using testing::fillMemory;
using testing::LidFields;
using testing::twoTraceFile;

// X5 ramping from 1 V to 9 V, repeated, logarithmic, over 100 ticks; X6 turned off; the
// poll divider 20.
void rampFields(LidFields& f) {
  // The first argument is a byte offset within the ramp block. Most members are pairs of 16-bit
  // words, one for each ramp, so the next member starts 4 bytes on and element [2] lies 2 bytes
  // after [1].
  f.setRampWord(0, 1);                          // rampActive[1]
  // 400 for 1 V and 3600 for 9 V make 400 counts a volt; the delta of 3200 below is the difference
  // of the two.
  f.setRampWord(4, 400);                        // rampStart[1]
  f.setRampWord(8, 3600);                       // rampStop[1]
  f.setRampWord(12, 812);                       // rampLast[1]
  f.setRampWord(16, 3200);                      // rampDelta[1]
  f.setRampWord(20, 1);                         // rampRepeat[1]
  f.setRampWord(24, 1);                         // rampLog[1]
  // A negative start tick is a legal value; the read-back test expects the sign to survive.
  f.setRampWord(28, -7);                        // rampT0[1]
  f.setRampWord(32, 100);                       // rampTicks[1]
  // The rate is the natural logarithm of stop over start, divided by the ticks: ln(9) / 100 is
  // about 0.022 a tick, and after 100 ticks the factor is 9 again. It takes two words, so
  // rampRate[2] follows at 40.
  f.setRampFloat(36, std::log(9.0f) / 100.0f);  // rampRate[1]
  // In the file the divider sits between the rates and the rampOff words, but in memory it is not
  // part of RampBlock. So setRamp has no line for it, and encodeLid is given it as an argument.
  f.setRampWord(44, 20);                        // pollDivider
  f.setRampWord(48, 1);                         // rampOff[2]
}

// The memory side of rampFields. Both must hold the same values, because the tests compare a file
// made from one with a store made from the other.
void setRamp(RampBlock& r) {
  r.rampActive[1] = 1;
  r.rampStart[1] = 400;
  r.rampStop[1] = 3600;
  r.rampLast[1] = 812;
  r.rampDelta[1] = 3200;
  r.rampRepeat[1] = 1;
  r.rampLog[1] = 1;
  r.rampT0[1] = -7;
  r.rampTicks[1] = 100;
  r.rampRate[1] = std::log(9.0f) / 100.0f;
  r.rampOff[2] = 1;
}

TEST(LidFile, AHandBuiltFileReadsBackFieldByField) {
  // Three samples; the fields set below replace the builder's values, so that a member the decoder
  // skips is less likely to match by chance.
  LidFields f = twoTraceFile(3);
  f.windowStart = -5;
  // The file's arrays count from 0 and the store's from 1: the second value here, -2.5, is
  // expected in yOrigin[2].
  f.yOrigin = {1.5f, -2.5f, 0, 0};
  f.ySpan = {3.0f, 7.0f, 1, 1};
  f.slotTrace = {2, 1};
  f.shown = {1, 1, 0, 0};
  f.shownCount = 2;
  f.windowIndex = 7;
  f.rateIndex = 9;
  f.date = "01-02-03  ";
  f.time = "04:05:06  ";
  rampFields(f);
  LidContents c;
  std::vector<std::string> faults;
  ASSERT_TRUE(decodeLid(buildLid(f), c, faults)) << faults[0];
  const TraceStore& t = c.store;
  // nextIndex is the row the next sample would take, one more than the three samples held.
  EXPECT_EQ(t.nextIndex, 4);
  EXPECT_EQ(t.recordedCount, 2);
  // Element 0 is unused. Codes 3 and 5 are the two traces, and 11 marks an entry without one.
  EXPECT_EQ(t.quantity, (std::array<int16_t, 5>{0, 3, 5, 11, 11}));
  EXPECT_EQ(t.shown, (std::array<int16_t, 5>{0, 1, 1, 0, 0}));
  EXPECT_EQ(t.windowStart, -5);
  EXPECT_EQ(t.yOrigin[2], -2.5f);
  EXPECT_EQ(t.ySpan[1], 3.0f);
  // The builder stamps sample i at tick 2 x i and leaves the clock one tick past the last: 2 x 3 +
  // 1 = 7.
  EXPECT_EQ(t.elapsedTicks, 7);
  EXPECT_EQ(t.slotTrace[1], 2);
  EXPECT_EQ(t.slotTrace[2], 1);
  // The reverse of quantity: code 5 is held by trace 2, so entry 5 gives 2.
  EXPECT_EQ(t.quantityTrace[5], 2);
  EXPECT_EQ(t.freshClock, 0);
  EXPECT_EQ(t.plottedUpTo, 4);
  EXPECT_EQ(t.shownCount, 2);
  EXPECT_EQ(t.windowIndex, 7);
  EXPECT_EQ(t.rateIndex, 9);
  EXPECT_EQ(c.date, "01-02-03  ");
  EXPECT_EQ(c.time, "04:05:06  ");
  EXPECT_EQ(c.pollDivider, 20);
  RampBlock expected;
  setRamp(expected);
  EXPECT_EQ(t.rampBlock.rampStart, expected.rampStart);
  EXPECT_EQ(t.rampBlock.rampT0, expected.rampT0);
  EXPECT_EQ(t.rampBlock.rampRate[1], expected.rampRate[1]);
  EXPECT_EQ(t.rampBlock.rampOff, expected.rampOff);
  // Rows count from 1 as the traces do, and column 0 of sampleTicks is the first that no sample
  // uses.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t.trace[1][i], 0.001f * static_cast<float>(i));
    EXPECT_EQ(t.trace[2][i], -0.5f * static_cast<float>(i));
    EXPECT_EQ(t.sampleTicks[i], 2 * i);
  }
  EXPECT_EQ(t.trace[1][4], 0.0f) << "past the file's samples the columns are zero";
}

TEST(LidFile, TheMemoryIsWrittenAsTheLayoutSays) {
  // An empty store, a single sample, a few, and 4000, the most that the nextIndex limit of 4001
  // allows.
  for (int n : {0, 1, 5, 4000}) {
    SCOPED_TRACE(n);
    LidFields f = twoTraceFile(n);
    f.date = "12-30-26  ";
    f.time = "09:07:05  ";
    rampFields(f);
    // On the heap, since the store's columns have room for thousands of samples.
    auto t = std::make_unique<TraceStore>();
    fillMemory(*t, f);
    setRamp(t->rampBlock);
    // The divider and the time must repeat what the fields say: 20 is the word at offset 44, and
    // the CivilTime is the date and time text set above.
    EXPECT_EQ(encodeLid(*t, 20, CivilTime{2026, 12, 30, 9, 7, 5, 0}), buildLid(f));
    // Each row has two trace values and one tick stamp of 4 bytes. An empty store still writes one
    // row, so 0 and 1 samples both give 184 + 12 = 196 bytes, and 5 samples give 244.
    EXPECT_EQ(lidFileBytes(*t), 184u + 4u * static_cast<size_t>(n > 0 ? n : 1) * 3);
  }
}

TEST(LidFile, TheSavedYearIsTheYearModulo100) {
  struct Case {
    CivilTime t;
    const char *date, *time;
  } cases[] = {{{2026, 12, 30, 9, 0, 0, 0}, "12-30-26  ", "09:00:00  "},
               {{1999, 1, 2, 23, 59, 58, 0}, "01-02-99  ", "23:59:58  "},
               {{2000, 7, 4, 0, 0, 0, 0}, "07-04-00  ", "00:00:00  "},
               {{2105, 3, 9, 12, 1, 2, 0}, "03-09-05  ", "12:01:02  "}};
  for (const Case& c : cases) {
    // Compared with the two trailing blanks, which fill the field up to ten characters.
    EXPECT_EQ(dateField(c.t), c.date);
    EXPECT_EQ(timeField(c.t), c.time);
  }
}

// make gets sound fields and returns the finished bytes, so a case can spoil a field before
// buildLid or the bytes after it. fault is the whole text of the first message expected.
struct Damage {
  const char* name;
  std::function<std::string(LidFields&)> make;
  std::string fault;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. A failure then prints the case's name instead of a dump of its bytes.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// Ten samples of two traces: 184 + 4 x 10 x (2 + 1) = 304 bytes.
class DamagedLid : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLid, IsRefusedWholeWithItsFaultNamed) {
  LidFields f = twoTraceFile(10);
  const std::string bytes = GetParam().make(f);
  LidContents c;
  // Marker values: the undamaged file would give a nextIndex of 11, so 77 still standing
  // afterwards shows that the store was not filled.
  c.store.nextIndex = 77;
  c.pollDivider = 99;
  std::vector<std::string> faults;
  EXPECT_FALSE(decodeLid(bytes, c, faults));
  // Has to stop the test here, because the next line reads faults[0].
  ASSERT_FALSE(faults.empty());
  // Only the first message is compared; a damaged header may lead to more. The order in which the
  // decoder checks therefore matters to these cases.
  EXPECT_EQ(faults[0], GetParam().fault);
  EXPECT_EQ(c.store.nextIndex, 77) << "nothing read";
  EXPECT_EQ(c.pollDivider, 99);
}

// The lambda at the end makes each case's name part of the test's name, so names must be unique
// and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLid,
    ::testing::Values(Damage{"Truncated",
                             [](LidFields& f) {
                               std::string s = buildLid(f);
                               s.pop_back();
                               return s;
                             },
                             "the file has 303 bytes; its header says 304"},
                      Damage{"OneByteMore", [](LidFields& f) { return buildLid(f) + "x"; },
                             "the file has 305 bytes; its header says 304"},
                      Damage{"ShorterThanTheHeader",
                             [](LidFields& f) { return buildLid(f).substr(0, 100); },
                             "the file has 100 bytes, less than the 184-byte header"},
                      Damage{"NextIndex5000",
                             [](LidFields& f) {
                               // The file still has its ten samples, so its length disagrees with
                               // this count as well; the range fault is the one that must come
                               // first.
                               f.nextIndex = 5000;
                               return buildLid(f);
                             },
                             "nextIndex 5000 is outside 1..4001"},
                      Damage{"NextIndex0",
                             [](LidFields& f) {
                               // Even an empty store has nextIndex 1, so 0 lies just below the
                               // range.
                               f.nextIndex = 0;
                               return buildLid(f);
                             },
                             "nextIndex 0 is outside 1..4001"},
                      Damage{"Code40",
                             [](LidFields& f) {
                               // Messages count from 1 as the store does: index 1 here is
                               // quantity[2] in the fault.
                               f.quantity[1] = 40;
                               return buildLid(f);
                             },
                             "quantity[2] 40 is outside 1..13"},
                      Damage{"SentinelNotEmpty",
                             [](LidFields& f) {
                               // 3 is a good code in the first three entries; the fourth may hold
                               // nothing but 11.
                               f.quantity[3] = 3;
                               return buildLid(f);
                             },
                             "quantity[4] 3 is outside 11..11"},
                      Damage{"WindowIndex0",
                             [](LidFields& f) {
                               f.windowIndex = 0;
                               return buildLid(f);
                             },
                             "windowIndex 0 is outside 1..10"},
                      Damage{"RateIndex11",
                             [](LidFields& f) {
                               f.rateIndex = 11;
                               return buildLid(f);
                             },
                             "rateIndex 11 is outside 1..10"},
                      Damage{"SlotTrace9",
                             [](LidFields& f) {
                               f.slotTrace[1] = 9;
                               return buildLid(f);
                             },
                             "slotTrace[2] 9 is outside 1..4"},
                      Damage{"QuantityTrace4",
                             [](LidFields& f) {
                               // The limit is 3 although slotTrace may go up to 4: the fourth
                               // quantity entry is fixed at 11, so no code can belong to it.
                               f.quantityTrace[6] = 4;
                               return buildLid(f);
                             },
                             "quantityTrace[7] 4 is outside 0..3"},
                      Damage{"RampVoltage",
                             [](LidFields& f) {
                               f.setRampWord(6, 5000);  // rampStart[2]
                               return buildLid(f);
                             },
                             "rampStart[2] 5000 is outside -4095..4095"},
                      Damage{"RampTime",
                             [](LidFields& f) {
                               // 30000 still fits a signed 16-bit word, so only the range check
                               // can catch it.
                               f.setRampWord(32, 30000);  // rampTicks[1]
                               return buildLid(f);
                             },
                             "rampTicks[1] 30000 is outside 0..27310"},
                      Damage{"RampRateNotANumber",
                             [](LidFields& f) {
                               f.setRampFloat(
                                   40, std::numeric_limits<float>::quiet_NaN());  // rampRate[2]
                               return buildLid(f);
                             },
                             "rampRate[2] is not a number"},
                      Damage{"TicksPerSampleZero",
                             [](LidFields& f) {
                               f.ticksPerSample = 0;
                               return buildLid(f);
                             },
                             "ticksPerSample 0 is outside 1..32768"},
                      // 4000 samples 32768 ticks apart: 131072000 ticks at most.
                      Damage{"ElapsedTicksNearTheEndOfInt32",
                             [](LidFields& f) {
                               // Only 47 below the largest int32, so adding even a small step to
                               // such a clock would overflow.
                               f.elapsedTicks = 2147483600;
                               return buildLid(f);
                             },
                             "elapsedTicks 2147483600 is outside 0..131072000"},
                      Damage{"ElapsedTicksMostNegative",
                             [](LidFields& f) {
                               f.elapsedTicks = std::numeric_limits<int32_t>::min();
                               return buildLid(f);
                             },
                             "elapsedTicks -2147483648 is outside 0..131072000"},
                      Damage{"WindowStartPastTheClock",
                             [](LidFields& f) {
                               f.windowStart = 131072001;
                               return buildLid(f);
                             },
                             "windowStart 131072001 is outside -131072000..131072000"},
                      Damage{"WindowLengthNegative",
                             [](LidFields& f) {
                               f.windowLength = -311;
                               return buildLid(f);
                             },
                             "windowLength -311 is outside 0..131072000"},
                      Damage{"WindowEndMostNegative",
                             [](LidFields& f) {
                               // The upper limit is the largest start plus the largest length,
                               // 131072000 + 131072000 = 262144000; the lower one is the lowest
                               // start with a length of 0.
                               f.windowEnd = std::numeric_limits<int32_t>::min();
                               return buildLid(f);
                             },
                             "windowEnd -2147483648 is outside -131072000..262144000"},
                      // twoTraceFile(10): the clock stands at 21.
                      Damage{"StampsPastTheClock",
                             [](LidFields& f) {
                               // Two stamps are wrong but one message is expected: it names the
                               // first, ticks[4] as sampleTicks[5], and counts the other. 22 is
                               // one tick past the clock.
                               f.ticks[4] = 22;
                               f.ticks[9] = 2147483647;
                               return buildLid(f);
                             },
                             "sampleTicks[5] 22 is outside the scan clock 0..21 (and 1 more)"},
                      Damage{"StampNegative",
                             [](LidFields& f) {
                               // Unlike windowStart, which may be negative, a stamp starts at 0.
                               f.ticks[0] = -1;
                               return buildLid(f);
                             },
                             "sampleTicks[1] -1 is outside the scan clock 0..21"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace px
