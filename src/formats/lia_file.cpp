// The settings file's record: its fields at their offsets, and the checks a file must pass
// before anything of it reaches the program or the instrument.
#include "formats/lia_file.h"

#include <cmath>

#include "formats/byte_order.h"
#include "formats/lid_file.h"

namespace px {

namespace {

// Converts a LiaRecord to its fixed record of bytes and back. encodeLia appends the fields in file
// order, so the place of each follows from the sizes before it, while decodeLia reads at
// written-out offsets; the two must change together. Decoding tests the length, fills a local
// record, runs check over it and hands it to the caller only when no fault was collected. Encoding
// tests nothing, so a record with a code out of range becomes bytes that decodeLia refuses.
constexpr size_t kDateAt = 26, kTimeAt = 36, kOffsetTextAt = 54;

// Appends all ten characters, with no terminator and no trimming, so that the fields after it keep
// their offsets.
void putText(std::string& out, const std::array<char, 10>& text) {
  out.append(text.data(), text.size());
}

void takeText(std::string_view b, size_t at, std::array<char, 10>& text) {
  for (size_t i = 0; i < text.size(); ++i) text[i] = b[at + i];
}

// Blanks first, then at most ten characters: a short field ends padded and a long one is cut.
// "12-30-26" gets the two trailing blanks that digitPairs asks for.
void putField(std::array<char, 10>& text, const std::string& field) {
  text.fill(' ');
  for (size_t i = 0; i < text.size() && i < field.size(); ++i) text[i] = field[i];
}

// Holds a reference to the caller's vector, which must outlive it. none() looks at that whole
// vector, so lines left from an earlier call would count as faults; decodeLia clears it first.
class Faults {
 public:
  explicit Faults(std::vector<std::string>& out) : out_(out) {}
  void range(const char* name, int v, int low, int high) {
    if (v < low || v > high) {
      out_.push_back(std::string(name) + " " + std::to_string(v) + " is outside " +
                     std::to_string(low) + ".." + std::to_string(high));
    }
  }
  void add(std::string text) { out_.push_back(std::move(text)); }
  bool none() const { return out_.empty(); }

 private:
  std::vector<std::string>& out_;
};

// "12-30-26  ": three pairs of digits, the separator between them, two blanks.
bool digitPairs(const std::array<char, 10>& text, char separator) {
  for (size_t i = 0; i < 8; ++i) {
    const char c = text[i];
    // Places 2 and 5 hold the separator, the other six a digit. Only the shape is tested:
    // "99-99-99  " passes too.
    const bool ok = i % 3 == 2 ? c == separator : c >= '0' && c <= '9';
    if (!ok) return false;
  }
  return text[8] == ' ' && text[9] == ' ';
}

std::string shown(const std::array<char, 10>& text) {
  std::string out;
  for (char c : text) {
    // Without the unsigned cast a byte from 0x80 up could be negative, and the shift below would
    // index before the table. Byte 0x0A comes out as \x0A, which keeps the fault on one line.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return "\"" + out + "\"";
}

// The offset text goes out as the tail of one command: printable, and neither the end of
// a command text ("$") nor the start of another instrument command (";").
bool sendable(const std::array<char, 10>& text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '$' || c == ';') return false;
  }
  return true;
}

void check(const LiaRecord& r, Faults& f) {
  f.range("sensitivity", r.sensitivity, 1, 24);
  // The finite test is needed beside the range: a NaN compares false with 360 and would pass the
  // second test alone.
  if (!std::isfinite(r.phase) || std::fabs(r.phase) > 360.0f) {
    f.add("phase " + std::to_string(r.phase) + " is not a phase within -360..360");
  }
  f.range("tc1", r.tc1, 1, 11);
  f.range("tc2", r.tc2, 1, 3);
  f.range("bandpass", r.bandpass, 0, 1);
  f.range("lineFilter", r.lineFilter, 0, 1);
  f.range("lineFilter2", r.lineFilter2, 0, 1);
  f.range("dynamicReserve", r.dynamicReserve, 1, 3);
  f.range("expand", r.expand, 1, 2);
  f.range("rel", r.rel, 1, 2);
  if (!std::isfinite(r.offset)) f.add("offset is not a number");
  if (!digitPairs(r.saveDate, '-')) f.add("saveDate " + shown(r.saveDate) + " is not MM-DD-YY");
  if (!digitPairs(r.saveTime, ':')) f.add("saveTime " + shown(r.saveTime) + " is not HH:MM:SS");
  f.range("sValue", r.sValue, kLiaStoredLow, kLiaStoredHigh);
  f.range("oValue", r.oValue, 0, 1);
  f.range("mValue", r.mValue, kLiaStoredLow, kLiaStoredHigh);
  f.range("rValue", r.rValue, kLiaStoredLow, kLiaStoredHigh);
  // Only an offset in use is sent back; an unused text is whatever memory held at saving.
  if (r.oValue == 1 && !sendable(r.offsetText)) {
    f.add("offsetText " + shown(r.offsetText) + " cannot be sent");
  }
}

}  // namespace

