// The picture drawn in software into the window surface.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/sdl_picture_view.h"

namespace px {

// A view on the window's surface, black until the first show; null (with the reason) when
// the video driver offers no window surface.
std::unique_ptr<PictureView> makeSurfaceView(SDL_Window* window, std::string& error);

}  // namespace px
