// The window backend: an SDL2 window showing the framebuffer as a crisp 4:3 picture, the
// keyboard mapped to BIOS key codes, and the speaker tone through SDL audio.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace px {

std::unique_ptr<Backend> makeSdlBackend();

}  // namespace px
