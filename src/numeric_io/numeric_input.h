// Input editing of one numeric field: Iw, and Fw.d (also E, D, G) read as a single-precision
// real, with blanks ignored (BN) or read as zeros (BZ).
#pragma once

#include <cstdint>
#include <string_view>

namespace px::fio {

struct FieldInput {
  std::string_view field;      // the field's characters (fewer than w where the record ends)
  std::string_view following;  // the rest of the record after the field
  bool blanksAsZeros = false;  // BZ
};

// False when the field is not an integer or does not fit 32 bits.
bool readIntegerField(const FieldInput& in, int32_t& value);

// impliedDecimals is d of Fw.d (used when no point is typed); scale is k of kP (used when no
// exponent is typed). False when the field is not a number.
bool readRealField(const FieldInput& in, int impliedDecimals, int scale, float& value);

}  // namespace px::fio
