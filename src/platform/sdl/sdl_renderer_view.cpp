// The picture through a renderer, for video drivers without a window surface: the frame in
// an RGB texture (only the changed rectangles uploaded), enlarged by whole factors
// (nearest neighbour) into a render target, then scaled smoothly to the letterboxed picture.
#include "platform/sdl/sdl_renderer_view.h"

#include <SDL.h>

#include "platform/sdl/picture_geometry.h"

namespace px {
namespace {

// Turns palette-indexed frames into a picture on the window's renderer. show() converts the
// changed rectangles into rgb_ and copies them to frame_; draw() then composes the entire output
// anew from that texture and presents it. A null frame_ marks the textures as lost or not yet
// made, so the next show() builds them again and uploads everything. The view owns the renderer
// and both textures.
class RendererView final : public PictureView {
 public:
  explicit RendererView(SDL_Renderer* renderer);
  ~RendererView() override;
  bool show(const Framebuffer& frame, const std::vector<PixelRect>& changed, bool whole) override;
  void texturesLost() override { dropTextures(); }

 private:
  void upload(const Framebuffer& frame, const PixelRect& r);
  void draw();
  void dropTextures();

  SDL_Renderer* renderer_;
  SDL_Texture* frame_ = nullptr;     // the framebuffer at its own size, in RGB
  SDL_Texture* enlarged_ = nullptr;  // the frame enlarged by whole factors (render target)
  int enlargedW_ = 0;
  int enlargedH_ = 0;
  int maxTextureW_ = 0;
  int maxTextureH_ = 0;
  bool targetsSupported_ = false;
  int frameW_ = 0;
  int frameH_ = 0;
  std::vector<uint32_t> rgb_;  // the frame in ARGB8888, as uploaded
};

RendererView::RendererView(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  maxTextureW_ = info.max_texture_width;
  maxTextureH_ = info.max_texture_height;
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  // Black until the program draws its first screen.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

// The textures go first: destroying a renderer frees its textures too, and their handles would
// then be dangling.
RendererView::~RendererView() {
  dropTextures();
  SDL_DestroyRenderer(renderer_);
}

// Does no clipping, so r must lie inside the frame. The palette is applied here, so a palette
// change reaches the texture only where rectangles are uploaded.
void RendererView::upload(const Framebuffer& frame, const PixelRect& r) {
  const auto& palette = frame.palette;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const size_t row = static_cast<size_t>(y) * frameW_;
    for (int x = r.x; x < r.x + r.w; ++x) {
      rgb_[row + x] = 0xFF000000u | palette[frame.pixels.data()[row + x]];
    }
  }
  const SDL_Rect rect{r.x, r.y, r.w, r.h};
  // The source pointer is the rectangle's first pixel, while the pitch stays that of a full row.
  // In a 320-wide frame, a rectangle at x 10, y 2 starts at element 650 with a pitch of 1280
  // bytes.
  SDL_UpdateTexture(frame_, &rect, rgb_.data() + static_cast<size_t>(r.y) * frameW_ + r.x,
                    frameW_ * 4);
}

bool RendererView::show(const Framebuffer& frame, const std::vector<PixelRect>& changed,
                        bool whole) {
  if (frame.width <= 0 || frame.height <= 0) return true;
  if (frame_ == nullptr || frame.width != frameW_ || frame.height != frameH_) {
    dropTextures();
    frameW_ = frame.width;
    frameH_ = frame.height;
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               frameW_, frameH_);
    // frame_ stays null here, so the next call tries again.
    if (frame_ == nullptr) return false;
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    rgb_.assign(static_cast<size_t>(frameW_) * frameH_, 0xFF000000u);
    // A new texture's contents are undefined, so the changed rectangles alone would not do.
    whole = true;
  }
  if (whole) {
    upload(frame, PixelRect{0, 0, frameW_, frameH_});
  } else {
    if (changed.empty()) return true;
    for (const PixelRect& r : changed) upload(frame, r);
  }
  draw();
  return true;
}

void RendererView::draw() {
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
  const PictureRect pic = fitPicture(outW, outH);
  const SDL_Rect dst{pic.x, pic.y, pic.w, pic.h};
  SDL_Texture* source = frame_;
  if (targetsSupported_) {
    const Prescale k = prescaleFor(frameW_, frameH_, pic, maxTextureW_, maxTextureH_);
    const int ew = frameW_ * k.kx, eh = frameH_ * k.ky;
    // Kept from one draw to the next while the size holds. Factors of 3 and 4 turn a 320x200 frame
    // into a 960x800 target.
    if (enlarged_ == nullptr || ew != enlargedW_ || eh != enlargedH_) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ew, eh);
      enlargedW_ = ew;
      enlargedH_ = eh;
      if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    }
    // If the target cannot be made or selected, source remains frame_, and the picture is
    // stretched by nearest neighbour alone.
    if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      // Back to the window before the clear and copy below, which would otherwise land in the
      // texture.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = enlarged_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The back buffer is undefined after a present, so bars and picture are both redrawn even for a
  // small change.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void RendererView::dropTextures() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  // Nulling the pointers makes a repeated call harmless and forces show() to start afresh.
  enlarged_ = frame_ = nullptr;
  enlargedW_ = enlargedH_ = 0;
}

}  // namespace

std::unique_ptr<PictureView> makeRendererView(SDL_Window* window, std::string& error) {
  // No vsync: a present must never hold up the program.
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    error = std::string("no renderer: ") + SDL_GetError();
    return nullptr;
  }
  // From here the view owns the renderer and destroys it.
  return std::make_unique<RendererView>(renderer);
}

}  // namespace px
