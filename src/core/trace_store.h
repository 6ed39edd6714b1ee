// The sample memory: 4000 samples, each a tick time stamp and up to three values, with the
// header that says which quantity each trace records, how traces are scaled and shown,
// which time window is on screen and how far the memory is filled.
//
// Indices follow the program's own counting: samples 1..4000, traces 1..3, quantity codes
// 1..13, display slots 1..2. Small header arrays keep an unused element 0 so that
// quantity[k], shown[k], yOrigin[k] read as they are written everywhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/ramp_block.h"

namespace px {

// Quantity codes.
enum Quantity : int16_t {
  kMagnitude = 1,
  kPhase = 2,
  kOutput = 3,
  kFrequency = 4,
  kPortX1 = 5,  // X1..X6 are codes 5..10
  kPortX6 = 10,
  kEmpty = 11,
  kTemp1 = 12,
  kTemp2 = 13,
};

// One column of 4000 elements, indexed 1..4000.
template <class T>
class SampleColumn {
 public:
  static constexpr int kSize = 4000;
  T& operator[](int i) { return data_[static_cast<size_t>(i - 1)]; }
  const T& operator[](int i) const { return data_[static_cast<size_t>(i - 1)]; }
  void clear() { data_.fill(T{}); }
  std::span<std::byte, kSize * sizeof(T)> bytes() {
    return std::as_writable_bytes(std::span(data_));
  }
  std::span<const std::byte, kSize * sizeof(T)> bytes() const {
    return std::as_bytes(std::span(data_));
  }

 private:
  std::array<T, kSize> data_{};
};

// A column chosen at run time: 0 is the time column, 1..3 the traces.
class ColumnRef {
 public:
  ColumnRef(SampleColumn<int32_t>* ticks, SampleColumn<float>* values)
      : ticks_(ticks), values_(values) {}
  bool isTime() const { return ticks_ != nullptr; }
  SampleColumn<int32_t>& ticks() { return *ticks_; }
  SampleColumn<float>& values() { return *values_; }
  std::span<std::byte> bytes() {
    return ticks_ ? std::span<std::byte>(ticks_->bytes()) : std::span<std::byte>(values_->bytes());
  }

 private:
  SampleColumn<int32_t>* ticks_;
  SampleColumn<float>* values_;
};

struct TraceStore {
  static constexpr int kCapacity = 4000;

  // --- columns -------------------------------------------------------------------------
  SampleColumn<int32_t> sampleTicks;
  std::array<SampleColumn<float>, 4> trace;  // trace[1..3]; trace[0] unused

  // --- header (initial values as at program start) -------------------------------------
  int16_t nextIndex = 1;
  int16_t recordedCount = 1;
  int16_t scanStopped = 1;
  std::array<int16_t, 5> quantity{0, kOutput, kEmpty, kEmpty, kEmpty};  // [4] is a sentinel
  std::array<int16_t, 5> shown{0, 1, 0, 0, 0};
  int32_t ticksPerSample = 2;
  int32_t windowStart = 0;
  int32_t windowEnd = 311;
  int32_t windowLength = 311;
  std::array<float, 5> yOrigin{0, -0.02f, -0.02f, -0.02f, -0.02f};
  std::array<float, 5> ySpan{0, 0.04f, 0.04f, 0.04f, 0.04f};
  int32_t elapsedTicks = 0;
  int16_t freshClock = 1;
  int16_t firstShown = 1;
  int16_t lastShown = 1;
  int16_t memoryFull = 0;
  int16_t plottedUpTo = 1;
  std::array<int16_t, 3> slotTrace{0, 1, 4};
  int16_t shownCount = 1;
  std::array<int16_t, 12> quantityTrace{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // [1..11]
  int16_t windowIndex = 2;
  int16_t rateIndex = 2;
  RampBlock rampBlock;

  // --- access ---------------------------------------------------------------------------
  ColumnRef column(int n);  // n = 0..3
  void clearColumn(int n);  // zero-fills column n
  // Trace `to` becomes Temp1 (Temp2 while a trace holds Temp1), not shown, with the Y scale
  // of trace `from` of source and its first count values, zeros behind them.
  void takeTempCopy(const TraceStore& source, int from, int to, int count);
  int pointCount() const { return nextIndex - 1; }
  bool isEmpty(int k) const { return quantity[static_cast<size_t>(k)] == kEmpty; }
};

// The quantity table: label (only labelLength(q) characters are drawn) and 3-character unit.
// The phase label holds the phi character of the PC character set (EDh).
std::string_view labelOf(int q);
int labelLength(int q);
std::string_view unitOf(int q);

}  // namespace px
