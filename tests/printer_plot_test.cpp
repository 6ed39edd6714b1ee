// The printer plot as the printer receives it (PX730_PRN names a file of the test's folder):
// a known memory compared byte for byte with the page built by the test's own generator
// from the rules of the printout, and the edge cases: a dot hit twice, values clamped into
// the first and last column, both slots empty, <Esc> while printing, no samples, and a
// printer that cannot be reached.
#include "print/printer_plot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "support/expected_printout.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::PrintedArray;
using testing::PrintoutInput;
using testing::TestScreen;

constexpr CivilTime kSummer2105{2105, 7, 4, 8, 5, 3, 0};

struct Printing {
  explicit Printing(CivilTime start = testing::kMorning) : s(start) {
    ::setenv("PX730_PRN", sink.string().c_str(), 1);
  }
  ~Printing() { ::unsetenv("PX730_PRN"); }

  // The memory holds the samples at these ticks; trace 1 and 2 record the output and X1.
  void store(const std::vector<int32_t>& ticks, const PrintedArray& one, const PrintedArray& two) {
    TraceStore& t = s.p.store;
    t.quantity = {0, kOutput, kPortX1, kEmpty, kEmpty};
    t.nextIndex = static_cast<int16_t>(ticks.size() + 1);
    t.freshClock = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      t.sampleTicks[n] = ticks[i];
      t.trace[1][n] = one.values[i];
      t.trace[2][n] = two.values[i];
    }
    t.yOrigin[1] = one.origin;
    t.ySpan[1] = one.span;
    t.yOrigin[2] = two.origin;
    t.ySpan[2] = two.span;
  }
  void slots(int first, int second) {
    TraceStore& t = s.p.store;
    t.slotTrace = {0, static_cast<int16_t>(first), static_cast<int16_t>(second)};
    t.shown = {0, 0, 0, 0, 0};
    t.shownCount = 0;
    for (int k : {first, second}) {
      if (k == 4) continue;
      t.shown[static_cast<size_t>(k)] = 1;
      ++t.shownCount;
    }
  }
  void print() { printerPlot(s.p, 1, s.p.store.pointCount()); }
  std::string printed() const { return testing::readFile(sink); }
  std::string log() const { return testing::readFile(s.logPath()); }

  TestScreen s;
  testing::TempFolder folder{"printer_plot"};
  std::filesystem::path sink = folder / "out.prn";
};

// The 480 columns of each graphics line of a page, in order: the top border, the data lines
// from 0, the bottom border.
std::vector<std::string> graphicsLines(const std::string& page) {
  std::vector<std::string> lines;
  const std::string command = "\x1bK\xe0\x01";
  for (size_t at = page.find(command); at != std::string::npos; at = page.find(command, at + 1)) {
    lines.push_back(page.substr(at + command.size(), 480));
  }
  return lines;
}
// Plot column c (1..370) of a graphics line.
uint8_t plotByte(const std::string& line, int c) {
  return static_cast<uint8_t>(line[static_cast<size_t>(99 + c)]);
}

// Given a window of 100 ticks (1.587 ticks a line, so that a division of 1 s is 91 dot rows
// and the ticks walk down the pins), 40 samples three ticks apart (two of them on the same
// tick with the same value), trace 1 in slot 1 and trace 2 in slot 2 with one value below its
// minimum and one above its top, and a date in 2105.
struct KnownMemory {
  KnownMemory() {
    for (int i = 1; i <= 40; ++i) {
      ticks.push_back(3 * i);
      one.values.push_back(0.9f * std::sin(static_cast<float>(i) / 3.0f));
      two.values.push_back(1.3f * static_cast<float>(i) - 5.0f);
    }
    ticks[20] = ticks[19];  // sample 21 on sample 20's dot
    one.values[20] = one.values[19];
    two.values[20] = two.values[19];
    one.values[4] = -3.0f;  // sample 5 below -1
    one.values[5] = 7.0f;   // sample 6 above -1 + 2
    one.origin = -1.0f;
    one.span = 2.0f;
    one.perDivision = "  0.20    /div";
    one.yMin = "Y min =   -1.00    ";
    two.origin = -10.0f;
    two.span = 50.0f;
    two.perDivision = "   5.0    /div";
    two.yMin = "Y min =   -10.0    ";
  }
  PrintoutInput input() const {
    PrintoutInput in;
    in.windowLength = 100;
    in.ticks = ticks;
    in.slot1 = &one;
    in.slot2 = &two;
    in.date = "07-04-05";
    in.time = "08:05:03";
    // 117 ticks are 6.4 s: a division of 1 s.
    in.timeAxis = "Time Axis =    1.0    sec/div";
    return in;
  }
  std::vector<int32_t> ticks;
  PrintedArray one, two;
};

