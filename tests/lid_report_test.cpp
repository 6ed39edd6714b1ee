// lidtool's reading of a data file, in process: the CSV of a hand-built file read back by a
// small CSV reader gives every stored float bit for bit, with the columns named by quantity
// and unit; an empty memory gives the column line alone; the header in words names every
// field the way a user reads it.
#include "formats/lid_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/lid_builder.h"

namespace px {
namespace {

using testing::buildLid;
using testing::LidFields;
using testing::twoTraceFile;

constexpr double kTicksASecond = 18.2065;

// --- fixtures --------------------------------------------------------------------------------

// A file of n samples whose traces 1..3 record the given codes (11 = empty); every value 0,
// the ticks 2, 4, 6, ...
LidFields fileOf(int n, std::array<int16_t, 3> codes) {
  LidFields f;
  f.nextIndex = static_cast<int16_t>(n + 1);
  f.recordedCount = 0;
  f.quantityTrace = {};
  for (size_t k = 0; k < 3; ++k) {
    f.quantity[k] = codes[k];
    if (codes[k] != 11) {
      ++f.recordedCount;
      if (codes[k] <= 10)
        f.quantityTrace[static_cast<size_t>(codes[k] - 1)] = static_cast<int16_t>(k + 1);
    }
  }
  f.freshClock = n > 0 ? 0 : 1;
  f.plottedUpTo = static_cast<int16_t>(n + 1);
  const int stored = std::max(n, 1);
  for (size_t k = 0; k < 3; ++k) {
    if (codes[k] != 11) f.traces[k].assign(static_cast<size_t>(stored), 0.0f);
  }
  for (int i = 1; i <= stored; ++i) f.ticks.push_back(n > 0 ? 2 * i : 0);
  f.elapsedTicks = 2 * n;  // the clock at the last sample
  return f;
}

std::unique_ptr<LidContents> decoded(const LidFields& f) {
  auto c = std::make_unique<LidContents>();
  std::vector<std::string> faults;
  if (!decodeLid(buildLid(f), *c, faults)) {
    ADD_FAILURE() << "the fixture is not a sound file: " << faults[0];
    return nullptr;
  }
  return c;
}

// --- a small CSV reader: comma-separated fields, every line ending in "\n" ----------------------

struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

Table readCsv(const std::string& text) {
  Table t;
  EXPECT_TRUE(!text.empty() && text.back() == '\n') << "the last line ends in a newline";
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.find('\r'), std::string::npos);
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    if (t.columns.empty()) {
      t.columns = fields;
    } else {
      EXPECT_EQ(fields.size(), t.columns.size()) << "row " << t.rows.size() + 1 << ": " << line;
      t.rows.push_back(fields);
    }
  }
  return t;
}

float parseFloat(const std::string& text) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: \"" << text << "\"";
  return v;
}

long long parseInteger(const std::string& text) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  EXPECT_TRUE(!text.empty() && *end == '\0') << "not an integer: \"" << text << "\"";
  return v;
}

uint32_t bitsOf(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

// A reader that guesses a column's type from its texts takes it as floats only when a value
// has a decimal point or an exponent.
bool readsAsFloat(const std::string& text) {
  return text.find_first_of(".e") != std::string::npos;
}

// --- CSV ---------------------------------------------------------------------------------------

// Floats that a short or rounded text would not bring back: signed zero, the extremes of the
// range, values with no short decimal form.
const std::vector<float> kHardFloats = {0.1f,
                                        1.0f / 3.0f,
                                        -0.0f,
                                        std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::max(),
                                        -std::numeric_limits<float>::max(),
                                        16777216.0f,
                                        1.00000012f,
                                        -2.5e-7f};

// Random bit patterns over every exponent, skipping the ones that are not numbers.
std::vector<float> randomFloats(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<float> out;
  while (out.size() < n) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, 4);
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

TEST(LidCsv, EveryStoredValueReadsBackAsTheSameFloat) {
  // Given files of 1, 10 and 4000 samples of the output, the phase and X6, with hard and
  // random values and time stamps up to the 32-bit limit,
  for (int n : {1, 10, 4000}) {
    SCOPED_TRACE(n);
    LidFields f = fileOf(n, {3, 2, 10});
    for (size_t k = 0; k < 3; ++k) {
      f.traces[k] = randomFloats(static_cast<size_t>(n), 7 + static_cast<unsigned>(k));
    }
    for (size_t i = 0; i < kHardFloats.size() && i < static_cast<size_t>(n); ++i) {
      f.traces[0][i] = kHardFloats[i];
      f.traces[2][static_cast<size_t>(n) - 1 - i] = kHardFloats[i];
    }
    // Stamps up to the longest scan clock a file holds.
    f.elapsedTicks = 4000 * 32768;
    for (int i = 0; i < n; ++i) {
      f.ticks[static_cast<size_t>(i)] = f.elapsedTicks - 3 * (n - 1 - i);
    }
    f.ticks[0] = 0;
    const auto c = decoded(f);
    ASSERT_TRUE(c);

    // when it is written as CSV and read back,
    const Table t = readCsv(lidCsv(*c));

    // then there is one row per sample, and each column gives back exactly what was built.
    EXPECT_EQ(t.columns, (std::vector<std::string>{"index", "ticks", "time_s", "output_V",
                                                   "phase_deg", "X6_V"}));
    ASSERT_EQ(t.rows.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < t.rows.size(); ++i) {
      const auto& row = t.rows[i];
      ASSERT_EQ(row.size(), 6u);
      EXPECT_EQ(parseInteger(row[0]), static_cast<long long>(i + 1));
      EXPECT_EQ(parseInteger(row[1]), f.ticks[i]);
      const double seconds = f.ticks[i] / kTicksASecond;
      EXPECT_NEAR(std::strtod(row[2].c_str(), nullptr), seconds, 1e-8 * std::abs(seconds))
          << row[2];
      EXPECT_TRUE(readsAsFloat(row[2])) << row[2];
      for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(bitsOf(parseFloat(row[3 + k])), bitsOf(f.traces[k][i]))
            << "row " << i + 1 << " trace " << k + 1 << ": " << row[3 + k];
        EXPECT_TRUE(readsAsFloat(row[3 + k])) << row[3 + k];
      }
    }
  }
}

