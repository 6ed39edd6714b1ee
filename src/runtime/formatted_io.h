// Formatted input and output with Fortran 77 edit descriptors, as the program's run time did
// it: "(4i5,a1)", "(1p,g10.2,'sec/div')", "(f6.1)", "(bn,f14.0)", "(bn,i2)".
//
// Output: Iw, Fw.d, Ew.d, Gw.d, the kP scale factor, Aw / A, nX, quoted literals, repeat
// counts ("4i5") and groups; a value too wide for its field fills the field with "*".
// Input: the same descriptors with BN (blanks ignored) and BZ; "1.25E3" read with f14.0
// gives 1250.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace px {

// One item of an output list: an integer, a single-precision real, or a text.
using FormatItem = std::variant<int32_t, float, std::string_view>;

// Formats the items with the format text. A format that cannot be parsed, or an item that
// does not suit its descriptor, gives a field of "*" of the descriptor's width (never a
// crash); such formats are program errors and are caught by the tests.
std::string formatItems(std::string_view format, std::initializer_list<FormatItem> items);
std::string formatItems(std::string_view format, const std::vector<FormatItem>& items);

// Reads one record with the format into values (one per numeric descriptor, in order).
// False when the record cannot be read with the format (letters in a number field, ...).
bool readReals(std::string_view format, std::string_view record, std::vector<float>& values);
bool readIntegers(std::string_view format, std::string_view record,
                  std::vector<int32_t>& values);

// One value, the common case: readReal("(bn,f10.0)", field, v).
bool readReal(std::string_view format, std::string_view record, float& value);
bool readInteger(std::string_view format, std::string_view record, int32_t& value);

}  // namespace px
