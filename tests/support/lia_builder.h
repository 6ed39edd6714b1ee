// Settings files (.lia) built and read by hand for the tests, from the record's layout itself
// (the offsets are the layout's, written out again here on purpose, not taken from the code
// under test): 64 bytes, little-endian integers, IEEE single reals, 10-character texts.
//
//   0 sensitivity   2 phase (f32)   6 tc1   8 tc2   10 bandpass   12 lineFilter
//   14 lineFilter2  16 dynamicReserve  18 expand  20 rel  22 offset (f32)
//   26 saveDate (10)  36 saveTime (10)  46 S  48 O  50 M  52 R  54 offsetText (10)
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace px::testing {

struct LiaFields {
  int16_t sensitivity = 12;
  float phase = -45.5f;
  int16_t tc1 = 7, tc2 = 2;
  int16_t bandpass = 1, lineFilter = 0, lineFilter2 = 1;
  int16_t dynamicReserve = 3, expand = 2, rel = 2;
  float offset = 1.25e-3f;
  std::string saveDate = "07-04-31  ", saveTime = "13:45:09  ";
  int16_t sValue = 5, oValue = 1, mValue = -3, rValue = 42;
  std::string offsetText = "1.250E-03 ";
};

namespace lia {

inline void put16(std::string& s, int16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void putFloat(std::string& s, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int b = 0; b < 4; ++b) s += static_cast<char>((u >> (8 * b)) & 0xFF);
}
inline void putText(std::string& s, const std::string& text) {
  s += (text + std::string(10, ' ')).substr(0, 10);
}

inline int16_t get16(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
inline float getFloat(const std::string& s, size_t at) {
  uint32_t u = 0;
  for (int b = 0; b < 4; ++b)
    u |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + b])) << (8 * b);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

}  // namespace lia

inline std::string buildLia(const LiaFields& f) {
  using namespace lia;
  std::string s;
  put16(s, f.sensitivity);     // 0
  putFloat(s, f.phase);        // 2
  put16(s, f.tc1);             // 6
  put16(s, f.tc2);             // 8
  put16(s, f.bandpass);        // 10
  put16(s, f.lineFilter);      // 12
  put16(s, f.lineFilter2);     // 14
  put16(s, f.dynamicReserve);  // 16
  put16(s, f.expand);          // 18
  put16(s, f.rel);             // 20
  putFloat(s, f.offset);       // 22
  putText(s, f.saveDate);      // 26
  putText(s, f.saveTime);      // 36
  put16(s, f.sValue);          // 46
  put16(s, f.oValue);          // 48
  put16(s, f.mValue);          // 50
  put16(s, f.rValue);          // 52
  putText(s, f.offsetText);    // 54
  return s;
}

// The fields of a 64-byte record (the caller checks the length first).
inline LiaFields readLia(const std::string& s) {
  using namespace lia;
  LiaFields f;
  f.sensitivity = get16(s, 0);
  f.phase = getFloat(s, 2);
  f.tc1 = get16(s, 6);
  f.tc2 = get16(s, 8);
  f.bandpass = get16(s, 10);
  f.lineFilter = get16(s, 12);
  f.lineFilter2 = get16(s, 14);
  f.dynamicReserve = get16(s, 16);
  f.expand = get16(s, 18);
  f.rel = get16(s, 20);
  f.offset = getFloat(s, 22);
  f.saveDate = s.substr(26, 10);
  f.saveTime = s.substr(36, 10);
  f.sValue = get16(s, 46);
  f.oValue = get16(s, 48);
  f.mValue = get16(s, 50);
  f.rValue = get16(s, 52);
  f.offsetText = s.substr(54, 10);
  return f;
}

// A damaged file for a table of cases: its name, and what it does to the bytes of a good one.
struct LiaDamage {
  const char* name;
  std::function<void(std::string&)> damage;
};

// The damage that makes the file one built from fields changed by change.
inline std::function<void(std::string&)> withFields(void (*change)(LiaFields&)) {
  return [change](std::string& bytes) {
    LiaFields f;
    change(f);
    bytes = buildLia(f);
  };
}

}  // namespace px::testing
