// The processor time of the calling thread, to tell a wait from a spin.
#pragma once

#include <time.h>

namespace px::testing {

inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace px::testing
