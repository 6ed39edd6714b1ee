// Formatted input and output against gfortran's run time, and the module's own API rules.
//
// tests/data/formatted_io_cases.txt holds what gfortran writes and reads for every format the
// program uses, with values around each rounding and width limit. It was made with
//   gfortran -O0 -o /tmp/formatted_io_cases tests/data/formatted_io_cases.f90
//   /tmp/formatted_io_cases > tests/data/formatted_io_cases.txt
// (from the top folder of the repository) and is kept in the tree, so this test does not need
// gfortran.
#include "numeric_io/formatted_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace px {
namespace {

// ---- the reference table ----------------------------------------------------------------

struct TableItem {
  char kind;  // 'F', 'I' or 'A'
  float real = 0;
  int32_t integer = 0;
  std::string text;
};

struct TableCase {
  int line = 0;
  char direction = 0;  // 'O' output, 'I' input
  std::string format;
  std::string record;  // output: the text written; input: the record read
  bool fails = false;  // input only: gfortran refused the record
  std::vector<TableItem> items;
};

std::string fromHex(const std::string& hex) {
  std::string s;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return s;
}

bool parseItems(const std::string& text, std::vector<TableItem>& items) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token.size() < 2 || token[1] != ':') return false;
    TableItem item;
    item.kind = token[0];
    std::string value = token.substr(2);
    if (item.kind == 'F') {
      item.real = std::bit_cast<float>(static_cast<uint32_t>(std::stoul(value, nullptr, 16)));
    } else if (item.kind == 'I') {
      item.integer = static_cast<int32_t>(std::stol(value));
    } else if (item.kind == 'A') {
      item.text = fromHex(value);
    } else {
      return false;
    }
    items.push_back(item);
  }
  return !items.empty();
}

// "O <format>|<items>|[<text>]" or "I <format>|[<record>]|<items>" / "...|ERR".
bool parseCase(const std::string& line, TableCase& c) {
  if (line.size() < 3 || (line[0] != 'O' && line[0] != 'I') || line[1] != ' ') return false;
  c.direction = line[0];
  size_t bar = line.find('|', 2);
  if (bar == std::string::npos) return false;
  c.format = line.substr(2, bar - 2);
  std::string rest = line.substr(bar + 1);
  if (c.direction == 'O') {
    size_t open = rest.find("|[");
    if (open == std::string::npos || rest.back() != ']') return false;
    c.record = rest.substr(open + 2, rest.size() - open - 3);
    return parseItems(rest.substr(0, open), c.items);
  }
  size_t close = rest.rfind("]|");
  if (rest.empty() || rest[0] != '[' || close == std::string::npos) return false;
  c.record = rest.substr(1, close - 1);
  std::string result = rest.substr(close + 2);
  if (result == "ERR") {
    c.fails = true;
    return true;
  }
  return parseItems(result, c.items);
}

std::vector<TableCase> loadTable(char direction) {
  std::ifstream in(std::string(PX730_TEST_DATA) + "/formatted_io_cases.txt");
  std::vector<TableCase> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    TableCase c;
    c.line = number;
    if (!parseCase(line, c)) {
      ADD_FAILURE() << "table line " << number << " cannot be read: " << line;
      continue;
    }
    if (c.direction == direction) cases.push_back(std::move(c));
  }
  return cases;
}

std::string describe(const std::vector<ReadItem>& items) {
  std::ostringstream s;
  for (const ReadItem& item : items) {
    if (const float* v = std::get_if<float>(&item)) {
      s << " F:" << std::hex << std::bit_cast<uint32_t>(*v) << std::dec << " (" << *v << ")";
    } else if (const int32_t* n = std::get_if<int32_t>(&item)) {
      s << " I:" << *n;
    } else {
      s << " A:'" << std::get<std::string>(item) << "'";
    }
  }
  return s.str();
}

bool sameItems(const std::vector<ReadItem>& got, const std::vector<TableItem>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    switch (want[i].kind) {
      case 'F': {
        const float* v = std::get_if<float>(&got[i]);
        if (!v || std::bit_cast<uint32_t>(*v) != std::bit_cast<uint32_t>(want[i].real)) {
          return false;
        }
        break;
      }
      case 'I': {
        const int32_t* n = std::get_if<int32_t>(&got[i]);
        if (!n || *n != want[i].integer) return false;
        break;
      }
      default: {
        const std::string* s = std::get_if<std::string>(&got[i]);
        if (!s || *s != want[i].text) return false;
      }
    }
  }
  return true;
}

