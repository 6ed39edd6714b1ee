// Runs a parsed format over an output list or an input record: repeat counts, groups, the
// scale factor and blank mode that hold until changed, the end of output at the first data
// descriptor without an item, and the return to the last group when items are left over.
#include "numeric_io/formatted_io.h"

#include <algorithm>

#include "numeric_io/format_text.h"
#include "numeric_io/numeric_input.h"
#include "numeric_io/numeric_output.h"

namespace px {
namespace {

using fio::EditDescriptor;
using fio::EditKind;

// Runs parsed formats in both directions: OutputRun turns items into text, and InputRun cuts a
// record into fields and turns them into items. Each walks the descriptor list recursively, and
// its position, scale factor and, on input, blank mode carry on through groups and repeats. The
// public functions parse the format first and make a new run for each call, so nothing carries
// over between calls. The typed readers all go through readItems and then pick or convert what
// they need.
class OutputRun {
 public:
  OutputRun(const FormatItem* items, size_t count) : items_(items), count_(count) {}

  std::string run(const std::vector<EditDescriptor>& format) {
    walk(format, 0);
    // Items left at the end of the format: a new record, from the last top-level group on.
    size_t again = 0;
    // Without a group, again stays 0 and the whole format is repeated. With (i3,2(i2)) and five
    // items, the first pass takes three and the second line starts at the group, with its repeat
    // count, and takes two.
    for (size_t i = 0; i < format.size(); ++i) {
      if (format[i].kind == EditKind::kGroup) again = i;
    }
    while (!stopped_ && next_ < count_) {
      size_t before = next_;
      out_ += '\n';
      walk(format, again);
      // Without this the loop would never end. The one extra pass stays in the output: ('a') with
      // one item gives a, a new line and a.
      if (next_ == before) break;  // nothing there takes an item
    }
    return std::move(out_);
  }

 private:
  const FormatItem* items_;
  size_t count_;
  size_t next_ = 0;
  bool stopped_ = false;
  int scale_ = 0;
  std::string out_;

  void walk(const std::vector<EditDescriptor>& list, size_t from) {
    for (size_t i = from; i < list.size() && !stopped_; ++i) {
      // stopped_ is tested before each repeat and each item, at every nesting level, so running
      // out of items inside a group also ends the lists around it.
      for (int r = 0; r < list[i].repeat && !stopped_; ++r) step(list[i]);
    }
  }

  void step(const EditDescriptor& d) {
    switch (d.kind) {
      case EditKind::kGroup:
        walk(d.group, 0);
        return;
      case EditKind::kLiteral:
        out_ += d.text;
        return;
      case EditKind::kSkip:
        out_.append(d.scale, ' ');
        return;
      case EditKind::kScale:
        scale_ = d.scale;
        return;
      case EditKind::kNextRecord:
        out_ += '\n';
        return;
      case EditKind::kBlankNull:
      case EditKind::kBlankZero:
        return;
      default:
        break;
    }
    // Reached only by data descriptors. With (i3,'V',i3,'A') and one item, the V is written, the
    // second i3 stops the run and the A is left out.
    if (next_ == count_) {
      stopped_ = true;
      return;
    }
    // The item is used up even if it does not suit the descriptor, so later items keep their
    // places.
    out_ += edit(d, items_[next_++]);
  }

  std::string edit(const EditDescriptor& d, const FormatItem& item) const {
    const float* real = std::get_if<float>(&item);
    switch (d.kind) {
      case EditKind::kInteger:
        if (const int32_t* n = std::get_if<int32_t>(&item)) {
          return fio::editInteger(*n, d.width, d.digits);
        }
        break;
      case EditKind::kFixed:
        if (real) return fio::editFixed(*real, d.width, d.digits, scale_);
        break;
      case EditKind::kExponent:
      case EditKind::kDouble:
        if (real) {
          return fio::editExponent(*real, d.width, d.digits, d.exponentDigits, scale_,
                                   d.kind == EditKind::kDouble ? 'D' : 'E');
        }
        break;
      case EditKind::kGeneral:
        if (real) return fio::editGeneral(*real, d.width, d.digits, d.exponentDigits, scale_);
        break;
      case EditKind::kText:
        if (const std::string_view* s = std::get_if<std::string_view>(&item)) {
          return fio::editText(*s, d.width);
        }
        break;
      default:
        break;
    }
    // Every mismatch above breaks to here. Only an A without a width has width 0, and it gets one
    // asterisk.
    return fio::asterisks(d.width == 0 ? 1 : d.width);
  }
};

class InputRun {
 public:
  explicit InputRun(std::string_view record) : record_(record) {}

  bool run(const std::vector<EditDescriptor>& format) { return walk(format); }
  std::vector<ReadItem>& items() { return items_; }

