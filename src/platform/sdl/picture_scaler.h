// Scales the indexed framebuffer into a 32-bit picture of any size, crisply: the source is
// enlarged by whole factors (nearest neighbour), and that enlargement is sampled linearly at
// the picture's size. A picture pixel inside one source pixel is a plain copy of its colour;
// only pixels on the boundary between two source pixels mix them. Any rectangle of the
// picture can be drawn on its own and comes out as it does in the whole picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit/framebuffer.h"

namespace px {

// How one picture column (or row) is made: from source index a, mixed with source index b
// by weight / 256. A weight of 0 is a plain copy of a (and b is then a).
struct ScaleTap {
  int a = 0;
  int b = 0;
  int weight = 0;
  bool operator==(const ScaleTap&) const = default;
};

// The taps of a picture axis of dstSize pixels over srcSize source pixels enlarged by factor
// (at least 1), sampled at the picture pixels' centres, the edges clamped.
std::vector<ScaleTap> scaleTaps(int srcSize, int dstSize, int factor);

// Mixes two 32-bit pixels byte by byte, weight / 256 of c1 (0..256): right for any layout
// whose channels are whole bytes.
inline uint32_t mixPixels(uint32_t c0, uint32_t c1, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t oddBytes =
      (((c0 & 0x00FF00FFu) * keep + (c1 & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t evenBytes =
      (((c0 >> 8) & 0x00FF00FFu) * keep + ((c1 >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return oddBytes | evenBytes;
}

class PictureScaler {
 public:
  // A source of srcW x srcH into a picture of dstW x dstH (all at least 1). The enlargement
  // factors are the smallest that make the source at least as large as the picture.
  void configure(int srcW, int srcH, int dstW, int dstH);

  int srcWidth() const { return srcW_; }
  int srcHeight() const { return srcH_; }
  int dstWidth() const { return static_cast<int>(columns_.size()); }
  int dstHeight() const { return static_cast<int>(rows_.size()); }
  const std::vector<ScaleTap>& columns() const { return columns_; }
  const std::vector<ScaleTap>& rows() const { return rows_; }

  // The picture area whose pixels depend on the source rectangle (clipped to the source);
  // empty when none does.
  PixelRect pictureArea(const PixelRect& source) const;

  // Draws the picture area (picture coordinates, inside the picture) from the colour numbers
  // src (srcWidth x srcHeight, row-major), each turned into a pixel by palette. out holds the
  // area's top-left pixel; its rows are outPitch pixels apart.
  void draw(const uint8_t* src, const uint32_t* palette, const PixelRect& area, uint32_t* out,
            size_t outPitch) const;

 private:
  // The picture indices [first, end) that depend on the source indices [from, to).
  static void dependents(const std::vector<int>& first, const std::vector<int>& end, int from,
                         int to, int& lo, int& hi);

  int srcW_ = 0;
  int srcH_ = 0;
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  // Per source column / row: the first picture column / row that uses it, and one past the
  // last (first >= end when none does).
  std::vector<int> columnFirst_, columnEnd_, rowFirst_, rowEnd_;
};

}  // namespace px
