// The bucket distribution and straight insertion of the X-Y region, with the progress bar.
//
// The columns are moved as 4-byte words (the time stamps as integers, the traces as floats)
// so that a point goes where its key sends it bit for bit; the key is read as a double, which
// holds a time stamp and a single-precision value exactly. The insertion moves a point down
// past those with a larger key only, so that a run of equal keys costs no more than one of
// distinct keys; equal keys end up adjacent either way.
#include "xy/xy_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/program.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr int kBuckets = 101;
constexpr int kBarX = 390, kBarY = 330;
constexpr int kBlinkSteps = 50;
constexpr char kBlock = '\xDB';

// A point: the key's word and those of up to three moved columns.
struct Point {
  std::array<uint32_t, 4> word;
};

class Columns {
 public:
  Columns(TraceStore& t, int key, std::initializer_list<int> moved) : t_(t) {
    columns_[0] = std::clamp(key, 0, 3);
    for (int c : moved) {
      c = std::clamp(c, 0, 3);
      if (std::find(columns_.begin(), columns_.begin() + count_, c) != columns_.begin() + count_)
        continue;
      if (count_ < 4) columns_[static_cast<size_t>(count_++)] = c;
    }
  }

  Point load(int i) const {
    Point pt{};
    for (int n = 0; n < count_; ++n) pt.word[static_cast<size_t>(n)] = word(columns_[n], i);
    return pt;
  }
  void store(int i, const Point& pt) {
    for (int n = 0; n < count_; ++n) setWord(columns_[n], i, pt.word[static_cast<size_t>(n)]);
  }
  double key(const Point& pt) const {
    if (columns_[0] == 0) return static_cast<double>(std::bit_cast<int32_t>(pt.word[0]));
    return static_cast<double>(std::bit_cast<float>(pt.word[0]));
  }
  double keyAt(int i) const {
    if (columns_[0] == 0) return static_cast<double>(t_.sampleTicks[i]);
    return static_cast<double>(t_.trace[static_cast<size_t>(columns_[0])][i]);
  }

 private:
  uint32_t word(int c, int i) const {
    if (c == 0) return std::bit_cast<uint32_t>(t_.sampleTicks[i]);
    return std::bit_cast<uint32_t>(t_.trace[static_cast<size_t>(c)][i]);
  }
  void setWord(int c, int i, uint32_t w) {
    if (c == 0) {
      t_.sampleTicks[i] = std::bit_cast<int32_t>(w);
    } else {
      t_.trace[static_cast<size_t>(c)][i] = std::bit_cast<float>(w);
    }
  }

  TraceStore& t_;
  std::array<int, 4> columns_{};
  int count_ = 1;
};

// The bar of blocks: one more block for every (count / 30 + 1) points distributed; the last
// block redrawn exclusive-or every 50 insertion steps.
class ProgressBar {
 public:
  ProgressBar(Program* p, int count) : p_(p), every_(count / 30 + 1) {}

  void distributed() {
    if (p_ == nullptr || ++placed_ < every_) return;
    placed_ = 0;
    DrawText(*p_, kBarX + 9 * blocks_, kBarY, 1, std::string_view(&kBlock, 1));
    ++blocks_;
  }
  void insertionStep() {
    if (p_ == nullptr || ++steps_ < kBlinkSteps) return;
    steps_ = 0;
    SetTextStyle(*p_, kStyleXor);
    DrawText(*p_, kBarX + 9 * std::max(blocks_ - 1, 0), kBarY, 1, std::string_view(&kBlock, 1));
    SetTextStyle(*p_, kStyleNormal);
  }

 private:
  Program* p_;
  int every_;
  int placed_ = 0;
  int blocks_ = 0;
  int steps_ = 0;
};

class Buckets {
 public:
  Buckets(double minimum, double maximum)
      : min_(minimum), max_(maximum), width_((maximum - minimum) / 100) {}
  bool usable() const { return width_ > 0; }  // false for a zero width and for NaN
  int of(double v) const {
    if (!(v < max_)) return v >= max_ ? kBuckets : 1;  // the maximum, beyond it, or NaN
    const double b = std::trunc((v - min_) / width_) + 1;
    if (!(b >= 1)) return 1;  // below the minimum (or an infinite span)
    return b > kBuckets ? kBuckets : static_cast<int>(b);
  }

 private:
  double min_, max_, width_;
};

void distribute(Columns& c, const Buckets& buckets, int first, int last, ProgressBar& bar) {
  std::array<int, kBuckets + 2> start{};  // start[b] for b = 1..101, start[102] = last + 1
  std::array<int, kBuckets + 2> next{};
  std::array<int, kBuckets + 2> count{};
  for (int i = first; i <= last; ++i) ++count[static_cast<size_t>(buckets.of(c.keyAt(i)))];
  start[1] = first;
  for (size_t b = 1; b <= kBuckets; ++b) start[b + 1] = start[b] + count[b];
  next = start;
  for (size_t b = 1; b <= kBuckets; ++b) {
    while (next[b] < start[b + 1]) {
      const int home = next[b];
      Point lifted = c.load(home);
      size_t own = static_cast<size_t>(buckets.of(c.key(lifted)));
      // Follow the cycle: the lifted point goes to the next free slot of its own bucket and
      // the point found there is lifted, until one of this bucket's points comes back round.
      while (own != b) {
        const int slot = next[own]++;
        Point found = c.load(slot);
        c.store(slot, lifted);
        bar.distributed();
        lifted = found;
        own = static_cast<size_t>(buckets.of(c.key(lifted)));
      }
      c.store(home, lifted);
      ++next[b];
      bar.distributed();
    }
  }
}

void insert(Columns& c, int first, int last, ProgressBar& bar) {
  for (int j = first + 1; j <= last; ++j) {
    const Point moving = c.load(j);
    const double k = c.key(moving);
    int i = j;
    while (i > first && c.keyAt(i - 1) > k) {
      c.store(i, c.load(i - 1));
      --i;
      bar.insertionStep();
    }
    if (i != j) c.store(i, moving);
    bar.insertionStep();
  }
}

}  // namespace

void sortRegion(Program& p, int first, int last, int key, double keyMin, double keyMax,
                std::initializer_list<int> moved, bool progress) {
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(TraceStore::kCapacity));
  if (last <= first) return;
  const Buckets buckets(keyMin, keyMax);
  if (!buckets.usable()) return;
  Columns columns(p.store, key, moved);
  ProgressBar bar(progress ? &p : nullptr, last - first + 1);
  distribute(columns, buckets, first, last, bar);
  insert(columns, first, last, bar);
}

}  // namespace px
