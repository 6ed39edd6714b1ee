// The window backend: an SDL2 window showing the framebuffer as a crisp 4:3 picture
// (nearest-neighbour enlargement by whole factors into a texture, then one smooth scale to
// the letterboxed picture), keyboard events turned into BIOS keystrokes, and the speaker
// tone.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/sdl_keys.h"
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
  void close() override;

 private:
  bool uploadFrame();
  void draw();
  void dropTextures();

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;     // the framebuffer at its own size, in RGB
  SDL_Texture* enlarged_ = nullptr;  // the frame enlarged by whole factors (render target)
  int enlargedW_ = 0;
  int enlargedH_ = 0;
  int maxTextureW_ = 0;
  int maxTextureH_ = 0;
  bool targetsSupported_ = false;

  int frameW_ = 0;
  int frameH_ = 0;
  std::vector<uint32_t> rgb_;  // the last presented frame, kept for redraws
  bool haveFrame_ = false;

  KeyTranslator keys_;
  TonePlayer tone_;
};

bool SdlBackend::open(const std::string& title, int width, int height, std::string& error) {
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
  // No vsync: a present must never hold up the program.
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = std::string("no renderer: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  maxTextureW_ = info.max_texture_width;
  maxTextureH_ = info.max_texture_height;
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;

  frameW_ = width;
  frameH_ = height;
  // Black until the program draws its first screen.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlBackend::present(const Framebuffer& fb) {
  if (renderer_ == nullptr || fb.width <= 0 || fb.height <= 0) return;
  if (fb.width != frameW_ || fb.height != frameH_ || frame_ == nullptr) {
    dropTextures();
    frameW_ = fb.width;
    frameH_ = fb.height;
  }
  rgb_.resize(static_cast<size_t>(fb.width) * fb.height);
  for (size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = 0xFF000000u | fb.palette[fb.pixels[i]];
  haveFrame_ = true;
  if (uploadFrame()) draw();
}

bool SdlBackend::uploadFrame() {
  if (frame_ == nullptr) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               frameW_, frameH_);
    if (frame_ == nullptr) return false;
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  }
  return SDL_UpdateTexture(frame_, nullptr, rgb_.data(), frameW_ * 4) == 0;
}

void SdlBackend::draw() {
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
  const PictureRect pic = fitPicture(outW, outH);
  const SDL_Rect dst{pic.x, pic.y, pic.w, pic.h};
  SDL_Texture* source = frame_;
  if (targetsSupported_) {
    const Prescale k = prescaleFor(frameW_, frameH_, pic, maxTextureW_, maxTextureH_);
    const int ew = frameW_ * k.kx, eh = frameH_ * k.ky;
    if (enlarged_ == nullptr || ew != enlargedW_ || eh != enlargedH_) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ew, eh);
      enlargedW_ = ew;
      enlargedH_ = eh;
      if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    }
    if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = enlarged_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void SdlBackend::dropTextures() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  enlarged_ = frame_ = nullptr;
  enlargedW_ = enlargedH_ = 0;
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
        dropTextures();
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
  if (redraw && haveFrame_ && renderer_ != nullptr && uploadFrame()) draw();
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
  dropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  haveFrame_ = false;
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
