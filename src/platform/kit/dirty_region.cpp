// Gathering changed pixels into a few rectangles.
#include "platform/kit/dirty_region.h"

#include <algorithm>

namespace px {
namespace {

// True when the two rectangles overlap or lie within DirtyRegion::kNear of each other.
bool close(const PixelRect& a, const PixelRect& b) {
  const int n = DirtyRegion::kNear;
  return a.x <= b.x + b.w + n && b.x <= a.x + a.w + n && a.y <= b.y + b.h + n &&
         b.y <= a.y + a.h + n;
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void DirtyRegion::startBox(int x, int y) {
  closeBox();
  open_ = true;
  left_ = right_ = x;
  top_ = bottom_ = y;
}

void DirtyRegion::closeBox() {
  if (!open_) return;
  open_ = false;
  keep(PixelRect{left_, top_, right_ - left_ + 1, bottom_ - top_ + 1});
}

void DirtyRegion::addRect(int left, int top, int right, int bottom) {
  if (right < left || bottom < top) return;
  closeBox();
  keep(PixelRect{left, top, right - left + 1, bottom - top + 1});
}

void DirtyRegion::keep(PixelRect r) {
  // A rectangle that grows by joining another may now reach a third: join until none is near.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (!close(rects_[i], r)) continue;
      r = bounding(rects_[i], r);
      rects_[i] = rects_.back();
      rects_.pop_back();
      joined = true;
      break;
    }
  }
  rects_.push_back(r);
  if (rects_.size() > kMaxRects) {
    PixelRect box = rects_.front();
    for (const PixelRect& q : rects_) box = bounding(box, q);
    rects_.assign(1, box);
  }
}

void DirtyRegion::take(std::vector<PixelRect>& out) {
  closeBox();
  out.swap(rects_);
  rects_.clear();
}

void DirtyRegion::clear() {
  open_ = false;
  rects_.clear();
}

}  // namespace px
