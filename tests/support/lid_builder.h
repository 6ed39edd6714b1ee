// Data files built by hand for the tests, from the file layout itself (the offsets below are
// the layout's, written out again here on purpose, not taken from the code under test): a
// header of 184 bytes with every field set by name, then the non-empty traces' values and
// the time stamps.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace px::testing {

struct LidFields {
  int16_t nextIndex = 1, recordedCount = 1;
  std::array<int16_t, 4> quantity{3, 11, 11, 11};  // [1..4], 0-based here
  std::array<int16_t, 4> shown{1, 0, 0, 0};
  int32_t ticksPerSample = 2, windowStart = 0, windowEnd = 311, windowLength = 311;
  std::array<float, 4> yOrigin{-0.02f, -0.02f, -0.02f, -0.02f};
  std::array<float, 4> ySpan{0.04f, 0.04f, 0.04f, 0.04f};
  int32_t elapsedTicks = 0;
  int16_t firstShown = 1, lastShown = 1, memoryFull = 0;
  std::array<int16_t, 2> slotTrace{1, 4};
  std::string date = "12-30-26  ", time = "09:00:00  ";
  std::array<int16_t, 11> quantityTrace{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  int16_t freshClock = 1, plottedUpTo = 1;
  // The ramp block: 23 words and two floats at their offsets (44 is pollDivider).
  std::array<uint8_t, 50> rampBlock{};
  int16_t shownCount = 1, windowIndex = 2, rateIndex = 2;
  // The columns: values of trace 1..3 (empty for an empty trace) and the time stamps.
  std::array<std::vector<float>, 3> traces;
  std::vector<int32_t> ticks;

  void setRampWord(size_t offset, int16_t v) {
    rampBlock[offset] = static_cast<uint8_t>(v & 0xFF);
    rampBlock[offset + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  void setRampFloat(size_t offset, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int b = 0; b < 4; ++b) rampBlock[offset + b] = static_cast<uint8_t>(u >> (8 * b));
  }
};

inline void put16(std::string& s, int16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, int32_t v) {
  for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
}
inline void putFloat(std::string& s, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put32(s, static_cast<int32_t>(u));
}

inline std::string buildLid(const LidFields& f) {
  std::string s;
  put16(s, f.nextIndex);                                    // 0
  put16(s, f.recordedCount);                                // 2
  for (int16_t q : f.quantity) put16(s, q);                 // 4
  for (int16_t v : f.shown) put16(s, v);                    // 12
  put32(s, f.ticksPerSample);                               // 20
  put32(s, f.windowStart);                                  // 24
  put32(s, f.windowEnd);                                    // 28
  put32(s, f.windowLength);                                 // 32
  for (float v : f.yOrigin) putFloat(s, v);                 // 36
  for (float v : f.ySpan) putFloat(s, v);                   // 52
  put32(s, f.elapsedTicks);                                 // 68
  put16(s, f.firstShown);                                   // 72
  put16(s, f.lastShown);                                    // 74
  put16(s, f.memoryFull);                                   // 76
  for (int16_t v : f.slotTrace) put16(s, v);                // 78
  s += (f.date + std::string(10, ' ')).substr(0, 10);       // 82
  s += (f.time + std::string(10, ' ')).substr(0, 10);       // 92
  for (int16_t v : f.quantityTrace) put16(s, v);            // 102
  put16(s, f.freshClock);                                   // 124
  put16(s, f.plottedUpTo);                                  // 126
  for (uint8_t b : f.rampBlock) s += static_cast<char>(b);  // 128
  put16(s, f.shownCount);                                   // 178
  put16(s, f.windowIndex);                                  // 180
  put16(s, f.rateIndex);                                    // 182
  for (const auto& column : f.traces)
    for (float v : column) putFloat(s, v);
  for (int32_t t : f.ticks) put32(s, t);
  return s;
}

// A file of n samples of the output (trace 1) and X1 (trace 2), 2 ticks apart: values
// 0.001 * i and -0.5 * i, stored in 2026 on 30 December at 09:00:00.
inline LidFields twoTraceFile(int n) {
  LidFields f;
  f.nextIndex = static_cast<int16_t>(n + 1);
  f.recordedCount = 2;
  f.quantity = {3, 5, 11, 11};
  f.quantityTrace = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0};
  f.freshClock = 0;
  f.elapsedTicks = 2 * n + 1;
  f.plottedUpTo = static_cast<int16_t>(n + 1);
  f.lastShown = static_cast<int16_t>(n);
  const int stored = n > 0 ? n : 1;
  for (int i = 1; i <= stored; ++i) {
    f.traces[0].push_back(n > 0 ? 0.001f * static_cast<float>(i) : 0.0f);
    f.traces[1].push_back(n > 0 ? -0.5f * static_cast<float>(i) : 0.0f);
    f.ticks.push_back(n > 0 ? 2 * i : 0);
  }
  return f;
}

}  // namespace px::testing