TEST(LidCsv, ColumnsAreNamedByQuantityAndUnitAndSkipEmptyTraces) {
  struct Case {
    std::array<int16_t, 3> codes;
    std::vector<std::string> traceColumns;
  } cases[] = {
      {{1, 11, 11}, {"magnitude_V"}},
      {{11, 2, 11}, {"phase_deg"}},
      {{11, 11, 3}, {"output_V"}},
      {{4, 5, 6}, {"frequency_Hz", "X1_V", "X2_V"}},
      {{7, 11, 8}, {"X3_V", "X4_V"}},
      {{9, 10, 12}, {"X5_V", "X6_V", "Temp1"}},
      {{13, 11, 11}, {"Temp2"}},
      {{11, 11, 11}, {}},
      // Two derived traces of the same kind keep their columns apart.
      {{12, 11, 12}, {"Temp1", "Temp1_trace3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.codes));
    const auto contents = decoded(fileOf(2, c.codes));
    ASSERT_TRUE(contents);
    std::vector<std::string> expected = {"index", "ticks", "time_s"};
    expected.insert(expected.end(), c.traceColumns.begin(), c.traceColumns.end());
    const Table t = readCsv(lidCsv(*contents));
    EXPECT_EQ(t.columns, expected);
    EXPECT_EQ(t.rows.size(), 2u);
    for (const std::string& name : t.columns) {
      for (char ch : name) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') << name;
      }
    }
  }
}

TEST(LidCsv, AnEmptyMemoryGivesTheColumnLineAlone) {
  // The file of an empty memory still holds one element per column; none of it is a sample.
  const auto c = decoded(twoTraceFile(0));
  ASSERT_TRUE(c);
  EXPECT_EQ(lidCsv(*c), "index,ticks,time_s,output_V,X1_V\n");
}

TEST(LidCsv, WholeNumbersAndZerosStillReadAsFloatsInTheirShortestForm) {
  // Given a memory whose columns hold only whole numbers, zeros, or values with a short
  // decimal form, and a first sample at tick 0,
  const struct {
    float value;
    const char* text;  // the shortest text with a point or an exponent
  } cases[] = {{0.0f, "0.0"},           {2.0f, "2.0"}, {-3.0f, "-3.0"},   {-0.0f, "-0.0"},
               {2.39e-06f, "2.39e-06"}, {0.5f, "0.5"}, {1e+10f, "1e+10"}, {123456.0f, "123456.0"}};
  const int n = static_cast<int>(std::size(cases));
  LidFields f = fileOf(n, {3, 11, 11});
  for (int i = 0; i < n; ++i) f.traces[0][static_cast<size_t>(i)] = cases[i].value;
  f.ticks[0] = 0;
  const auto c = decoded(f);
  ASSERT_TRUE(c);

  // when it is written as CSV,
  const Table t = readCsv(lidCsv(*c));

  // then each value has its short form, reads back bit for bit, and the time 0 is "0.0".
  ASSERT_EQ(t.rows.size(), static_cast<size_t>(n));
  EXPECT_EQ(t.rows[0][2], "0.0");
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(t.rows[static_cast<size_t>(i)][3], cases[i].text);
    EXPECT_EQ(bitsOf(parseFloat(t.rows[static_cast<size_t>(i)][3])), bitsOf(cases[i].value));
  }
}

TEST(LidCsv, ValuesThatAreNotNumbersAreWrittenAsEveryReaderKnowsThem) {
  LidFields f = fileOf(3, {12, 11, 11});
  f.traces[0] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
  const auto c = decoded(f);
  ASSERT_TRUE(c);
  const Table t = readCsv(lidCsv(*c));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0][3], "NaN");
  EXPECT_EQ(t.rows[1][3], "Inf");
  EXPECT_EQ(t.rows[2][3], "-Inf");
}

// --- the header in words -------------------------------------------------------------------------

std::string secondsText(double ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g s", ticks / kTicksASecond);
  return text;
}

