// Parser for format texts: "(4i5,a1)" becomes a list of edit descriptors.
#include "numeric_io/format_text.h"

#include <cctype>

namespace px::fio {
namespace {

// Turns a format text into a list of edit descriptors by recursive descent, in one pass from left
// to right. parseFormat runs a FormatParser over the text: parse takes the opening parenthesis,
// parseList calls descriptor for each item, and descriptor calls parseList again for a nested
// group. They share one position in the text, and a false from any of them ends the whole parse
// without going back. The caller's list is replaced only once everything has been read.
constexpr int kMaxNumber = 10000;  // widths, counts and digits above this are refused

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  bool parse(std::vector<EditDescriptor>& items) {
    skipBlanks();
    if (!take('(')) return false;
    if (!parseList(items)) return false;
    skipBlanks();
    return pos_ == text_.size();
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // The next non-blank character in upper case, or 0 at the end.
  char peek() {
    // Moves the shared position itself past the blanks, so after a non-zero result text_[pos_] is
    // the character returned; number, literal and descriptor rely on that.
    skipBlanks();
    if (pos_ >= text_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool peekDigit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

  // An unsigned number whose digits may be separated by blanks; -1 when none is there.
  int number() {
    if (!peekDigit()) return -1;
    int value = 0;
    while (peekDigit()) {
      value = value * 10 + (text_[pos_++] - '0');
      // Tested after every digit, so value never passes 100009 and cannot overflow. The -2 is
      // negative like the -1, so the callers' width and digit tests refuse it too.
      if (value > kMaxNumber) return -2;
    }
    return value;
  }

  bool literal(char quote, std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == quote) {
        // The text is read raw here, without peek, so blanks and case are kept: 'it''s' gives
        // it's.
        if (pos_ < text_.size() && text_[pos_] == quote) {
          out += quote;  // a doubled quote stands for one
          ++pos_;
          continue;
        }
        return true;
      }
      out += c;
    }
  }

  // w.d of F, E, D and G, and the optional Ee of E and G.
  bool widthAndDigits(EditDescriptor& d, bool exponentAllowed) {
    d.width = number();
    if (d.width <= 0 || !take('.')) return false;
    d.digits = number();
    if (d.digits < 0) return false;
    // An E right after the digits is taken as the exponent part, so (e10.2e10.2) fails at its
    // second point, while (e10.2,e10.2) gives two items.
    if (exponentAllowed && peek() == 'E') {
      ++pos_;
      d.exponentDigits = number();
      if (d.exponentDigits <= 0) return false;
    }
    return true;
  }

  bool descriptor(int count, bool negative, std::vector<EditDescriptor>& items) {
    EditDescriptor d;
    d.repeat = count < 0 ? 1 : count;
    char c = peek();
    if (c == '\'' || c == '"') {
      if (count >= 0) return false;
      d.kind = EditKind::kLiteral;
      if (!literal(text_[pos_], d.text)) return false;
      items.push_back(std::move(d));
      return true;
    }
    if (c == 0) return false;
    ++pos_;
    switch (c) {
      case '(':
        d.kind = EditKind::kGroup;
        if (!parseList(d.group)) return false;
        break;
      case 'P':
        if (count < 0) return false;
        d.kind = EditKind::kScale;
        // The number before P is the scale, not a repeat count: -2p gives scale -2. Setting repeat
        // to 1 also lets 0p, which resets the scale, past the zero test below.
        d.scale = negative ? -count : count;
        d.repeat = 1;
        break;
      case 'X':
        d.kind = EditKind::kSkip;
        // 5x becomes one skip of 5, not five skips of 1.
        d.scale = d.repeat;
        d.repeat = 1;
        break;
      case '/':
        d.kind = EditKind::kNextRecord;
        break;
      case 'I':
        d.kind = EditKind::kInteger;
        d.width = number();
        if (d.width <= 0) return false;
        if (take('.')) {
          d.digits = number();
          if (d.digits < 0 || d.digits > d.width) return false;
        }
        break;
      case 'F':
        d.kind = EditKind::kFixed;
        if (!widthAndDigits(d, false)) return false;
        break;
      case 'E':
        d.kind = EditKind::kExponent;
        if (!widthAndDigits(d, true)) return false;
        break;
      case 'D':
        d.kind = EditKind::kDouble;
        if (!widthAndDigits(d, false)) return false;
        break;
      case 'G':
        d.kind = EditKind::kGeneral;
        if (!widthAndDigits(d, true)) return false;
        break;
      case 'A':
        d.kind = EditKind::kText;
        if (peekDigit()) {
          d.width = number();
          if (d.width <= 0) return false;
        }
        break;
      case 'B':
        if (count >= 0) return false;
        if (take('N')) {
          d.kind = EditKind::kBlankNull;
        } else if (take('Z')) {
          d.kind = EditKind::kBlankZero;
        } else {
          return false;
        }
        break;
      default:
        return false;
    }
    if (d.repeat == 0) return false;
    items.push_back(std::move(d));
    return true;
  }

  // Items up to and including the closing parenthesis of the list.
  bool parseList(std::vector<EditDescriptor>& items) {
    for (;;) {
      // A run of commas counts as one, and a comma before the closing parenthesis is accepted:
      // (i5,) parses like (i5).
      while (take(',')) {
      }
      if (take(')')) return true;
      bool negative = take('-');
      bool signedCount = negative || take('+');
      int count = number();
      if (count == -2 || (signedCount && count < 0)) return false;
      // A sign belongs only to a scale factor: -1p passes, -4i5 is refused.
      if (signedCount && peek() != 'P') return false;
      if (!descriptor(count, negative, items)) return false;
    }
  }
};

}  // namespace

bool parseFormat(std::string_view format, std::vector<EditDescriptor>& items) {
  std::vector<EditDescriptor> parsed;
  if (!FormatParser(format).parse(parsed)) return false;
  items = std::move(parsed);
  return true;
}

}  // namespace px::fio