 private:
  std::string_view record_;
  size_t pos_ = 0;
  bool blanksAsZeros_ = false;
  int scale_ = 0;
  std::vector<ReadItem> items_;

  bool walk(const std::vector<EditDescriptor>& list) {
    for (const EditDescriptor& d : list) {
      for (int r = 0; r < d.repeat; ++r) {
        if (!step(d)) return false;
      }
    }
    return true;
  }

  // The next w characters of the record, fewer where the record ends.
  fio::FieldInput field(int width) {
    // A skip or an earlier field may have moved pos_ past the end of the record, where substr
    // would throw, so both ends are clamped. From a record of 7 characters, a second field of 5
    // gets the last 2, and pos_ still becomes 10. The rest of the record goes along because
    // readIntegerField needs it to judge a sign followed only by blanks.
    size_t begin = std::min(pos_, record_.size());
    size_t end = std::min(pos_ + width, record_.size());
    pos_ += width;
    return {record_.substr(begin, end - begin), record_.substr(end), blanksAsZeros_};
  }

  bool step(const EditDescriptor& d) {
    switch (d.kind) {
      case EditKind::kGroup:
        return walk(d.group);
      case EditKind::kLiteral:
      case EditKind::kNextRecord:
        return false;
      case EditKind::kSkip:
        pos_ += d.scale;
        return true;
      case EditKind::kScale:
        scale_ = d.scale;
        return true;
      case EditKind::kBlankNull:
        blanksAsZeros_ = false;
        return true;
      case EditKind::kBlankZero:
        blanksAsZeros_ = true;
        return true;
      case EditKind::kInteger: {
        int32_t v = 0;
        if (!fio::readIntegerField(field(d.width), v)) return false;
        items_.emplace_back(v);
        return true;
      }
      case EditKind::kText: {
        int width = d.width == 0 ? 1 : d.width;
        std::string s(field(width).field);
        // Fills up a field cut short by the end of the record, so the text has the full width.
        s.resize(width, ' ');
        items_.emplace_back(std::move(s));
        return true;
      }
      // F, E, D and G read alike. The digits place the decimal point only when the field has none,
      // and the scale counts only without an exponent: 1234 read with f6.2 gives 12.34, and after
      // 1p it gives 1.234.
      default: {
        float v = 0;
        if (!fio::readRealField(field(d.width), d.digits, scale_, v)) return false;
        items_.emplace_back(v);
        return true;
      }
    }
  }
};

}  // namespace

std::string formatItems(std::string_view format, std::initializer_list<FormatItem> items) {
  std::vector<EditDescriptor> parsed;
  if (!fio::parseFormat(format, parsed)) return "*";
  return OutputRun(items.begin(), items.size()).run(parsed);
}

std::string formatItems(std::string_view format, const std::vector<FormatItem>& items) {
  std::vector<EditDescriptor> parsed;
  if (!fio::parseFormat(format, parsed)) return "*";
  return OutputRun(items.data(), items.size()).run(parsed);
}

bool readItems(std::string_view format, std::string_view record, std::vector<ReadItem>& items) {
  std::vector<EditDescriptor> parsed;
  if (!fio::parseFormat(format, parsed)) return false;
  InputRun run(record);
  if (!run.run(parsed)) return false;
  items = std::move(run.items());
  return true;
}

bool readReals(std::string_view format, std::string_view record, std::vector<float>& values) {
  std::vector<ReadItem> items;
  if (!readItems(format, record, items)) return false;
  std::vector<float> out;
  for (const ReadItem& item : items) {
    if (const float* v = std::get_if<float>(&item)) out.push_back(*v);
    // A float holds whole numbers exactly only up to 16777216; a larger integer may be rounded.
    if (const int32_t* n = std::get_if<int32_t>(&item)) out.push_back(static_cast<float>(*n));
  }
  values = std::move(out);
  return true;
}

bool readIntegers(std::string_view format, std::string_view record, std::vector<int32_t>& values) {
  std::vector<ReadItem> items;
  if (!readItems(format, record, items)) return false;
  std::vector<int32_t> out;
  for (const ReadItem& item : items) {
    // One real field anywhere in the format fails the whole call, even when integers were read
    // before it.
    if (std::holds_alternative<float>(item)) return false;
    if (const int32_t* n = std::get_if<int32_t>(&item)) out.push_back(*n);
  }
  values = std::move(out);
  return true;
}

bool readReal(std::string_view format, std::string_view record, float& value) {
  std::vector<float> values;
  // The whole record must be readable, though only the first value is used; a format with only A
  // or X fields gives no value and so false.
  if (!readReals(format, record, values) || values.empty()) return false;
  value = values.front();
  return true;
}

bool readInteger(std::string_view format, std::string_view record, int32_t& value) {
  std::vector<int32_t> values;
  if (!readIntegers(format, record, values) || values.empty()) return false;
  value = values.front();
  return true;
}

}  // namespace px