TEST(LidInfo, TheHeaderIsListedInWords) {
  // Given three samples of the output, the phase and a derived trace, the phase in slot 1 and
  // the output in slot 2, X5 ramping 1 V -> 9 V over 100 ticks, repeated and logarithmic,
  // X6 turned off, the poll divider 20,
  LidFields f = fileOf(3, {3, 2, 12});
  f.shown = {1, 1, 0, 0};
  f.slotTrace = {2, 1};
  f.shownCount = 2;
  f.ticksPerSample = 5;
  f.rateIndex = 4;
  f.windowStart = 10;
  f.windowEnd = 921;
  f.windowLength = 911;
  f.windowIndex = 6;
  f.elapsedTicks = 1234;
  f.date = "07-04-01  ";
  f.time = "23:59:58  ";
  f.setRampWord(0, 1);       // rampActive[1]
  f.setRampWord(4, 400);     // rampStart[1]
  f.setRampWord(8, 3600);    // rampStop[1]
  f.setRampWord(16, 3200);   // rampDelta[1]
  f.setRampWord(20, 1);      // rampRepeat[1]
  f.setRampWord(24, 1);      // rampLog[1]
  f.setRampWord(32, 100);    // rampTicks[1]
  f.setRampWord(6, -800);    // rampStart[2]
  f.setRampWord(10, 495);    // rampStop[2]
  f.setRampWord(34, 27310);  // rampTicks[2]
  f.setRampWord(44, 20);     // pollDivider
  f.setRampWord(48, 1);      // rampOff[2]
  const auto c = decoded(f);
  ASSERT_TRUE(c);

  // then each field is named, with ticks also in seconds and counts of 2.5 mV in volts.
  const std::vector<std::string> expected = {
      "saved        07-04-01 23:59:58",
      "samples      3 of 4000",
      "trace 1      V output, V; shown",
      "trace 2      \xCF\x86 phase, deg; shown",
      "trace 3      Temp1",
      "slots        1: trace 2, 2: trace 1 (2 shown)",
      "sampling     every 5 ticks (" + secondsText(5) + "), rate choice 4",
      "window       ticks 10 to 921 (911 long, " + secondsText(911) + "), window choice 6",
      "scan clock   1234 ticks (" + secondsText(1234) + ")",
      "X5 ramp      active, 1.0000 V to 9.0000 V over 100 ticks (" + secondsText(100) +
          "), repeat, log",
      "X6 ramp      off, -2.0000 V to 1.2375 V over 27310 ticks (" + secondsText(27310) +
          "), single, linear",
      "poll divider 20",
  };
  EXPECT_EQ(lidInfoLines(*c), expected);
}

TEST(LidInfo, AnEmptyFullOrResetMemoryAndAStoppedRampAreSaid) {
  struct Case {
    const char* name;
    LidFields file;
    size_t line;
    std::string text;
  };
  LidFields full = fileOf(4000, {5, 11, 11});
  full.memoryFull = 1;
  LidFields reset = fileOf(0, {3, 11, 11});
  reset.freshClock = 1;
  // A single ramp that has run to its end: neither running nor turned off.
  LidFields ended = fileOf(1, {3, 11, 11});
  ended.setRampWord(4, -4095);
  ended.setRampWord(8, 4095);
  ended.setRampWord(32, 20);
  const Case cases[] = {
      {"full", full, 1, "samples      4000 of 4000, memory full"},
      {"empty", reset, 1, "samples      0 of 4000"},
      {"reset", reset, 8, "scan clock   0 ticks (0 s), reset"},
      {"slots", reset, 5, "slots        1: trace 1, 2: empty (1 shown)"},
      {"ended", ended, 9,
       "X5 ramp      stopped, -10.2375 V to 10.2375 V over 20 ticks (" + secondsText(20) +
           "), single, linear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto contents = decoded(c.file);
    ASSERT_TRUE(contents);
    const auto lines = lidInfoLines(*contents);
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.text);
  }
}

TEST(LidInfo, EveryQuantityIsNamedWithItsUnitAndTheTextIsUtf8) {
  const char* expected[] = {"",
                            "|V| magnitude, V",
                            "\xCF\x86 phase, deg",
                            "V output, V",
                            "freq. frequency, Hz",
                            "X1, V",
                            "X2, V",
                            "X3, V",
                            "X4, V",
                            "X5, V",
                            "X6, V",
                            "empty",
                            "Temp1",
                            "Temp2"};
  for (int q = 1; q <= 13; ++q) EXPECT_EQ(lidQuantityText(q), expected[q]) << q;
}

TEST(LidInfo, ABrokenDateFieldIsShownAsPrintableText) {
  // The date and time fields are not checked when a file is read; whatever bytes they hold,
  // the line is plain ASCII.
  LidFields f = fileOf(1, {3, 11, 11});
  f.date = std::string("12-3\xED-26\x01 ", 10);
  f.time = std::string("\xFF\x80:00:00  ", 10);
  const auto c = decoded(f);
  ASSERT_TRUE(c);
  EXPECT_EQ(lidInfoLines(*c)[0], "saved        12-3?-26? ??:00:00");
}

}  // namespace
}  // namespace px
