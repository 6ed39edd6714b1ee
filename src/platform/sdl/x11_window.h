// The window's own X11 side, where SDL runs on X11: the picture put straight into the X
// window without waiting for the server (SDL's window surface waits for a round trip on
// every update), the connection's descriptor and queued input for the platform's wait, and
// the visibility events that tell a window fully covered by others. Elsewhere (another
// video driver, no X11 at build time) each of these says it is not there.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/sdl_picture_view.h"

struct SDL_Window;
union SDL_Event;

namespace px {

class X11Window {
 public:
  // Finds the X11 display connection behind window; none when SDL does not run on X11.
  explicit X11Window(SDL_Window* window);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  bool present() const { return display_ != nullptr; }
  // The connection's descriptor, or -1.
  int descriptor() const;
  // True when the client library holds events read from the connection already.
  bool inputQueued() const;
  // Asks for the window's visibility events (delivered as SDL_SYSWMEVENT). False when not X11.
  bool watchVisibility();
  // For an SDL_SYSWMEVENT: 1 when it says this window became fully covered, 0 when it
  // became (partly) visible, -1 when it is about something else.
  int coveredBy(const SDL_Event& e) const;
  // A picture view that puts the picture into the X window itself, or null with a reason.
  std::unique_ptr<PictureView> makeView(std::string& error);

 private:
  SDL_Window* window_;
  void* display_ = nullptr;  // Display*
  unsigned long xWindow_ = 0;
};

}  // namespace px
