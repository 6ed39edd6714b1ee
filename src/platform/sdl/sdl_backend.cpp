// The window backend: an SDL2 window showing the framebuffer as a crisp 4:3 picture (drawn
// in software, only what changed, and put into the X window itself on X11, into the
// window's surface elsewhere, or through a renderer where there is no window surface),
// nothing while the window is hidden, minimized or fully covered and the whole picture when
// it shows again, keyboard events turned into BIOS keystrokes, and the speaker tone.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_picture_view.h"
#include "platform/sdl/sdl_renderer_view.h"
#include "platform/sdl/sdl_surface_view.h"
#include "platform/sdl/sdl_tone.h"
#include "platform/sdl/x11_window.h"

namespace px {
namespace {

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(PicturePath path) : path_(path) {}
  ~SdlBackend() override { close(); }

  bool open(const std::string& title, int width, int height, std::string& error) override;
  void present(const Framebuffer& fb, const std::vector<PixelRect>& changed) override;
  void pumpEvents(KeyBuffer& keys, bool& closeRequested) override;
  void waitEvents(double seconds) override;
  int inputDescriptor() const override { return x11_ ? x11_->descriptor() : -1; }
  bool inputQueued() override {
    return (x11_ && x11_->inputQueued()) || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  uint64_t framesShown() const override { return framesShown_; }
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
  bool showing() const { return !hidden_ && !minimized_ && !covered_; }

  PicturePath path_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Window> x11_;
  std::unique_ptr<PictureView> view_;
  const Framebuffer* frame_ = nullptr;  // the frame last presented, for redraws
  int frameWidth_ = 0, frameHeight_ = 0;
  bool wholeDue_ = true;  // the next show redraws the whole window
  bool hidden_ = false, minimized_ = false, covered_ = false;
  uint64_t framesShown_ = 0;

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
  x11_ = std::make_unique<X11Window>(window_);
  x11_->watchVisibility();
  std::string x11Error, surfaceError;
  if (path_ == PicturePath::kBest) view_ = x11_->makeView(x11Error);
  if (!view_) view_ = makeSurfaceView(window_, surfaceError);
  if (!view_) view_ = makeRendererView(window_, error);
  if (!view_) {
    error = x11Error + "; " + surfaceError + "; " + error;
    close();
    return false;
  }
  frame_ = nullptr;
  wholeDue_ = true;
  hidden_ = minimized_ = covered_ = false;
  return true;
}

void SdlBackend::present(const Framebuffer& fb, const std::vector<PixelRect>& changed) {
  if (!view_ || fb.width <= 0 || fb.height <= 0) return;
  if (fb.width != frameWidth_ || fb.height != frameHeight_) wholeDue_ = true;
  frame_ = &fb;
  frameWidth_ = fb.width;
  frameHeight_ = fb.height;
  // Nothing goes to a window nobody can see; it is drawn whole when it shows again.
  if (!showing()) {
    wholeDue_ = true;
    return;
  }
  if (changed.empty() && !wholeDue_) return;
  show(changed);
}

void SdlBackend::show(const std::vector<PixelRect>& changed) {
  // A failed show leaves the window behind the frame: the next one redraws it all.
  const bool whole = wholeDue_;
  wholeDue_ = !view_->show(*frame_, changed, whole);
  if (!wholeDue_) ++framesShown_;
}

void SdlBackend::pumpEvents(KeyBuffer& keys, bool& closeRequested) {
  tone_.update();
  if (!videoStarted_) return;
  bool redraw = false;
  SDL_Event e;
  // One pump of the connection, then the events it queued (a poll for each would pump
  // again every time).
  SDL_PumpEvents();
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested = true;
        break;
      case SDL_WINDOWEVENT:
        // Only this window's (another window of the process says nothing about this one).
        if (window_ == nullptr || e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closeRequested = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw = true;
            break;
          case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
            hidden_ = false;
            redraw = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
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
      case SDL_SYSWMEVENT: {
        const int covered = x11_ ? x11_->coveredBy(e) : -1;
        if (covered >= 0) {
          covered_ = covered == 1;
          if (!covered_) redraw = true;
        }
        break;
      }
      default:
        keys_.onEvent(e, keys);
        break;
    }
  }
  keys_.flush(keys);
  // The picture of the frame last presented, after the window was shown, uncovered or
  // resized.
  if (redraw) wholeDue_ = true;
  if (wholeDue_ && view_ && frame_ != nullptr && showing()) show({});
}

void SdlBackend::waitEvents(double seconds) {
  if (!(seconds > 0)) return;
  if (window_ == nullptr) {  // nothing to wake us but the time
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return;
  }
  if (inputQueued()) return;
  const int fd = inputDescriptor();
  if (fd >= 0) {  // the connection itself, to the nanosecond
    pollfd watch{fd, POLLIN, 0};
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    ppoll(&watch, 1, &timeout, nullptr);
    return;
  }
  // A null event leaves the event in the queue for pumpEvents.
  const int timeoutMs = static_cast<int>(std::ceil(seconds * 1000));
  SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void SdlBackend::close() {
  tone_.close();
  view_.reset();  // before its window
  x11_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  frame_ = nullptr;
  frameWidth_ = frameHeight_ = 0;
  wholeDue_ = true;
  // The video subsystem stays up until the process ends (a later open uses it again):
  // shutting it down unloads the X libraries, and the leak checker would report their
  // caches as lost.
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(PicturePath path) {
  return std::make_unique<SdlBackend>(path);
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
