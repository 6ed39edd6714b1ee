// The crisp scaler: per-column and per-row tap tables, the picture area a source rectangle
// reaches, and the drawing of any picture area from the colour numbers.
#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/sdl/picture_geometry.h"

namespace px {

// Builds a table per picture axis that names the source indices behind each picture index, then
// uses those tables both to find what a source change touches and to draw. configure must run
// first: it fills the column and row tables and their reverse lookups, which pictureArea and draw
// only read. A caller can pass a changed source rectangle to pictureArea and hand the result to
// draw. Taps are tied to absolute picture positions, so a partial area gets the same pixels as a
// whole drawing.
std::vector<ScaleTap> scaleTaps(int srcSize, int dstSize, int factor) {
  std::vector<ScaleTap> taps;
  if (srcSize <= 0 || dstSize <= 0) return taps;
  factor = std::max(factor, 1);
  taps.resize(static_cast<size_t>(dstSize));
  const int64_t enlarged = static_cast<int64_t>(srcSize) * factor;
  const int64_t twiceDst = 2 * static_cast<int64_t>(dstSize);
  for (int i = 0; i < dstSize; ++i) {
    // The pixel centre (i + 0.5) in enlarged pixels, less half a pixel, is the linear
    // position between the centres of enlarged pixels j0 and j0 + 1; here times 2 * dstSize.
    const int64_t position = (2 * static_cast<int64_t>(i) + 1) * enlarged - dstSize;
    int64_t j0 = 0, rest = 0;
    // A negative position lies before the first enlarged pixel's centre, so it stays clamped to
    // index 0 with no mix.
    if (position > 0) {
      j0 = position / twiceDst;
      rest = position % twiceDst;
    }
    const int64_t j1 = std::min(j0 + 1, enlarged - 1);
    j0 = std::min(j0, enlarged - 1);
    ScaleTap& t = taps[static_cast<size_t>(i)];
    t.a = static_cast<int>(j0 / factor);
    t.b = static_cast<int>(j1 / factor);
    // Adding dstSize, half the divisor, rounds to nearest. With srcSize 2, dstSize 3 and factor 2,
    // i = 1 gives position 9, j0 = 1 and rest 3, so source 0 and 1 mix at 771 / 6 = 128.
    t.weight = static_cast<int>((rest * 256 + dstSize) / twiceDst);
    // Rounding can reach 256, which means b alone; it becomes a plain copy of b.
    if (t.weight >= 256) t.a = t.b;
    if (t.a == t.b || t.weight >= 256) t.weight = 0;
    if (t.weight == 0) t.b = t.a;
  }
  return taps;
}

namespace {

// For each source index, the first picture index that uses it and one past the last.
void indexUsers(const std::vector<ScaleTap>& taps, int srcSize, std::vector<int>& first,
                std::vector<int>& end) {
  const int dstSize = static_cast<int>(taps.size());
  // These starting values leave first >= end for a source index that no tap uses.
  first.assign(static_cast<size_t>(srcSize), dstSize);
  end.assign(static_cast<size_t>(srcSize), 0);
  for (int i = 0; i < dstSize; ++i) {
    const ScaleTap& t = taps[static_cast<size_t>(i)];
    for (int s : {t.a, t.b}) {
      first[static_cast<size_t>(s)] = std::min(first[static_cast<size_t>(s)], i);
      end[static_cast<size_t>(s)] = std::max(end[static_cast<size_t>(s)], i + 1);
    }
  }
}

inline uint32_t sample(const uint8_t* row, const ScaleTap& t, const uint32_t* palette) {
  const uint32_t c = palette[row[t.a]];
  if (t.weight == 0) return c;
  const uint32_t d = palette[row[t.b]];
  return c == d ? c : mixPixels(c, d, static_cast<uint32_t>(t.weight));
}

}  // namespace

// Going from 320 to 960 columns gives factor 3, so each position has rest 0 and each column is a
// plain copy.
void PictureScaler::configure(int srcW, int srcH, int dstW, int dstH) {
  srcW_ = std::max(srcW, 1);
  srcH_ = std::max(srcH, 1);
  dstW = std::max(dstW, 1);
  dstH = std::max(dstH, 1);
  const Prescale k = prescaleFor(srcW_, srcH_, PictureRect{0, 0, dstW, dstH}, 0, 0);
  columns_ = scaleTaps(srcW_, dstW, k.kx);
  rows_ = scaleTaps(srcH_, dstH, k.ky);
  indexUsers(columns_, srcW_, columnFirst_, columnEnd_);
  indexUsers(rows_, srcH_, rowFirst_, rowEnd_);
}

void PictureScaler::dependents(const std::vector<int>& first, const std::vector<int>& end, int from,
                               int to, int& lo, int& hi) {
  lo = std::numeric_limits<int>::max();
  hi = 0;
  // The whole range is scanned because a source index at either end may have no users when the
  // picture is smaller than the source.
  for (int s = from; s < to; ++s) {
    lo = std::min(lo, first[static_cast<size_t>(s)]);
    hi = std::max(hi, end[static_cast<size_t>(s)]);
  }
}

PixelRect PictureScaler::pictureArea(const PixelRect& source) const {
  const int x0 = std::max(source.x, 0), x1 = std::min(source.x + source.w, srcW_);
  const int y0 = std::max(source.y, 0), y1 = std::min(source.y + source.h, srcH_);
  PixelRect r;
  if (x0 >= x1 || y0 >= y1 || columns_.empty()) return r;
  int left = 0, right = 0, top = 0, bottom = 0;
  dependents(columnFirst_, columnEnd_, x0, x1, left, right);
  dependents(rowFirst_, rowEnd_, y0, y1, top, bottom);
  if (left >= right || top >= bottom) return r;
  return PixelRect{left, top, right - left, bottom - top};
}

void PictureScaler::draw(const uint8_t* src, const uint32_t* palette, const PixelRect& area,
                         uint32_t* out, size_t outPitch) const {
  if (area.empty()) return;
  const ScaleTap* columns = columns_.data() + area.x;
  const size_t rowBytes = static_cast<size_t>(area.w) * sizeof(uint32_t);
  for (int y = area.y; y < area.y + area.h; ++y) {
    uint32_t* line = out + static_cast<size_t>(y - area.y) * outPitch;
    const ScaleTap& r = rows_[static_cast<size_t>(y)];
    // The first row of the area has no line above it in out, so it is drawn even if its tap
    // repeats.
    if (y > area.y && r == rows_[static_cast<size_t>(y) - 1]) {
      // The same source rows in the same mix: the line above again.
      std::memcpy(line, line - outPitch, rowBytes);
      continue;
    }
    const uint8_t* upper = src + static_cast<size_t>(r.a) * srcW_;
    if (r.weight == 0) {
      for (int x = 0; x < area.w; ++x) line[x] = sample(upper, columns[x], palette);
      continue;
    }
    const uint8_t* lower = src + static_cast<size_t>(r.b) * srcW_;
    const uint32_t weight = static_cast<uint32_t>(r.weight);
    for (int x = 0; x < area.w; ++x) {
      const uint32_t c = sample(upper, columns[x], palette);
      // Both source rows are mixed horizontally first, then with each other vertically.
      const uint32_t d = sample(lower, columns[x], palette);
      line[x] = c == d ? c : mixPixels(c, d, weight);
    }
  }
}

}  // namespace px