// Given each output line of the table, when its items are formatted, then the text is
// gfortran's, character for character.
TEST(FormattedIoTable, OutputIsGfortrans) {
  std::vector<TableCase> cases = loadTable('O');
  ASSERT_FALSE(cases.empty()) << "no output cases in the table";
  for (const TableCase& c : cases) {
    std::vector<FormatItem> items;
    for (const TableItem& item : c.items) {
      if (item.kind == 'F') items.emplace_back(item.real);
      if (item.kind == 'I') items.emplace_back(item.integer);
      if (item.kind == 'A') items.emplace_back(std::string_view(item.text));
    }
    std::string got = formatItems(c.format, items);
    EXPECT_EQ(got, c.record) << "table line " << c.line << ": " << c.format;
  }
}

// Given each input line of the table, when the record is read with the format, then the
// values (bit for bit) or the refusal are gfortran's.
TEST(FormattedIoTable, InputIsGfortrans) {
  std::vector<TableCase> cases = loadTable('I');
  ASSERT_FALSE(cases.empty()) << "no input cases in the table";
  for (const TableCase& c : cases) {
    std::vector<ReadItem> got;
    bool ok = readItems(c.format, c.record, got);
    if (c.fails) {
      EXPECT_FALSE(ok) << "table line " << c.line << ": " << c.format << " [" << c.record
                       << "] should fail, read" << describe(got);
    } else {
      EXPECT_TRUE(ok && sameItems(got, c.items))
          << "table line " << c.line << ": " << c.format << " [" << c.record << "] read"
          << (ok ? describe(got) : " nothing (refused)");
    }
  }
}

// ---- the API's own rules --------------------------------------------------------------------

TEST(FormattedIoOutput, ProgramTextsAsTheProgramWritesThem) {
  // G with 1P writes 0.5 in F form (the scale factor does not apply) and 5000 in E form.
  EXPECT_EQ(formatItems("(1p,g10.2,'sec/div')", {0.5f}), "  0.50    sec/div");
  EXPECT_EQ(formatItems("(1p,g10.2,'sec/div')", {5000.0f}), "  5.00E+03sec/div");
  // The phase field: the instrument receives its first six characters.
  EXPECT_EQ(formatItems("(f7.2)", {-179.95f}), "-179.95");
  EXPECT_EQ(formatItems("(f7.2)", {45.0f}), "  45.00");
  EXPECT_EQ(formatItems("(i2)", {int32_t{7}}), " 7");
  EXPECT_EQ(formatItems("(4i5,a1)", {int32_t{1}, int32_t{0}, int32_t{0}, int32_t{0}, "C"}),
            "    1    0    0    0C");
  EXPECT_EQ(formatItems("(i3  )", {int32_t{-12}}), "-12");
  EXPECT_EQ(formatItems("(1P,'Ymin=',E12.4)", {-2.5e-7f}), "Ymin= -2.5000E-07");
}

TEST(FormattedIoOutput, ItemThatDoesNotSuitItsDescriptorGivesAsterisks) {
  EXPECT_EQ(formatItems("(i3)", {1.5f}), "***");
  EXPECT_EQ(formatItems("(f6.1)", {int32_t{2}}), "******");
  EXPECT_EQ(formatItems("(a4)", {int32_t{2}}), "****");
  EXPECT_EQ(formatItems("(a)", {2.0f}), "*");
  // The rest of the list is still written.
  EXPECT_EQ(formatItems("(i3,f5.1)", {1.5f, 1.5f}), "***  1.5");
}

TEST(FormattedIoOutput, FormatThatCannotBeParsedGivesOneAsterisk) {
  for (const char* bad : {"", "i5", "(i5", "(i5))", "(q5)", "(f7)", "(f7.)", "(e10)", "(i0)",
                          "(0i5)", "('open)", "(-i5)", "(2'ab')", "(bq)", "(i5)x"}) {
    EXPECT_EQ(formatItems(bad, {int32_t{1}}), "*") << bad;
  }
}

