// The X11 side of the window: the picture put into the X window with XPutImage (the image
// data travels in the request, so nothing waits for the server, and only the changed areas
// go), the connection for the platform's wait, and visibility events.
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/picture_scaler.h"

#if defined(PX730_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define PX_X11 1
#endif

namespace px {

#ifdef PX_X11
namespace {

// The shift of a colour mask that is one whole byte, or -1.
int byteShift(unsigned long mask) {
  for (int shift = 0; shift <= 24; shift += 8) {
    if (mask == 0xFFul << shift) return shift;
  }
  return -1;
}

class X11View final : public PictureView {
 public:
  X11View(SDL_Window* sdlWindow, Display* display, Window window, Visual* visual, int depth,
          int shifts[3])
      : sdlWindow_(sdlWindow), display_(display), window_(window), visual_(visual), depth_(depth) {
    std::copy(shifts, shifts + 3, shifts_.begin());
    gc_ = XCreateGC(display_, window_, 0, nullptr);
  }
  ~X11View() override {
    dropImage();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    XFlush(display_);
  }
  bool show(const Framebuffer& frame, const std::vector<PixelRect>& changed, bool whole) override;

 private:
  bool follow(const Framebuffer& frame, bool& whole);
  void drawArea(const Framebuffer& frame, const PixelRect& area);
  void put(int x, int y, int w, int h) {
    XPutImage(display_, window_, gc_, image_, x, y, x, y, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
  }
  void dropImage() {
    if (image_ != nullptr) {
      image_->data = nullptr;  // pixels_ owns it
      XDestroyImage(image_);
    }
    image_ = nullptr;
  }

  SDL_Window* sdlWindow_;
  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  std::array<int, 3> shifts_{};  // red, green, blue
  GC gc_ = nullptr;
  XImage* image_ = nullptr;  // the whole window, over pixels_
  std::vector<uint32_t> pixels_;
  int imageW_ = 0, imageH_ = 0;
  PictureRect picture_;
  PictureScaler scaler_;
  std::array<uint32_t, 256> rgb_{};     // the palette mapped_ was made from
  std::array<uint32_t, 256> mapped_{};  // each colour number as an X pixel
  bool paletteReady_ = false;
};

// Takes note of the window's size and the frame's palette; a change means a whole redraw.
bool X11View::follow(const Framebuffer& frame, bool& whole) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(sdlWindow_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  if (image_ == nullptr || w != imageW_ || h != imageH_) {
    dropImage();
    pixels_.assign(static_cast<size_t>(w) * h, 0);
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                          reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 32, w * 4);
    if (image_ == nullptr) return false;
    if (image_->bits_per_pixel != 32) {
      dropImage();
      return false;
    }
    // The pixels are 32-bit words in this machine's order; the library converts for a server
    // of the other order.
    const uint32_t one = 1;
    image_->byte_order = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
    imageW_ = w;
    imageH_ = h;
    picture_ = fitPicture(w, h);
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
      mapped_[i] = (((c >> 16) & 0xFF) << shifts_[0]) | (((c >> 8) & 0xFF) << shifts_[1]) |
                   ((c & 0xFF) << shifts_[2]);
    }
    paletteReady_ = true;
    whole = true;
  }
  return true;
}

void X11View::drawArea(const Framebuffer& frame, const PixelRect& area) {
  uint32_t* at =
      pixels_.data() + static_cast<size_t>(picture_.y + area.y) * imageW_ + (picture_.x + area.x);
  scaler_.draw(frame.pixels.data(), mapped_.data(), area, at, static_cast<size_t>(imageW_));
}

bool X11View::show(const Framebuffer& frame, const std::vector<PixelRect>& changed, bool whole) {
  if (frame.width <= 0 || frame.height <= 0) return true;
  if (!follow(frame, whole)) return false;
  if (whole) {
    std::fill(pixels_.begin(), pixels_.end(), 0u);  // black bars
    if (picture_.w > 0 && picture_.h > 0) drawArea(frame, PixelRect{0, 0, picture_.w, picture_.h});
    put(0, 0, imageW_, imageH_);
  } else {
    for (const PixelRect& r : changed) {
      const PixelRect area = scaler_.pictureArea(r);
      if (area.empty()) continue;
      drawArea(frame, area);
      put(picture_.x + area.x, picture_.y + area.y, area.w, area.h);
    }
  }
  XFlush(display_);  // sent now, but no waiting for the server
  return true;
}

}  // namespace

X11Window::X11Window(SDL_Window* window) : window_(window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  display_ = info.info.x11.display;
  xWindow_ = info.info.x11.window;
}

X11Window::~X11Window() = default;

int X11Window::descriptor() const {
  return display_ != nullptr ? ConnectionNumber(static_cast<Display*>(display_)) : -1;
}

bool X11Window::inputQueued() const {
  return display_ != nullptr && XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

bool X11Window::watchVisibility() {
  if (display_ == nullptr) return false;
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, xWindow_, &a) == 0) return false;
  // Added to what SDL asked for (the mask is this connection's own for the window).
  XSelectInput(d, xWindow_, a.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

int X11Window::coveredBy(const SDL_Event& e) const {
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr ||
      e.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return -1;
  }
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != VisibilityNotify || x.xvisibility.window != xWindow_) return -1;
  return x.xvisibility.state == VisibilityFullyObscured ? 1 : 0;
}

std::unique_ptr<PictureView> X11Window::makeView(std::string& error) {
  if (display_ == nullptr) {
    error = "not an X11 window";
    return nullptr;
  }
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, xWindow_, &a) == 0 || a.visual == nullptr) {
    error = "the X window's attributes cannot be read";
    return nullptr;
  }
  int shifts[3] = {byteShift(a.visual->red_mask), byteShift(a.visual->green_mask),
                   byteShift(a.visual->blue_mask)};
  // A DirectColor visual is drawn as a TrueColor one: SDL gives such a window a colour map
  // that passes each channel through unchanged.
  const bool direct = a.visual->c_class == TrueColor || a.visual->c_class == DirectColor;
  if (!direct || a.depth < 24 || shifts[0] < 0 || shifts[1] < 0 || shifts[2] < 0) {
    error = "the X window's visual has no byte-wide colours";
    return nullptr;
  }
  return std::make_unique<X11View>(window_, d, xWindow_, a.visual, a.depth, shifts);
}

#else  // no X11

X11Window::X11Window(SDL_Window* window) : window_(window) {}
X11Window::~X11Window() = default;
int X11Window::descriptor() const {
  return -1;
}
bool X11Window::inputQueued() const {
  return false;
}
bool X11Window::watchVisibility() {
  return false;
}
int X11Window::coveredBy(const SDL_Event&) const {
  return -1;
}
std::unique_ptr<PictureView> X11Window::makeView(std::string& error) {
  error = "built without X11";
  return nullptr;
}

#endif

}  // namespace px
