// The data-reduction menu: its box in the centre of the X-Y plot and its keys.
//
// The menu saves the picture under its box (the message area) when it opens and puts it back
// when it closes. A tool that draws the plot again meanwhile makes that picture stale: the
// menu then takes the fresh plot as its picture before it draws its box again, and a plot
// drawn again by the tool it leaves with (the calculator) is drawn once more on leaving
// instead of the stale picture being put back. Whether the plot was drawn again is told by
// the plot's drawing count.
#include "xy/data_reduction.h"

#include <cstdint>

#include "analysis/calculator.h"
#include "analysis/cursor_zoom.h"
#include "analysis/fits.h"
#include "analysis/smoothing.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "display/xy_plot.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

void drawMenu(Program& p) {
  ClearMenuBox(p);
  DrawText(p, 220, 120, 16, "F1        Smooth");
  DrawText(p, 220, 135, 13, "F2        Fit");
  DrawText(p, 220, 150, 20, "F3        Calculator");
  DrawText(p, 220, 165, 19, "F4        Autoscale");
  DrawText(p, 220, 180, 24, "<Alt>     Zoom/Translate");
  // Left arrow, up-down arrow, right arrow over the blanks of the last line.
  DrawText(p, 265, 180, 1, "\x1B");
  DrawText(p, 274, 180, 1, "\x12");
  DrawText(p, 283, 180, 1, "\x1A");
}

class MenuPicture {
 public:
  explicit MenuPicture(Program& p) : p_(p) { save(); }

  // The plot was drawn again (fresh: nothing else drawn over it since) or may have been.
  void retake(bool fresh) {
    if (p_.analysis.plotsDrawn == savedAt_) return;
    if (!fresh) drawXyPlot(p_);
    save();
  }
  void putBack() {
    EraseBox(p_, 200, 100, 519, 200);
    if (p_.analysis.plotsDrawn != savedAt_) {
      drawXyPlot(p_);
    } else {
      RestoreMessageArea(p_);
    }
  }

 private:
  void save() {
    SaveMessageArea(p_);
    savedAt_ = p_.analysis.plotsDrawn;
  }

  Program& p_;
  uint32_t savedAt_ = 0;
};

}  // namespace

void dataReductionMenu(Program& p) {
  MenuPicture picture(p);
  drawMenu(p);
  for (;;) {
    const int k = p.platform.PollKey();
    if (k == key::kNone) continue;
    if (k == key::kEsc) break;
    if (k == key::kF1) {
      while (!smoothingDialogue(p)) {
      }
      picture.retake(false);
    } else if (k == key::kF2) {
      fitDialogue(p);
      break;
    } else if (k == key::kF3) {
      calculator(p);
      break;
    } else if (k == key::kF4) {
      autoscale(p, p.scan.currentTrace);
      picture.retake(true);
    } else if (zoomTranslateKey(p, k)) {
      picture.retake(true);
    } else {
      continue;
    }
    drawMenu(p);
  }
  picture.putBack();
}

}  // namespace px
