// Screenshots: the framebuffer written as an 8-bit RGB PNG through the palette.
#pragma once

#include <string>

#include "platform/kit/framebuffer.h"

namespace px {

// Writes the framebuffer as an RGB PNG file. Returns false and sets error on failure.
bool writePng(const Framebuffer& fb, const std::string& path, std::string& error);

}  // namespace px
