// An indexed-colour picture at the adaptor's resolution, with the palette that turns its
// colour numbers into RGB for the window and for PNG screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace px {

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;          // row-major, one colour number per pixel
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB for each colour number

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t rgbAt(int x, int y) const { return palette[at(x, y)]; }
};

}  // namespace px
