// The number input behind the instrument's replies (and PX730.CFG and the typed entries):
// a field read with the formats the program uses agrees with the C library where both take
// the text. The reference for a real is strtof (strtod's single-precision sibling: the value
// correctly rounded to a float, as the run time reads a REAL*4), for an integer strtoll; the
// text they get is the field with its blanks dropped, as BN reads it. Where the C library
// stops before the end (a Fortran exponent "1.25+3", "1.25D3", embedded blanks it does not
// skip) or the reader refuses, nothing is compared: each has its own rules there.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "numeric_io/formatted_io.h"

namespace {

struct RealFormat {
  const char* format;
  size_t width;
};
// The real formats of replies and entries (none with implied decimals or a scale factor).
constexpr RealFormat kReals[] = {{"(bn,f14.0)", 14}, {"(bn,f10.0)", 10}};
struct IntegerFormat {
  const char* format;
  size_t width;
};
// The integer formats of replies and of PX730.CFG's fields.
constexpr IntegerFormat kIntegers[] = {{"(bn,i2)", 2}, {"(i5)", 5}};

std::string blanksDropped(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c != ' ') out += c;
  }
  return out;
}

void checkReal(const RealFormat& f, std::string_view record) {
  float v = 12345.0f;
  if (!px::readReal(f.format, record, v)) {
    FUZZ_REQUIRE(v == 12345.0f, std::string("a refused field changed the value, ") + f.format);
    return;
  }
  const std::string text = blanksDropped(record.substr(0, f.width));
  if (text.empty()) return;
  char* end = nullptr;
  errno = 0;
  const float reference = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || *end != '\0') return;
  // Hexadecimal floats are C's own; the run time has no such thing.
  if (text.find_first_of("xX") != std::string::npos) return;
  const bool same = (std::isnan(v) && std::isnan(reference)) || px::fuzz::sameBits(v, reference);
  char values[96];
  std::snprintf(values, sizeof values, "%.9g where strtof gives %.9g", static_cast<double>(v),
                static_cast<double>(reference));
  FUZZ_REQUIRE(same, std::string(f.format) + " reads " +
                         px::fuzz::shown(record.substr(0, f.width)) + " as " + values);
}

void checkInteger(const IntegerFormat& f, std::string_view record) {
  int32_t v = 12345;
  if (!px::readInteger(f.format, record, v)) {
    FUZZ_REQUIRE(v == 12345, std::string("a refused field changed the value, ") + f.format);
    return;
  }
  const std::string text = blanksDropped(record.substr(0, f.width));
  if (text.empty()) return;
  char* end = nullptr;
  errno = 0;
  const long long reference = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno != 0) return;
  FUZZ_REQUIRE(reference == v, std::string(f.format) + " reads " +
                                   px::fuzz::shown(record.substr(0, f.width)) + " as " +
                                   std::to_string(v) + " where strtoll gives " +
                                   std::to_string(reference));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view record(reinterpret_cast<const char*>(data), size);
  for (const RealFormat& f : kReals) checkReal(f, record);
  for (const IntegerFormat& f : kIntegers) checkInteger(f, record);
  // Every way of reading the record ends: the items of a whole configuration record.
  std::vector<px::ReadItem> items;
  px::readItems("(4i5,a1)", record, items);
  return 0;
}
