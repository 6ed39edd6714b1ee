// Formatted input and output with Fortran 77 edit descriptors, as the program's run time did
// it: "(4i5,a1)", "(1p,g10.2,'sec/div')", "(f6.1)", "(bn,f14.0)", "(bn,i2)".
//
// Output: Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, Gw.d, Gw.dEe, the kP scale factor, Aw / A, nX,
// quoted literals, "/", repeat counts ("4i5") and groups; a value too wide for its field fills
// the field with "*". Reals are 32-bit floats, rounded from their exact binary value.
// Input: the same descriptors with BN (blanks ignored, the default) and BZ; "1.25E3" read with
// f14.0 gives 1250, an all-blank field gives 0.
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

// Formats the items with the format text. A format that cannot be parsed gives "*"; an item
// that does not suit its descriptor (a float for an I, an integer for an F, ...) gives a field
// of "*" of the descriptor's width (never a crash); such formats are program errors and are
// caught by the tests. Output stops at the first data descriptor for which no item is left
// (literals before it are written); items left over at the end of the format start a new line
// ("\n") and the format starts again at its last top-level group, as Fortran does.
//   formatItems("(1p,g10.2,'sec/div')", {0.5f}) == "  0.50    sec/div"
std::string formatItems(std::string_view format, std::initializer_list<FormatItem> items);
std::string formatItems(std::string_view format, const std::vector<FormatItem>& items);

// Reads one record with the format into values (one per numeric descriptor, in order; an I
// field read by readReals gives its integer as a float, a real field makes readIntegers
// fail; A fields are skipped). A record shorter than the format reads as if filled with
// blanks. False when the record cannot be read with the format (letters in a number field,
// an integer beyond 32 bits, a format that cannot be parsed, "/" or a literal in an input
// format); the values are then left as they were.
bool readReals(std::string_view format, std::string_view record, std::vector<float>& values);
bool readIntegers(std::string_view format, std::string_view record, std::vector<int32_t>& values);

// One value, the common case: readReal("(bn,f10.0)", field, v). The value is left as it was
// when the record cannot be read.
bool readReal(std::string_view format, std::string_view record, float& value);
bool readInteger(std::string_view format, std::string_view record, int32_t& value);

// One item read from a record: I gives an integer, F, E, D and G a float, A a text of the
// field's width (one character for A without a width).
using ReadItem = std::variant<int32_t, float, std::string>;

// Reads every data descriptor of the format, in order: readItems("(4i5,a1)", record, items)
// gives four integers and a one-character text.
bool readItems(std::string_view format, std::string_view record, std::vector<ReadItem>& items);

}  // namespace px