TEST(FormattedIoOutput, ListShorterOrLongerThanTheFormat) {
  // Output ends at the first data descriptor without an item; literals before it are written.
  EXPECT_EQ(formatItems("('a',i2,'b',i2,'c')", {int32_t{1}}), "a 1b");
  EXPECT_EQ(formatItems("('only text')", {}), "only text");
  // Items left over: a new record, from the last top-level group on (or the whole format).
  EXPECT_EQ(formatItems("(i2)", {int32_t{1}, int32_t{2}, int32_t{3}}), " 1\n 2\n 3");
  EXPECT_EQ(formatItems("('x',2(i2))", {int32_t{1}, int32_t{2}, int32_t{3}}), "x 1 2\n 3");
  // A format without data descriptors does not loop on the items.
  EXPECT_EQ(formatItems("('n')", {int32_t{1}}), "n\nn");
  EXPECT_EQ(formatItems("(i1,/,i1)", {int32_t{1}, int32_t{2}}), "1\n2");
}

TEST(FormattedIoOutput, ScaleFactorHoldsUntilChanged) {
  EXPECT_EQ(formatItems("(1p,e10.3,f6.2,0p,f6.2)", {1.5f, 1.5f, 1.5f}), " 1.500E+00 15.00  1.50");
  EXPECT_EQ(formatItems("(1p,e10.3)", {1.5f, 2.5f}), " 1.500E+00\n 2.500E+00");
}

// ---- input API ------------------------------------------------------------------------------

TEST(FormattedIoInput, ReplyConversions) {
  float v = 0;
  EXPECT_TRUE(readReal("(bn,f14.0)", "1.25E3", v));
  EXPECT_EQ(v, 1250.0f);
  EXPECT_TRUE(readReal("(bn,f14.0)", "45.0          junk after the field", v));
  EXPECT_EQ(v, 45.0f);
  int32_t n = 0;
  EXPECT_TRUE(readInteger("(bn,i2)", "9 ", n));
  EXPECT_EQ(n, 9);
  EXPECT_TRUE(readInteger("(bn,I2)", "12", n));
  EXPECT_EQ(n, 12);
}

TEST(FormattedIoInput, FailedReadLeavesTheValueAsItWas) {
  float v = 7.5f;
  EXPECT_FALSE(readReal("(bn,f10.0)", "1.2.3", v));
  EXPECT_EQ(v, 7.5f);
  int32_t n = 42;
  EXPECT_FALSE(readInteger("(bn,i2)", "x ", n));
  EXPECT_EQ(n, 42);
  std::vector<int32_t> values{1, 2};
  EXPECT_FALSE(readIntegers("(4i5)", "    1    x    3    4", values));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));
  // A format that cannot be parsed, or that holds no number, reads nothing.
  EXPECT_FALSE(readReal("(f10)", "1", v));
  EXPECT_FALSE(readReal("(a3)", "abc", v));
  EXPECT_EQ(v, 7.5f);
}

TEST(FormattedIoInput, MixedRecordGivesIntegersAndText) {
  std::vector<ReadItem> items;
  ASSERT_TRUE(readItems("(4i5,a1)", "    2    0   74   42A", items));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(std::get<int32_t>(items[2]), 74);
  EXPECT_EQ(std::get<std::string>(items[4]), "A");
  // The record ends early: the missing fields read as blanks.
  ASSERT_TRUE(readItems("(4i5,a1)", "    1", items));
  EXPECT_EQ(std::get<int32_t>(items[1]), 0);
  EXPECT_EQ(std::get<std::string>(items[4]), " ");
  // A without a width takes one character; nX skips.
  ASSERT_TRUE(readItems("(1X16A)", "/H:x", items));
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(std::get<std::string>(items[0]), "H");
  EXPECT_EQ(std::get<std::string>(items[2]), "x");
  EXPECT_EQ(std::get<std::string>(items[15]), " ");
}

TEST(FormattedIoInput, NumbersByKindOfDescriptor) {
  std::vector<float> reals;
  ASSERT_TRUE(readReals("(i3,a2,f5.1)", " 12xy  125", reals));
  EXPECT_EQ(reals, (std::vector<float>{12.0f, 12.5f}));
  std::vector<int32_t> integers;
  EXPECT_FALSE(readIntegers("(i3,f5.1)", " 12  125", integers));
  ASSERT_TRUE(readIntegers("(4i5)", "49152  696  737    1", integers));
  EXPECT_EQ(integers, (std::vector<int32_t>{49152, 696, 737, 1}));
}

TEST(FormattedIoInput, InputFormatWithLiteralOrNewRecordIsRefused) {
  std::vector<ReadItem> items;
  EXPECT_FALSE(readItems("('x',i2)", "x 1", items));
  EXPECT_FALSE(readItems("(i2,/,i2)", " 1 2", items));
}

}  // namespace
}  // namespace px