TEST(PrinterPlot, AKnownMemoryIsPrintedByteForByteAsTheRulesSay) {
  Printing t(kSummer2105);
  KnownMemory m;
  t.store(m.ticks, m.one, m.two);
  t.s.p.store.windowLength = 100;
  t.slots(1, 2);
  installTimerHooks(t.s.p);

  t.print();

  const std::string page = t.printed();
  EXPECT_EQ(page, testing::expectedPrintout(m.input()));
  EXPECT_EQ(page.substr(3, 24), "07-04-05  \r\n08:05:03  \r\n") << "the year modulo 100";
  EXPECT_EQ(t.s.beeps(), 0);
  EXPECT_TRUE(t.s.p.scan.hooksInstalled) << "the sampling clock runs again";

  // The clamped values, read off the page: sample 5 (tick 15, line 9, pin 7 - 3 = 4) in
  // column 1, sample 6 (tick 18, line 11, pin 7 - 2 = 5) in column 370.
  const std::vector<std::string> lines = graphicsLines(page);
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(plotByte(lines[1 + 9], 1) & (1 << 4), 1 << 4);
  EXPECT_EQ(plotByte(lines[1 + 11], 370) & (1 << 5), 1 << 5);
}

TEST(PrinterPlot, PointsOnTheSameDotSetItOnceAndKeepTheOtherPins) {
  // Given a window of 126 ticks (two ticks a line: even ticks on pin 7, odd ones on pin 3)
  // and three points of the same value, two of them on the same tick.
  Printing t;
  PrintedArray one;
  one.values = {0.5f, 0.5f, 0.5f};  // column 1 + trunc(369 x 0.5) = 185
  one.origin = 0.0f;
  one.span = 1.0f;
  PrintedArray two = one;
  t.store({2, 2, 3}, one, two);
  t.s.p.store.windowLength = 126;
  t.slots(1, 4);

  t.print();

  // Line 1 holds tick 2 (pin 7, twice) and tick 3 (pin 3) in column 185: exactly those two.
  const std::vector<std::string> lines = graphicsLines(t.printed());
  ASSERT_EQ(lines.size(), 4u);  // top border, data lines 0 and 1, bottom border
  EXPECT_EQ(plotByte(lines[2], 185), 0x80 | 0x08);
  for (int c = 1; c <= 370; ++c) {
    if (c != 185) {
      EXPECT_EQ(plotByte(lines[2], c), 0) << "column " << c;
    }
  }
}

TEST(PrinterPlot, WithBothSlotsEmptyThePageHasItsFrameAndTicksButNoDots) {
  Printing t(kSummer2105);
  KnownMemory m;
  t.store(m.ticks, m.one, m.two);
  t.s.p.store.windowLength = 100;
  t.slots(4, 4);

  t.print();

  PrintoutInput in = m.input();
  in.slot1 = in.slot2 = nullptr;
  const std::string page = t.printed();
  EXPECT_EQ(page, testing::expectedPrintout(in));
  EXPECT_EQ(page.find("Y min"), std::string::npos) << "no trace headers";
  const std::vector<std::string> lines = graphicsLines(page);
  ASSERT_EQ(lines.size(), 2u + 76u);  // the last sample, tick 120, lies on line 75
  int ticks = 0;
  for (size_t n = 1; n + 1 < lines.size(); ++n) {
    for (int c = 1; c <= 370; ++c) ASSERT_EQ(plotByte(lines[n], c), 0) << "line " << n - 1;
    EXPECT_EQ(static_cast<uint8_t>(lines[n][99]), 255) << "the frame";
    ticks += lines[n][93] != 0;
  }
  EXPECT_EQ(ticks, 7) << "a tick every 91 dot rows over 75 lines";
  EXPECT_EQ(lines.front(), std::string(99, '\0') + std::string(372, '\x01') + std::string(9, '\0'));
  EXPECT_EQ(lines.back(), std::string(99, '\0') + std::string(372, '\x80') + std::string(9, '\0'));
}

