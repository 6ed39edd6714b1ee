// The picture drawn in software into the window's surface: the crisp scaler writes the
// changed picture areas straight into the surface's pixels (in its own 32-bit layout, or
// through a conversion for any other), and only those areas go to the screen.
#include "platform/sdl/sdl_surface_view.h"

#include <SDL.h>

#include <array>

#include "platform/sdl/picture_geometry.h"

namespace px {
namespace {

// True when the scaler can write the format's pixels itself: 32 bits, each channel a whole
// byte (the scaler mixes byte by byte).
bool byteChannels(const SDL_PixelFormat* f) {
  if (f == nullptr || f->BytesPerPixel != 4 || f->palette != nullptr) return false;
  const bool colours = f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && f->Rshift % 8 == 0 &&
                       f->Gshift % 8 == 0 && f->Bshift % 8 == 0;
  const bool alpha = f->Amask == 0 || (f->Aloss == 0 && f->Ashift % 8 == 0);
  return colours && alpha;
}

class SurfaceView final : public PictureView {
 public:
  explicit SurfaceView(SDL_Window* window) : window_(window) {}
  bool show(const Framebuffer& frame, const std::vector<PixelRect>& changed, bool whole) override;

 private:
  void follow(SDL_Surface* s, const Framebuffer& frame, bool& whole);
  void drawArea(SDL_Surface* s, const Framebuffer& frame, const PixelRect& area);

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // the surface drawn in last; a resize replaces it
  int surfaceW_ = 0;
  int surfaceH_ = 0;
  uint32_t format_ = 0;
  bool direct_ = false;  // the scaler writes into the surface itself
  PictureRect picture_;
  PictureScaler scaler_;
  std::array<uint32_t, 256> rgb_{};     // the frame's palette that pixels_ was made from
  std::array<uint32_t, 256> pixels_{};  // each colour number as a pixel the scaler writes
  bool paletteReady_ = false;
  std::vector<uint32_t> scratch_;  // an area in ARGB8888 before conversion (unusual formats)
  std::vector<SDL_Rect> updates_;
};

// Takes note of a new surface (after a resize) or frame size; either means a whole redraw.
void SurfaceView::follow(SDL_Surface* s, const Framebuffer& frame, bool& whole) {
  if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_ || s->format->format != format_) {
    surface_ = s;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    format_ = s->format->format;
    direct_ = byteChannels(s->format) && s->pitch % 4 == 0;
    picture_ = fitPicture(s->w, s->h);
    paletteReady_ = false;
    whole = true;
  }
  if (scaler_.srcWidth() != frame.width || scaler_.srcHeight() != frame.height ||
      scaler_.dstWidth() != picture_.w || scaler_.dstHeight() != picture_.h) {
    scaler_.configure(frame.width, frame.height, picture_.w, picture_.h);
    whole = true;
  }
  if (!paletteReady_ || rgb_ != frame.palette) {
    rgb_ = frame.palette;
    for (size_t i = 0; i < rgb_.size(); ++i) {
      const uint32_t c = rgb_[i];
      pixels_[i] = direct_ ? SDL_MapRGB(s->format, static_cast<uint8_t>(c >> 16),
                                        static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c))
                           : 0xFF000000u | c;
    }
    paletteReady_ = true;
  }
}

void SurfaceView::drawArea(SDL_Surface* s, const Framebuffer& frame, const PixelRect& area) {
  uint8_t* at = static_cast<uint8_t*>(s->pixels) +
                static_cast<size_t>(picture_.y + area.y) * static_cast<size_t>(s->pitch) +
                static_cast<size_t>(picture_.x + area.x) * s->format->BytesPerPixel;
  if (direct_) {
    scaler_.draw(frame.pixels.data(), pixels_.data(), area, reinterpret_cast<uint32_t*>(at),
                 static_cast<size_t>(s->pitch) / 4);
    return;
  }
  scratch_.resize(static_cast<size_t>(area.w) * area.h);
  scaler_.draw(frame.pixels.data(), pixels_.data(), area, scratch_.data(),
               static_cast<size_t>(area.w));
  SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), area.w * 4, format_,
                    at, s->pitch);
}

bool SurfaceView::show(const Framebuffer& frame, const std::vector<PixelRect>& changed,
                       bool whole) {
  if (frame.width <= 0 || frame.height <= 0) return true;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || s->pixels == nullptr) return false;
  follow(s, frame, whole);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  updates_.clear();
  if (whole) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    if (picture_.w > 0 && picture_.h > 0) {
      drawArea(s, frame, PixelRect{0, 0, picture_.w, picture_.h});
    }
  } else {
    for (const PixelRect& r : changed) {
      const PixelRect area = scaler_.pictureArea(r);
      if (area.empty()) continue;
      drawArea(s, frame, area);
      updates_.push_back(SDL_Rect{picture_.x + area.x, picture_.y + area.y, area.w, area.h});
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  if (updates_.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_, updates_.data(),
                                      static_cast<int>(updates_.size())) == 0;
}

}  // namespace

std::unique_ptr<PictureView> makeSurfaceView(SDL_Window* window, std::string& error) {
  // The window's own framebuffer (shared memory with the X server where it can), not one
  // that the video layer would put behind a renderer and upload whole on every update.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  return std::make_unique<SurfaceView>(window);
}

}  // namespace px
