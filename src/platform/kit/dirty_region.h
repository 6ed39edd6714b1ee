// The parts of the framebuffer that drawing changed since they were last presented: each
// changed pixel is noted as it is written, into a box that grows while the pixels come close
// together (a line, a text, a filled rectangle) and is set aside when one lands far from it;
// the boxes set aside are joined when they touch or lie close, and a screen full of
// scattered boxes becomes their bounding box. Together they cover every changed pixel and
// lie within the bounding box of them all.
#pragma once

#include <vector>

#include "platform/kit/framebuffer.h"

namespace px {

class DirtyRegion {
 public:
  // A changed pixel; inline, as it runs for every pixel the kit changes.
  void add(int x, int y) {
    if (open_ && x >= left_ - kNear && x <= right_ + kNear && y >= top_ - kNear &&
        y <= bottom_ + kNear) {
      if (x < left_) left_ = x;
      if (x > right_) right_ = x;
      if (y < top_) top_ = y;
      if (y > bottom_) bottom_ = y;
      return;
    }
    startBox(x, y);
  }
  // A rectangle of changed pixels, edges inclusive.
  void addRect(int left, int top, int right, int bottom);
  bool empty() const { return !open_ && rects_.empty(); }
  // Moves the rectangles gathered so far into out (replacing what it held) and starts over.
  void take(std::vector<PixelRect>& out);
  void clear();

  // Pixels apart that still count as close.
  static constexpr int kNear = 16;
  // More rectangles than this become their bounding box.
  static constexpr size_t kMaxRects = 32;

 private:
  void startBox(int x, int y);
  void closeBox();
  void keep(PixelRect r);

  bool open_ = false;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  std::vector<PixelRect> rects_;
};

}  // namespace px
