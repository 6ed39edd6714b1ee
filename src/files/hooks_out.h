// The timer hooks taken out for the length of some file work: no sample, no poll and no
// scan clock while the disk is used. They go back in when the work is done, and only if
// they were in before, so that a bracket inside another one leaves them to the outer one.
#pragma once

#include "core/hooks.h"
#include "core/program.h"

namespace px {

class HooksOut {
 public:
  explicit HooksOut(Program& p) : p_(p), wereIn_(p.scan.hooksInstalled) {
    if (wereIn_) removeTimerHooks(p_);
  }
  ~HooksOut() {
    if (wereIn_) installTimerHooks(p_);
  }
  HooksOut(const HooksOut&) = delete;
  HooksOut& operator=(const HooksOut&) = delete;

 private:
  Program& p_;
  bool wereIn_;
};

}  // namespace px
