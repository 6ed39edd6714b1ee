// The parsed form of a format text such as "(1p,g10.2,'sec/div')" or "(4i5,a1)": a list of
// edit descriptors, each with its repeat count, with parenthesised groups as nested lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace px::fio {

enum class EditKind {
  kInteger,     // Iw, Iw.m
  kFixed,       // Fw.d
  kExponent,    // Ew.d, Ew.dEe
  kDouble,      // Dw.d (E editing with the letter D)
  kGeneral,     // Gw.d, Gw.dEe
  kText,        // Aw, A
  kLiteral,     // 'text' or "text"
  kSkip,        // nX
  kScale,       // kP
  kBlankNull,   // BN
  kBlankZero,   // BZ
  kNextRecord,  // /
  kGroup,       // r( ... )
};

struct EditDescriptor {
  EditKind kind = EditKind::kLiteral;
  int repeat = 1;
  int width = 0;           // w; 0 for A without a width
  int digits = -1;         // d of F, E, D, G; m of Iw.m; -1 when not given
  int exponentDigits = 0;  // e of Ew.dEe and Gw.dEe; 0 when not given
  int scale = 0;           // k of kP, n of nX
  std::string text;        // the literal's characters
  std::vector<EditDescriptor> group;

  bool isData() const {
    return kind == EditKind::kInteger || kind == EditKind::kFixed || kind == EditKind::kExponent ||
           kind == EditKind::kDouble || kind == EditKind::kGeneral || kind == EditKind::kText;
  }
  bool isReal() const {
    return kind == EditKind::kFixed || kind == EditKind::kExponent || kind == EditKind::kDouble ||
           kind == EditKind::kGeneral;
  }
};

// Parses a whole format text: blanks before the opening parenthesis and after the closing one,
// and blanks between the parts of a descriptor, are allowed; letters may be either case;
// commas between items may be left out. False for anything else.
bool parseFormat(std::string_view format, std::vector<EditDescriptor>& items);

}  // namespace px::fio
