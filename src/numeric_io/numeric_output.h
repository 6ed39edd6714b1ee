// Output editing of one value: Iw.m, Fw.d, Ew.dEe, Dw.d, Gw.dEe and Aw, each giving exactly w
// characters (a field of "*" when the value does not fit). Reals are single precision and are
// rounded from the float's exact binary value, a tie going to the even digit; a negative value
// that rounds to zero, and negative zero, keep their "-".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace px::fio {

// A non-negative value as 0.d1 d2 d3 ... x 10^exponent; no digits for zero, otherwise the
// first digit is not 0 and the last is not 0.
struct DecimalValue {
  std::string digits;
  int exponent = 0;
};

// The exact decimal expansion of |value| (finite values only).
DecimalValue exactDecimal(float value);

// Rounds to the first keep digits (keep may be zero or negative), a tie to the even digit.
void roundToDigits(DecimalValue& value, int keep);

std::string asterisks(int width);

// digits is m of Iw.m, -1 when not given.
std::string editInteger(int32_t value, int width, int digits);
std::string editFixed(float value, int width, int digits, int scale);
// exponentDigits is e of Ew.dEe, 0 when not given; letter is 'E' or 'D'.
std::string editExponent(float value, int width, int digits, int exponentDigits, int scale,
                         char letter);
std::string editGeneral(float value, int width, int digits, int exponentDigits, int scale);
// width 0 writes the whole text.
std::string editText(std::string_view text, int width);

}  // namespace px::fio
