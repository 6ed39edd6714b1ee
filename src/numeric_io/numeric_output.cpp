// Output editing of integers, single-precision reals and texts into fixed-width fields.
#include "numeric_io/numeric_output.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace px::fio {
namespace {

// A float has at most 112 significant decimal digits (the largest subnormals); asking for more
// makes the expansion exact.
constexpr int kExactPrecision = 120;

std::string rightJustified(const std::string& s, int width) {
  if (static_cast<int>(s.size()) > width) return asterisks(width);
  return std::string(width - s.size(), ' ') + s;
}

// NaN and the infinities, in the longest form that fits.
std::string specialValue(float value, int width) {
  if (std::isnan(value)) return width >= 3 ? rightJustified("NaN", width) : asterisks(width);
  if (std::signbit(value)) {
    if (width >= 9) return rightJustified("-Infinity", width);
    return width >= 4 ? rightJustified("-Inf", width) : asterisks(width);
  }
  if (width >= 8) return rightJustified("Infinity", width);
  return width >= 3 ? rightJustified("Inf", width) : asterisks(width);
}

// The digit at position i (0 = the first, of weight 10^(exponent-1)); zeros outside the digits.
char digitAt(const DecimalValue& v, int i) {
  if (i < 0 || i >= static_cast<int>(v.digits.size())) return '0';
  return v.digits[i];
}

std::string digitsFrom(const DecimalValue& v, int first, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += digitAt(v, first + i);
  return s;
}

std::string exponentField(int exponent, int exponentDigits, char letter, bool& fits) {
  int magnitude = std::abs(exponent);
  char sign = exponent < 0 ? '-' : '+';
  fits = true;
  std::string digits = std::to_string(magnitude);
  if (exponentDigits > 0) {
    if (static_cast<int>(digits.size()) > exponentDigits) fits = false;
    return std::string(1, letter) + sign +
           std::string(std::max(0, exponentDigits - static_cast<int>(digits.size())), '0') + digits;
  }
  // Without Ee: E+dd up to 99, +ddd (the letter dropped) up to 999.
  if (magnitude <= 99) return std::string(1, letter) + sign + (magnitude < 10 ? "0" : "") + digits;
  if (magnitude <= 999) return std::string(1, sign) + digits;
  fits = false;
  return {};
}

// 10^m - 0.5*10^(m-d), rounded to the nearest float.
float stepAsFloat(int m, int d) {
  return static_cast<float>(std::pow(10.0, m) - 0.5 * std::pow(10.0, m - d));
}

}  // namespace

DecimalValue exactDecimal(float value) {
  DecimalValue out;
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0) return out;
  char buffer[kExactPrecision + 16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                              std::chars_format::scientific, kExactPrecision);
  std::string_view text(buffer, result.ptr - buffer);  // "d.ddd...e+XX"
  size_t e = text.find('e');
  out.digits += text[0];
  out.digits += text.substr(2, e - 2);
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  int exponent10 = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent10);
  out.exponent = exponent10 + 1;
  return out;
}

void roundToDigits(DecimalValue& value, int keep) {
  int size = static_cast<int>(value.digits.size());
  if (keep >= size) return;
  if (keep < 0) {
    value.digits.clear();
    value.exponent = 0;
    return;
  }
  // The dropped part compared with half a unit of the last kept digit.
  char first = value.digits[keep];
  bool moreAfter = keep + 1 < size;  // the last digit is never 0, so anything after is > 0
  bool up;
  if (first != '5') {
    up = first > '5';
  } else if (moreAfter) {
    up = true;
  } else {
    up = keep > 0 && (value.digits[keep - 1] - '0') % 2 == 1;
  }
  value.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && value.digits[i] == '9') value.digits[i--] = '0';
    if (i >= 0) {
      ++value.digits[i];
    } else {
      value.digits.insert(value.digits.begin(), '1');
      value.digits.pop_back();
      ++value.exponent;
      if (keep == 0) value.digits = "1";
    }
  }
  while (!value.digits.empty() && value.digits.back() == '0') value.digits.pop_back();
  if (value.digits.empty()) value.exponent = 0;
}

