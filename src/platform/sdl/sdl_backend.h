// The window backend: an SDL2 window showing the framebuffer as a crisp 4:3 picture, the
// keyboard mapped to BIOS key codes, and the speaker tone through SDL audio.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace px {

// How the picture reaches the window: put into the X window itself where SDL runs on X11
// (the usual way), or always through SDL's window surface (or a renderer where there is
// none), as on other video drivers.
enum class PicturePath { kBest, kSdlOnly };
std::unique_ptr<Backend> makeSdlBackend(PicturePath path = PicturePath::kBest);

}  // namespace px
