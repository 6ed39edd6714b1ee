// The window backend: an SDL2 window showing the framebuffer as a crisp 4:3 picture (drawn
// in software into the window's surface, only what changed, or through a renderer where
// there is no window surface), keyboard events turned into BIOS keystrokes, and the speaker
// tone.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sdl/frame_changes.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_picture_view.h"
#include "platform/sdl/sdl_renderer_view.h"
#include "platform/sdl/sdl_surface_view.h"
#include "platform/sdl/sdl_tone.h"

namespace px {
namespace {

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override { close(); }

  bool open(const std::string& title, int width, int height, std::string& error) override;
  void present(const Framebuffer& fb) override;
  void pumpEvents(KeyBuffer& keys, bool& closeRequested) override;
  void waitEvents(double seconds) override;
  void tone(double hz, double seconds) override { tone_.start(hz, seconds); }
  void setTitle(const std::string& title) override {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
  }
  void close() override;
  bool seenByAPerson() const override { return true; }
  void showMessage(const std::string& title, const std::string& text) override {
    // Without a display it fails, and the text is on the console already.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
  }

 private:
  void show(const std::vector<PixelRect>& changed);

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<PictureView> view_;
  FrameChanges frame_;    // the last presented frame, kept for redraws
  bool wholeDue_ = true;  // the next show redraws the whole window

  KeyTranslator keys_;
  TonePlayer tone_;
};

bool SdlBackend::open(const std::string& title, int /*width*/, int /*height*/, std::string& error) {
  if (window_ != nullptr) {  // graphics turned on again: the window stays
    SDL_SetWindowTitle(window_, title.c_str());
    return true;
  }
  // Signals (SIGINT, SIGTERM) are the platform's business, not quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    // With no display SDL falls back to drawing off screen, where nobody could see the
    // program or type to it; that is only wanted when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || *asked == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      error = "no display to show it on (DISPLAY is not set)";
      return false;
    }
    videoStarted_ = true;
  }

  SDL_Rect desktop{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = SDL_Rect{0, 0, 0, 0};
  int w = 0, h = 0;
  initialWindowSize(desktop.w, desktop.h, w, h);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = SDL_GetError();
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  std::string surfaceError;
  view_ = makeSurfaceView(window_, surfaceError);
  if (!view_) view_ = makeRendererView(window_, error);
  if (!view_) {
    error = surfaceError + "; " + error;
    close();
    return false;
  }
  frame_.forget();
  wholeDue_ = true;
  return true;
}

void SdlBackend::present(const Framebuffer& fb) {
  if (!view_ || fb.width <= 0 || fb.height <= 0) return;
  const std::vector<PixelRect>& changed = frame_.take(fb);
  if (changed.empty() && !wholeDue_) return;
  show(changed);
}

void SdlBackend::show(const std::vector<PixelRect>& changed) {
  // A failed show leaves the window behind the frame: the next one redraws it all.
  wholeDue_ = !view_->show(frame_, changed, wholeDue_);
}

void SdlBackend::pumpEvents(KeyBuffer& keys, bool& closeRequested) {
  tone_.update();
  if (!videoStarted_) return;
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closeRequested = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_DEVICE_RESET:  // every texture is gone
        if (view_) view_->texturesLost();
        redraw = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
        redraw = true;
        break;
      default:
        keys_.onEvent(e, keys);
        break;
    }
  }
  keys_.flush(keys);
  // The picture as last presented, after the window was uncovered or resized.
  if (redraw) wholeDue_ = true;
  if (wholeDue_ && view_ && !frame_.empty()) show({});
}

void SdlBackend::waitEvents(double seconds) {
  if (!(seconds > 0)) return;
  if (window_ == nullptr) {  // nothing to wake us but the time
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return;
  }
  // A null event leaves the event in the queue for pumpEvents.
  const int timeoutMs = static_cast<int>(std::ceil(seconds * 1000));
  SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void SdlBackend::close() {
  tone_.close();
  view_.reset();  // before its window
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  frame_.forget();
  wholeDue_ = true;
  // The video subsystem stays up until the process ends (a later open uses it again):
  // shutting it down unloads the X libraries, and the leak checker would report their
  // caches as lost.
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() {
  return std::make_unique<SdlBackend>();
}

}  // namespace px

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PX_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PX_LEAK_CHECKED)
// Sanitizer builds: SDL's attempt to reach the desktop's D-Bus session leaves one block
// inside libdbus behind when there is no session bus (a build machine, a virtual display).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif
