// The sort of the X-Y region: points put in the order of a key column with the moved columns
// travelling along as whole points, the time-ordered memory given back exactly by the sort on
// the time stamps, nothing done over keys that are all equal, and the progress bar.
#include "xy/xy_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::TestScreen;

constexpr int kPoints = 400;
constexpr int kFirst = 5, kLast = kPoints - 7;  // the region; the points around it stay

// A small deterministic generator, so the cases do not depend on a library's distribution.
struct Lcg {
  uint32_t state;
  float next() {  // 0 <= v < 1
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// A memory of kPoints samples 3 ticks apart: trace 1 the given keys, traces 2 and 3 values of
// their own, so that a point's identity shows in every column.
void fill(TraceStore& t, const std::function<float(int)>& key) {
  t.nextIndex = kPoints + 1;
  for (int i = 1; i <= kPoints; ++i) {
    t.sampleTicks[i] = 7 + 3 * i;
    t.trace[1][i] = key(i);
    t.trace[2][i] = -0.25f * static_cast<float>(i);
    t.trace[3][i] = 1000.0f + static_cast<float>(i);
  }
}

// A point as the columns key (trace 1), trace 2 and the time stamp hold it, bit for bit.
using Row = std::tuple<uint32_t, uint32_t, int32_t>;
Row rowAt(const TraceStore& t, int i) {
  return {std::bit_cast<uint32_t>(t.trace[1][i]), std::bit_cast<uint32_t>(t.trace[2][i]),
          t.sampleTicks[i]};
}

std::vector<uint8_t> columnBytes(const TraceStore& t, int n) {
  std::vector<uint8_t> out;
  auto add = [&](auto bytes) {
    for (std::byte b : bytes) out.push_back(static_cast<uint8_t>(b));
  };
  if (n == 0) {
    add(t.sampleTicks.bytes());
  } else {
    add(t.trace[static_cast<size_t>(n)].bytes());
  }
  return out;
}

void keyRange(const TraceStore& t, float& low, float& high) {
  low = high = t.trace[1][kFirst];
  for (int i = kFirst; i <= kLast; ++i) {
    low = std::min(low, t.trace[1][i]);
    high = std::max(high, t.trace[1][i]);
  }
}

struct KeyCase {
  const char* name;
  std::function<float(int)> key;
};

std::vector<KeyCase> keyCases() {
  return {
      {"scattered with repeats",
       [](int i) {
         return static_cast<float>(static_cast<int>(Lcg{uint32_t(i) * 77u}.next() * 50));
       }},
      {"already in order", [](int i) { return 0.01f * static_cast<float>(i); }},
      {"reversed", [](int i) { return -3.0f * static_cast<float>(i); }},
      {"largest far out at the front",
       [](int i) { return i == kFirst ? 1.0e6f : Lcg{uint32_t(i)}.next(); }},
      {"all but one equal", [](int i) { return i == kPoints / 2 ? -1.0f : 2.5f; }},
      {"extreme magnitudes",
       [](int i) {
         const float v = Lcg{uint32_t(i) * 31u}.next();
         return i % 3 == 0 ? 1.0e38f * v : (i % 3 == 1 ? -1.0e38f * v : 1.0e-30f * v);
       }},
  };
}

TEST(XySort, ByAnArrayPutsTheRegionInKeyOrderMovingEveryPointWhole) {
  for (const KeyCase& c : keyCases()) {
    SCOPED_TRACE(c.name);
    TestScreen s;
    TraceStore& t = s.p.store;
    fill(t, c.key);
    const TraceStore before = t;
    std::vector<Row> expected;
    std::vector<float> keys;
    for (int i = kFirst; i <= kLast; ++i) {
      expected.push_back(rowAt(t, i));
      keys.push_back(t.trace[1][i]);
    }
    std::sort(keys.begin(), keys.end());
    float low = 0, high = 0;
    keyRange(t, low, high);

    sortRegion(s.p, kFirst, kLast, 1, low, high, {2, 0}, false);

    std::vector<Row> got;
    for (int i = kFirst; i <= kLast; ++i) {
      EXPECT_EQ(t.trace[1][i], keys[static_cast<size_t>(i - kFirst)]) << "point " << i;
      got.push_back(rowAt(t, i));
    }
    // Every point arrived whole: the same rows, in another order.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // The third array, and every point outside the region, stay where they were.
    EXPECT_EQ(columnBytes(t, 3), columnBytes(before, 3));
    for (int i : {1, kFirst - 1, kLast + 1, kPoints}) EXPECT_EQ(rowAt(t, i), rowAt(before, i));
  }
}

TEST(XySort, OnTheTimeStampsAfterwardsGivesBackTheTimeOrderBitForBit) {
  // The Y array moved with the X array, or the X array plotted against itself.
  for (int yArray : {2, 1}) {
    for (const KeyCase& c : keyCases()) {
      SCOPED_TRACE(::testing::Message() << c.name << ", Y array " << yArray);
      TestScreen s;
      TraceStore& t = s.p.store;
      fill(t, c.key);
      const TraceStore before = t;
      float low = 0, high = 0;
      keyRange(t, low, high);
      sortRegion(s.p, kFirst, kLast, 1, low, high, {yArray, 0}, false);
      sortRegion(s.p, kFirst, kLast, 0, before.sampleTicks[kFirst], before.sampleTicks[kLast],
                 {yArray, 1}, false);
      for (int n = 0; n <= 3; ++n) EXPECT_EQ(columnBytes(t, n), columnBytes(before, n)) << n;
    }
  }
}

TEST(XySort, KeysThatAreAllEqualOrNotANumberLeaveTheMemoryAlone) {
  for (float v : {4.0f, std::nanf("")}) {
    TestScreen s;
    TraceStore& t = s.p.store;
    fill(t, [v](int) { return v; });
    const TraceStore before = t;
    sortRegion(s.p, kFirst, kLast, 1, v, v, {2, 0}, false);
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(columnBytes(t, n), columnBytes(before, n)) << n;
  }
}

TEST(XySort, TheProgressBarGainsABlockForEveryShareOfThePointsDistributed) {
  for (int count : {100, 31, 2000}) {
    SCOPED_TRACE(count);
    TestScreen s(testing::kMorning, testing::kHercules);
    TraceStore& t = s.p.store;
    t.nextIndex = static_cast<int16_t>(count + 1);
    for (int i = 1; i <= count; ++i) {
      t.sampleTicks[i] = 2 * i;
      t.trace[1][i] = Lcg{uint32_t(i) * 13u}.next();
    }
    sortRegion(s.p, 1, count, 1, 0.0f, 1.0f, {0}, true);
    // One block for every (count / 30 + 1) points; the last one blinks during the insertion,
    // so only the ones before it are sure to stand.
    const int blocks = count / (count / 30 + 1);
    const uint8_t* glyph = glyphRows(0xDB, fontHeightFor(s.fb().height));
    for (int b = 0; b < blocks - 1; ++b) {
      const TestScreen::Span cell = s.textRow(390 + 9 * b, 390 + 9 * b + 7, 330);
      int lit = 0;
      for (int r = 0; r <= cell.bottom - cell.top; ++r)
        for (int col = 0; col < 8; ++col) lit += (glyph[r] & (0x80 >> col)) != 0;
      EXPECT_EQ(s.count(cell, 1), lit) << "block " << b;
    }
    // Nothing past the bar's end.
    EXPECT_EQ(s.count(s.textRow(390 + 9 * blocks, 719, 330), 1), 0);
  }
}

}  // namespace
}  // namespace px
