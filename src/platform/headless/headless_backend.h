// The display of scripted runs: no window at all, no sound; beeps are logged by the platform.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace px {

std::unique_ptr<Backend> makeHeadlessBackend();

}  // namespace px
