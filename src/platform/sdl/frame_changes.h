// What changed in the framebuffer since it was last presented: compares it row by row with
// a kept copy of the presented colour numbers and palette, and gathers the changed pixels
// into a few source rectangles. The copy is also what the window is redrawn from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/kit/framebuffer.h"
#include "platform/sdl/picture_scaler.h"

namespace px {

class FrameChanges {
 public:
  // Takes fb as the presented frame and returns the source rectangles that cover every
  // pixel that differs from the frame before: the whole frame the first time, after a change
  // of size or palette, and after forget(); none when nothing changed.
  const std::vector<PixelRect>& take(const Framebuffer& fb);
  // The next take() reports the whole frame.
  void forget() { have_ = false; }

  bool empty() const { return !have_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  const std::array<uint32_t, 256>& palette() const { return palette_; }

 private:
  void addSpan(int y, int left, int right);

  bool have_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  std::array<uint32_t, 256> palette_{};
  std::vector<PixelRect> changed_;
};

}  // namespace px
