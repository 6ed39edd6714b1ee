// The picture through a renderer's textures, where the window has no surface.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/sdl_picture_view.h"

namespace px {

// A view through a renderer; null (with the reason) when no renderer can be made.
std::unique_ptr<PictureView> makeRendererView(SDL_Window* window, std::string& error);

}  // namespace px
