// A headless PC on a virtual clock that starts on the morning of 2026-12-30, for the tests
// that need a platform and no screen of their own.
#pragma once

#include <memory>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace px::testing {

inline std::unique_ptr<Platform> makeTestPlatform(std::unique_ptr<Script> script = nullptr) {
  return std::make_unique<Platform>("px730", "",
                                    makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0}),
                                    makeHeadlessBackend(), std::move(script));
}

}  // namespace px::testing
