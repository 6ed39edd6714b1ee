// The ways the window shows the picture: drawn in software and put straight into the X
// window (the usual way on X11), drawn into the window's surface (other video drivers),
// or, where a video driver gives no window surface, through a renderer's textures. Each
// updates only the parts that changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/framebuffer.h"
#include "platform/sdl/picture_scaler.h"

struct SDL_Window;

namespace px {

class PictureView {
 public:
  virtual ~PictureView() = default;
  // Brings the window in step with the frame: the picture areas under the changed
  // source rectangles, or with whole the entire window, letterbox bars included (after an
  // expose or a resize). False when the window could not be drawn in; the caller then asks
  // for the whole window next time.
  virtual bool show(const Framebuffer& frame, const std::vector<PixelRect>& changed,
                    bool whole) = 0;
  // The renderer's textures are gone (its device was reset).
  virtual void texturesLost() {}
};

}  // namespace px