// Call it before encodeLia: the blanks that a new record has for date and time are written as they
// are, and decodeLia then refuses the file for both fields.
void stampLia(LiaRecord& record, const CivilTime& saved) {
  putField(record.saveDate, dateField(saved));
  putField(record.saveTime, timeField(saved));
}

std::string encodeLia(const LiaRecord& r) {
  std::string out;
  out.reserve(kLiaBytes);
  writeI16le(out, r.sensitivity);  // 0
  writeF32le(out, r.phase);        // 2
  writeI16le(out, r.tc1);          // 6
  writeI16le(out, r.tc2);          // 8
  writeI16le(out, r.bandpass);     // 10
  writeI16le(out, r.lineFilter);   // 12
  writeI16le(out, r.lineFilter2);  // 14
  writeI16le(out, r.dynamicReserve);
  writeI16le(out, r.expand);   // 18
  writeI16le(out, r.rel);      // 20
  writeF32le(out, r.offset);   // 22
  putText(out, r.saveDate);    // 26
  putText(out, r.saveTime);    // 36
  writeI16le(out, r.sValue);   // 46
  writeI16le(out, r.oValue);   // 48
  writeI16le(out, r.mValue);   // 50
  writeI16le(out, r.rValue);   // 52
  putText(out, r.offsetText);  // 54
  return out;
}

bool decodeLia(std::string_view b, LiaRecord& record, std::vector<std::string>& faults) {
  faults.clear();
  Faults f(faults);
  // Must come before the reads: takeText does not test its bounds, and the last field takes bytes
  // 54..63.
  if (b.size() != kLiaBytes) {
    f.add("the file has " + std::to_string(b.size()) + " bytes, not " + std::to_string(kLiaBytes));
    return false;
  }
  LiaRecord r;
  r.sensitivity = readI16le(b, 0);
  r.phase = readF32le(b, 2);
  r.tc1 = readI16le(b, 6);
  r.tc2 = readI16le(b, 8);
  r.bandpass = readI16le(b, 10);
  r.lineFilter = readI16le(b, 12);
  r.lineFilter2 = readI16le(b, 14);
  r.dynamicReserve = readI16le(b, 16);
  r.expand = readI16le(b, 18);
  r.rel = readI16le(b, 20);
  r.offset = readF32le(b, 22);
  takeText(b, kDateAt, r.saveDate);
  takeText(b, kTimeAt, r.saveTime);
  r.sValue = readI16le(b, 46);
  r.oValue = readI16le(b, 48);
  r.mValue = readI16le(b, 50);
  r.rValue = readI16le(b, 52);
  takeText(b, kOffsetTextAt, r.offsetText);
  // Runs through all the fields instead of stopping at the first bad one, so one call reports each
  // fault it finds.
  check(r, f);
  if (!f.none()) return false;
  record = r;
  return true;
}

}  // namespace px