TEST(PrinterPlot, EscapeWhilePrintingFinishesThePageWithThePointsSoFar) {
  Printing t(kSummer2105);
  KnownMemory m;
  t.store(m.ticks, m.one, m.two);
  t.s.p.store.windowLength = 100;
  t.slots(1, 2);
  // Keys wait: each point takes one, so <Esc> comes at the fourth.
  t.s.typeText("ab7");
  t.s.press("Esc");
  t.s.press("x");

  t.print();

  PrintoutInput in = m.input();
  in.points = 3;
  EXPECT_EQ(t.printed(), testing::expectedPrintout(in));
  EXPECT_EQ(t.s.platform.keyBuffer().size(), 1) << "the key after <Esc> is left";
}

TEST(PrinterPlot, ValuesAndScalesFromADamagedMemoryStillGiveAPageThatStopsAtLine32767) {
  // Given a value that is not a number and infinite ones over a span of 0 in slot 1, an
  // origin that is not a number in slot 2, a negative time stamp and one far past line 32767
  // (one tick a line).
  Printing t;
  PrintedArray one, two;
  one.values = {std::nanf(""), 1.0f, INFINITY, 0.0f};
  one.origin = 0.0f;
  one.span = 0.0f;
  two.values = {1.0f, 2.0f, 3.0f, 4.0f};
  two.origin = std::nanf("");
  two.span = 1.0f;
  t.store({-5, 1, 2, 1 << 30}, one, two);
  t.s.p.store.windowLength = 63;
  t.slots(1, 2);

  t.print();

  // Then the page ends as every page does, after data lines 0..2: the fourth point is not
  // printed.
  const std::string page = t.printed();
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back(), '\x0c');
  const std::vector<std::string> lines = graphicsLines(page);
  ASSERT_EQ(lines.size(), 5u);
  // Slot 2's values all land in column 1, as does slot 1's NaN; 1 and infinity over a span
  // of 0 in column 370.
  EXPECT_EQ(plotByte(lines[1], 1), 0x80) << "line 0, from tick -5";
  for (int n : {1, 2}) {
    EXPECT_EQ(plotByte(lines[1 + n], 1), 0x80) << "line " << n;
    EXPECT_EQ(plotByte(lines[1 + n], 370), 0x80) << "line " << n;
  }
  EXPECT_EQ(t.s.beeps(), 0);
}

TEST(PrinterPlot, NoSamplesOrNoPrinterBeepAndPrintNothing) {
  struct Case {
    const char* name;
    bool samples;
    bool reachable;
    const char* logged;
  };
  for (const Case& c : {Case{"no samples", false, true, "printer: no samples to print"},
                        Case{"no printer", true, false, "printer cannot be reached: "}}) {
    SCOPED_TRACE(c.name);
    Printing t;
    KnownMemory m;
    if (c.samples) t.store(m.ticks, m.one, m.two);
    t.slots(1, 4);
    if (!c.reachable) {
      t.sink = t.folder / "missing" / "out.prn";
      ::setenv("PX730_PRN", t.sink.string().c_str(), 1);
    }

    t.print();

    EXPECT_EQ(t.s.beeps(), 1);
    EXPECT_FALSE(std::filesystem::exists(t.sink));
    const std::string log = t.log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (!c.reachable) {
      EXPECT_NE(log.find(t.sink.string()), std::string::npos) << "the reason";
    }
  }
}

}  // namespace
}  // namespace px
