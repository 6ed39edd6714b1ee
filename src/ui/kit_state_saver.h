// Drawing that is not the foreground's own (what the tick handler draws, the lock-in
// panel's refresh inside a waiting loop) saves the kit's drawing state (pen and background
// colour, modes, text alignment, clip) and puts it back when it is done, so that the
// foreground finds the kit as it left it.
#pragma once

#include "platform/kit/graphics_kit.h"

namespace px {

struct Program;

class KitStateSaver {
 public:
  explicit KitStateSaver(GraphicsKit& kit) : kit_(kit), saved_(kit.saveState()) {}
  explicit KitStateSaver(Program& p);
  ~KitStateSaver() { kit_.restoreState(saved_); }
  KitStateSaver(const KitStateSaver&) = delete;
  KitStateSaver& operator=(const KitStateSaver&) = delete;

 private:
  GraphicsKit& kit_;
  GraphicsKit::State saved_;
};

// The state such drawing starts from: the whole screen, texts at the left end of their
// baseline, the normal colours and the normal style.
void UseNormalDrawing(Program& p);

}  // namespace px
