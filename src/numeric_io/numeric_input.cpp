// Reading integer and real fields the way the Fortran run time does, quirks included: a field
// of blanks is 0, a real field of only a sign is +0, "1.25+3" and "1.25D3" carry exponents,
// "Inf" and "NaN" are accepted, and a real too large for a float reads as an infinity.
#include "numeric_io/numeric_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace px::fio {
namespace {

constexpr int kExponentLimit = 10000;  // an exponent of five digits is refused

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool allBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// The field from position pos on, blanks dropped (BN) or turned into zeros (BZ).
std::string withBlanksApplied(std::string_view s, size_t pos, bool blanksAsZeros) {
  std::string out;
  for (; pos < s.size(); ++pos) {
    if (s[pos] != ' ') {
      out += s[pos];
    } else if (blanksAsZeros) {
      out += '0';
    }
  }
  return out;
}

bool matchesWord(std::string_view s, size_t pos, std::string_view word) {
  if (s.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (upper(s[pos + i]) != word[i]) return false;
  }
  return true;
}

// "Inf", "Infinity", "NaN" or "NaN(chars)" from pos on; under BN trailing blanks are allowed,
// under BZ they would be digits and make the field unreadable.
bool readSpecial(const FieldInput& in, size_t pos, bool negative, float& value) {
  std::string_view s = in.field;
  size_t end;
  float v;
  if (matchesWord(s, pos, "INFINITY")) {
    end = pos + 8;
    v = INFINITY;
  } else if (matchesWord(s, pos, "INF")) {
    end = pos + 3;
    v = INFINITY;
  } else if (matchesWord(s, pos, "NAN")) {
    end = pos + 3;
    v = NAN;
    if (end < s.size() && s[end] == '(') {
      size_t close = end + 1;
      while (close < s.size() && std::isalnum(static_cast<unsigned char>(s[close]))) ++close;
      if (close >= s.size() || s[close] != ')') return false;
      end = close + 1;
    }
  } else {
    return false;
  }
  std::string_view rest = s.substr(end);
  if (in.blanksAsZeros ? !rest.empty() : !allBlank(rest)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool readIntegerField(const FieldInput& in, int32_t& value) {
  std::string_view s = in.field;
  size_t pos = s.find_first_not_of(' ');
  if (pos == std::string_view::npos) {
    value = 0;
    return true;
  }
  bool negative = false;
  if (s[pos] == '+' || s[pos] == '-') {
    negative = s[pos] == '-';
    if (++pos == s.size()) return false;  // nothing after the sign
  }
  std::string digits = withBlanksApplied(s, pos, in.blanksAsZeros);
  if (digits.empty()) {
    // A sign followed by blanks only: the run time takes it for 0 while more characters
    // follow in the record, and refuses it when the record ends in blanks.
    if (allBlank(in.following)) return false;
    value = 0;
    return true;
  }
  int64_t magnitude = 0;
  for (char c : digits) {
    if (!isDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{1} << 31) return false;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool readRealField(const FieldInput& in, int impliedDecimals, int scale, float& value) {
  std::string_view s = in.field;
  size_t pos = s.find_first_not_of(' ');
  if (pos == std::string_view::npos) {
    value = 0.0f;
    return true;
  }
  bool negative = false;
  if (s[pos] == '+' || s[pos] == '-') {
    negative = s[pos] == '-';
    ++pos;
  }
  size_t afterBlanks = s.find_first_not_of(' ', pos);
  if (afterBlanks == std::string_view::npos) {
    value = 0.0f;  // only a sign: +0, as the run time reads it
    return true;
  }
  char first = upper(s[afterBlanks]);
  if (first == 'I' || first == 'N') return readSpecial(in, afterBlanks, negative, value);

  // [digits][.digits] then an exponent: a letter E, D or Q with an optional sign, or a sign
  // alone, followed by at least one digit.
  std::string text = withBlanksApplied(s, pos, in.blanksAsZeros);
  size_t i = 0;
  std::string mantissa;
  int fractionDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (isDigit(c)) {
      if (!mantissa.empty() || c != '0') mantissa += c;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool hasExponent = i < text.size();
  int exponent = 0;
  if (hasExponent) {
    char c = upper(text[i]);
    if (c == 'E' || c == 'D' || c == 'Q') c = ++i < text.size() ? text[i] : '\0';
    bool negativeExponent = false;
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      ++i;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      if (!isDigit(text[i])) return false;
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent >= kExponentLimit) return false;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (mantissa.empty()) {
    value = negative ? -0.0f : 0.0f;
    return true;
  }
  int exponent10 =
      exponent - (point ? fractionDigits : impliedDecimals) - (hasExponent ? 0 : scale);
  std::string number = mantissa + "e" + std::to_string(exponent10);
  float v = std::strtof(number.c_str(), nullptr);  // correctly rounded; overflow gives inf
  value = negative ? -v : v;
  return true;
}

}  // namespace px::fio
