// Saving the kit's drawing state around drawing that is not the foreground's own.
#include "ui/kit_state_saver.h"

#include "core/program.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

KitStateSaver::KitStateSaver(Program& p) : KitStateSaver(p.platform.kit()) {}

void UseNormalDrawing(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  kit.ClipTo(p.screen.screenRect);
  kit.SetTextAlign(0, 0);
  kit.SetBackColor(p.screen.colorTable[1]);
  PenToForeground(p);
  SetTextStyle(p, kStyleNormal);
}

}  // namespace px
