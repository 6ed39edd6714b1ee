// Row-by-row comparison of the framebuffer with the presented copy, and the merging of the
// changed spans into a few rectangles.
#include "platform/sdl/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace px {
namespace {

// Changed spans at most this many rows apart, and overlapping or this many columns apart,
// go into one rectangle: a slightly larger area costs less than another update.
constexpr int kRowGap = 4;
constexpr int kColumnGap = 32;
// More rectangles than this (a screen full of scattered changes) become their bounding box.
constexpr size_t kMaxRects = 32;

}  // namespace

void FrameChanges::addSpan(int y, int left, int right) {
  if (!changed_.empty()) {
    PixelRect& last = changed_.back();
    const bool nearRows = y - (last.y + last.h) <= kRowGap;
    const bool nearColumns = left <= last.x + last.w + kColumnGap && right >= last.x - kColumnGap;
    if (nearRows && nearColumns) {
      const int x0 = std::min(last.x, left), x1 = std::max(last.x + last.w, right);
      last.x = x0;
      last.w = x1 - x0;
      last.h = y + 1 - last.y;
      return;
    }
  }
  changed_.push_back(PixelRect{left, y, right - left, 1});
}

const std::vector<PixelRect>& FrameChanges::take(const Framebuffer& fb) {
  changed_.clear();
  const size_t size = static_cast<size_t>(std::max(fb.width, 0)) * std::max(fb.height, 0);
  if (fb.width <= 0 || fb.height <= 0 || fb.pixels.size() < size) return changed_;
  if (!have_ || fb.width != width_ || fb.height != height_ || fb.palette != palette_) {
    width_ = fb.width;
    height_ = fb.height;
    pixels_.assign(fb.pixels.begin(), fb.pixels.begin() + static_cast<ptrdiff_t>(size));
    palette_ = fb.palette;
    have_ = true;
    changed_.push_back(PixelRect{0, 0, width_, height_});
    return changed_;
  }
  const size_t w = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* now = fb.pixels.data() + y * w;
    uint8_t* kept = pixels_.data() + y * w;
    if (std::memcmp(now, kept, w) == 0) continue;
    size_t left = 0, right = w;
    while (now[left] == kept[left]) ++left;
    while (now[right - 1] == kept[right - 1]) --right;
    std::memcpy(kept + left, now + left, right - left);
    addSpan(y, static_cast<int>(left), static_cast<int>(right));
  }
  if (changed_.size() > kMaxRects) {
    PixelRect box = changed_.front();
    for (const PixelRect& r : changed_) {
      const int x0 = std::min(box.x, r.x), x1 = std::max(box.x + box.w, r.x + r.w);
      box.x = x0;
      box.w = x1 - x0;
    }
    box.h = changed_.back().y + changed_.back().h - box.y;
    changed_.assign(1, box);
  }
  return changed_;
}

}  // namespace px
