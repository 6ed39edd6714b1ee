// Data files read back by hand for the tests, from the file layout itself (not through the
// code under test): the header's counts and codes and the columns.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace px::testing {

struct LidRead {
  bool ok = false;
  int16_t nextIndex = 0;
  std::array<int16_t, 4> quantity{};  // traces 1..4, 0-based
  std::string date, time;
  std::array<std::vector<float>, 3> traces;  // the non-empty ones hold n values
  std::vector<int32_t> ticks;
};

inline int32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(b)]);
  return static_cast<int32_t>(v);
}
inline int16_t le16(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

inline LidRead readLid(const std::string& s) {
  LidRead r;
  if (s.size() < 184) return r;
  r.nextIndex = le16(s, 0);
  for (size_t k = 0; k < 4; ++k) r.quantity[k] = le16(s, 4 + 2 * k);
  r.date = s.substr(82, 10);
  r.time = s.substr(92, 10);
  const int n = r.nextIndex > 1 ? r.nextIndex - 1 : 1;
  size_t at = 184;
  for (size_t k = 0; k < 3; ++k) {
    if (r.quantity[k] == 11) continue;
    for (int i = 0; i < n; ++i, at += 4) {
      if (at + 4 > s.size()) return r;
      const int32_t bits = le32(s, at);
      float v;
      std::memcpy(&v, &bits, 4);
      r.traces[k].push_back(v);
    }
  }
  for (int i = 0; i < n; ++i, at += 4) {
    if (at + 4 > s.size()) return r;
    r.ticks.push_back(le32(s, at));
  }
  r.ok = at == s.size();
  return r;
}

}  // namespace px::testing