std::string asterisks(int width) {
  return std::string(std::max(width, 0), '*');
}

std::string editInteger(int32_t value, int width, int digits) {
  if (digits == 0 && value == 0) return std::string(width, ' ');
  int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  std::string s = std::to_string(magnitude);
  if (digits > static_cast<int>(s.size())) s.insert(0, digits - s.size(), '0');
  if (value < 0) s.insert(0, "-");
  return rightJustified(s, width);
}

std::string editFixed(float value, int width, int digits, int scale) {
  if (!std::isfinite(value)) return specialValue(value, width);
  DecimalValue v = exactDecimal(value);
  if (!v.digits.empty()) v.exponent += scale;
  roundToDigits(v, v.exponent + digits);
  std::string body =
      digitsFrom(v, 0, std::max(v.exponent, 0)) + "." + digitsFrom(v, v.exponent, digits);
  std::string sign = std::signbit(value) ? "-" : "";
  // The zero before the point of a value below 1 is written when there is room for it, and
  // always when there are no decimals.
  if (v.exponent <= 0 && (digits == 0 || static_cast<int>(sign.size() + body.size()) < width)) {
    body.insert(0, "0");
  }
  return rightJustified(sign + body, width);
}

std::string editExponent(float value, int width, int digits, int exponentDigits, int scale,
                         char letter) {
  if (!std::isfinite(value)) return specialValue(value, width);
  // The scale factor must leave at least one significant digit.
  int significant;
  if (scale <= 0) {
    if (scale <= -digits) return asterisks(width);
    significant = digits + scale;
  } else {
    if (scale >= digits + 2) return asterisks(width);
    significant = digits + 1;
  }
  DecimalValue v = exactDecimal(value);
  int exponent = 0;
  if (!v.digits.empty()) {
    roundToDigits(v, significant);
    exponent = v.exponent - scale;
  }
  std::string mantissa;
  if (scale <= 0) {
    mantissa = "." + std::string(-scale, '0') + digitsFrom(v, 0, significant);
  } else {
    mantissa = digitsFrom(v, 0, scale) + "." + digitsFrom(v, scale, digits - scale + 1);
  }
  bool fits = true;
  std::string tail = exponentField(exponent, exponentDigits, letter, fits);
  if (!fits) return asterisks(width);
  std::string sign = std::signbit(value) ? "-" : "";
  if (scale <= 0 && static_cast<int>(sign.size() + mantissa.size() + tail.size()) < width) {
    mantissa.insert(0, "0");
  }
  return rightJustified(sign + mantissa + tail, width);
}

std::string editGeneral(float value, int width, int digits, int exponentDigits, int scale) {
  if (!std::isfinite(value)) return specialValue(value, width);
  // F editing, without the scale factor, for 0.1 - 0.5*10^-(d+1) <= |v| < 10^d - 0.5, with
  // d - m decimals below the step 10^m - 0.5*10^(m-d), followed by the blanks that stand for
  // the exponent. The run time compares with the steps as single-precision values, so a float
  // that is the nearest to a step counts as reaching it (9.95f with g10.2 gives "10.").
  int blanks = exponentDigits > 0 ? exponentDigits + 2 : 4;
  float magnitude = std::fabs(value);
  int decimals = -1;
  if (magnitude == 0) {
    decimals = std::max(digits - 1, 0);
  } else if (magnitude >= stepAsFloat(-1, digits)) {
    for (int m = 0; m <= digits; ++m) {
      if (magnitude < stepAsFloat(m, digits)) {
        decimals = digits - m;
        break;
      }
    }
  }
  if (decimals < 0) return editExponent(value, width, digits, exponentDigits, scale, 'E');
  std::string fixed = editFixed(value, width - blanks, decimals, 0);
  if (fixed.empty() || fixed.find('*') != std::string::npos) return asterisks(width);
  return fixed + std::string(blanks, ' ');
}

std::string editText(std::string_view text, int width) {
  if (width == 0) return std::string(text);
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace px::fio
