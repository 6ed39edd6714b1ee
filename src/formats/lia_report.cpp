// A settings file's record in words, from the instrument's own tables of sensitivities and
// time constants.
#include "formats/lia_report.h"

#include <cstdio>
#include <string_view>

#include "core/lockin_state.h"
#include "formats/lid_report.h"

namespace px {

namespace {

// Puts a settings record into padded lines of a name and a value. liaInfoLines uses the codes
// directly as indexes into the tables, turns table values into text with withPrefix and plain
// reals with this function, and leaves the padding to infoLine. No index is tested here, so the
// record must have passed decodeLia first.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// A value of the instrument's tables with the prefix that leaves 1..999 in front of the unit:
// "10 nV", "500 mV", "100 ms", "1 s". The tables' floats round to three digits.
std::string withPrefix(double v, const char* unit) {
  struct Prefix {
    double scale;
    const char* name;
  };
  static constexpr Prefix kPrefixes[] = {{1, ""}, {1e-3, "m"}, {1e-6, "\xC2\xB5"}, {1e-9, "n"}};
  for (const Prefix& p : kPrefixes) {
    // The scales fall, so the first that fits is the largest: 0.5 fails against 1, passes against
    // 0.001 and gives "500 m" before the unit. The factor 0.9995 goes with the rounding to three
    // digits: a float just under 0.001 becomes "1 m", not "1e+03" of the next prefix. The last
    // scale takes whatever is smaller.
    if (v >= p.scale * 0.9995 || p.scale == 1e-9) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3g", v / p.scale);
      return std::string(text) + " " + p.name + unit;
    }
  }
  return number(v) + " " + unit;
}

std::string inOrOut(int16_t code) {
  return code == 1 ? "in" : "out";
}

// These codes are 1 and 2, not the 0 and 1 of inOrOut, so the two helpers cannot stand in for each
// other.
std::string offOrOn(int16_t code) {
  return code == 2 ? "on" : "off";
}

// Keeps the trailing blanks, which printableField would cut, so the quotes show the field at its
// full ten characters.
std::string quoted(const std::array<char, 10>& text) {
  std::string out;
  for (char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return "\"" + out + "\"";
}

}  // namespace

std::vector<std::string> liaInfoLines(const LiaRecord& r) {
  // The empty first entry lets the codes 1..3 index the words without subtracting.
  static constexpr const char* kReserve[] = {"", "low", "normal", "high"};
  const auto sizeIndex = [](int16_t code) { return static_cast<size_t>(code); };
  std::vector<std::string> lines;
  const std::string_view date(r.saveDate.data(), r.saveDate.size());
  const std::string_view time(r.saveTime.data(), r.saveTime.size());
  lines.push_back(infoLine("saved", printableField(date) + " " + printableField(time)));
  lines.push_back(infoLine(
      "sensitivity", withPrefix(sensitivityVolts[sizeIndex(r.sensitivity)], "V") + " full scale"));
  lines.push_back(infoLine("phase", number(r.phase) + " deg"));
  lines.push_back(infoLine("TC1", withPrefix(tc1Seconds[sizeIndex(r.tc1)], "s")));
  // Code 1 is answered in words before the table is looked at; only 2 and 3 read a time constant.
  lines.push_back(
      infoLine("TC2", r.tc2 == 1 ? "none" : withPrefix(tc2Seconds[sizeIndex(r.tc2)], "s")));
  lines.push_back(infoLine("bandpass", inOrOut(r.bandpass)));
  lines.push_back(infoLine("line", inOrOut(r.lineFilter)));
  lines.push_back(infoLine("line x2", inOrOut(r.lineFilter2)));
  lines.push_back(infoLine("dyn. reserve", kReserve[sizeIndex(r.dynamicReserve)]));
  lines.push_back(infoLine("expand", offOrOn(r.expand)));
  lines.push_back(
      infoLine("Rel", r.rel == 2 ? "on, offset " + number(r.offset) + " V" : std::string("off")));
  lines.push_back(
      infoLine("S, O, M, R", std::to_string(r.sValue) + ", " + std::to_string(r.oValue) + ", " +
                                 std::to_string(r.mValue) + ", " + std::to_string(r.rValue)));
  lines.push_back(infoLine("offset text", r.oValue == 1 ? quoted(r.offsetText) + " sent back"
                                                        : std::string("not in use")));
  return lines;
}

}  // namespace px
