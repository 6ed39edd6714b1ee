// Scale Y (F7): the menu that sets one trace's Y range (yOrigin, ySpan) by autoscale over the
// shown points, by typed lower and upper limits, or by zooming 40 % in or out about the
// centre of the present range. The scan is not stopped: every wait here runs the idle step,
// so a running scan goes on sampling and plotting (only the message box stops it).
//
// The ranges come from recorded or typed values and are worked out in single precision, as
// the trace store holds them; a result that overflows the float (an infinity) or is no number
// is refused with a beep, and the trace keeps the range it had. Values in the data that are
// not finite take no part in autoscale.
//
// Menu area (the lower-right box):
//   (370, 270) "F1  Autoscale"     (545) |  (560, 267) "Scaling " + label, inverse video
//   (370, 290) "F2  Enter Value"         +------------------------------------- y 274
//                                           (560, 290) up-down arrow, (587, 290) "Zoom"
//   ------------------------------------------------------------------------------- y 300
//   (380, 330) "Ymin= -1.0000E-02"          (560, 330) "Ymax=  1.0000E-02"
#include "analysis/scale_y.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "analysis/cursor_zoom.h"
#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/axes.h"
#include "display/default_scale.h"
#include "display/live_plot.h"
#include "link/lockin_queries.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr char kUpDownArrow = '\x12';
constexpr char kRightArrow = '\x1A';
constexpr float kZoomStep = 0.2f;  // of the span, at each end: 40 % in all

size_t at(int k) {
  return static_cast<size_t>(k);
}

// Stores the range of trace k when it is one; otherwise beeps and keeps the old one.
void storeRange(Program& p, int k, float origin, float span) {
  if (!std::isfinite(origin) || !std::isfinite(span)) {
    p.platform.Beep();
    return;
  }
  p.store.yOrigin[at(k)] = origin;
  p.store.ySpan[at(k)] = span;
}

std::string limitText(Program& p, std::string_view format, float v) {
  std::string text;
  {
    ForegroundWork converting(p);
    text = formatItems(format, {v});
  }
  text.resize(17, ' ');
  return text;
}

void showLimitValues(Program& p, float low, float high) {
  DrawText(p, 380, 330, 17, limitText(p, "(1p,'Ymin=',e12.4)", low));
  DrawText(p, 560, 330, 17, limitText(p, "(1p,'Ymax=',e12.4)", high));
}

void drawMenu(Program& p, int k) {
  GraphicsKit& kit = p.platform.kit();
  const int q = p.store.quantity[at(k)];
  ClearMenuBox(p);
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 560, 267, 8, "Scaling ");
  DrawText(p, 632, 267, labelLength(q), labelOf(q));
  SetTextStyle(p, kStyleNormal);
  kit.MoveTo(545, 250);
  kit.LineTo(545, 274);
  kit.MoveTo(360, 300);
  kit.LineTo(719, 300);
  kit.MoveTo(545, 274);
  kit.LineTo(719, 274);
  DrawText(p, 560, 290, 1, std::string_view(&kUpDownArrow, 1));
  DrawText(p, 587, 290, 4, "Zoom");
  DrawText(p, 370, 270, 13, "F1  Autoscale");
  DrawText(p, 370, 290, 15, "F2  Enter Value");
}

// Up (+1) widens the range by 40 %, Down (-1) narrows it by 40 %, both about its centre.
void zoom(Program& p, int k, int direction) {
  const float origin = p.store.yOrigin[at(k)];
  const float span = p.store.ySpan[at(k)];
  const float d = static_cast<float>(direction) * kZoomStep * std::fabs(span);
  const float newOrigin = origin - d;
  storeRange(p, k, newOrigin, limitSpan(newOrigin, span + 2 * d));
}

// One limit typed at the prompt (a blank entry keeps value); false after <Esc> or F1.
bool enterLimit(Program& p, std::string_view prompt, float& value) {
  DrawText(p, 370, 270, 13, prompt);
  EraseBox(p, 370, 276, 520, 295);
  DrawText(p, 370, 285, 1, std::string_view(&kRightArrow, 1));
  int status = 0;
  EnterValue(p, value, 380, 285, status);
  return status == 2 || status == 3;
}

// The lower and then the upper limit; the upper one again until it lies above the lower one.
// False when the user left.
bool enterLimits(Program& p, int k) {
  float ymin = p.store.yOrigin[at(k)];
  float ymax = p.store.yOrigin[at(k)] + p.store.ySpan[at(k)];
  if (!enterLimit(p, "Enter Y min: ", ymin)) return false;
  showLimitValues(p, ymin, ymax);
  for (;;) {
    if (!enterLimit(p, "Enter Y max: ", ymax)) return false;
    showLimitValues(p, ymin, ymax);
    if (ymin < ymax) break;  // a NaN on either side is no range either
    ShowMessage(p, msg::kYminAboveYmax);
  }
  storeRange(p, k, ymin, limitSpan(ymin, ymax - ymin));
  return true;
}

// The plot (once samples exist) and, when the trace is shown in its slot, its Y axis.
void redrawScaled(Program& p, int k, int slot) {
  const TraceStore& t = p.store;
  if (t.freshClock != 1) RedrawRange(p);
  if (t.slotTrace[at(slot)] == k && t.shown[at(k)] != 0)
    drawYAxis(p, slot, t.yOrigin[at(k)], t.ySpan[at(k)], k);
}

}  // namespace

float limitSpan(float origin, float span) {
  return std::max(span, 1e-6f * origin);
}

void showLimits(Program& p, float origin, float span) {
  showLimitValues(p, origin, origin + span);
}

void scaleY(Program& p) {
  TraceStore& t = p.store;
  ClearMenuBox(p);
  DrawText(p, 427, 290, 25, "Select Array to be Scaled");
  int k = std::clamp<int>(p.scan.currentTrace, 1, 3);
  if (SelectArray(p, k, false) != Outcome::kAccepted) return;
  if (t.isEmpty(k)) return;  // no trace holds data: nothing to scale
  const int slot = t.slotTrace[1] == k ? 1 : 2;

  drawMenu(p, k);
  for (;;) {
    showLimits(p, t.yOrigin[at(k)], t.ySpan[at(k)]);
    int key = 0;
    const int which =
        WaitForKeys(p, key::kF1, key::kF2, key::kEsc, key::kDown, key::kUp, key::kEsc, key);
    switch (which) {  // after a zoom the limits are shown again and the user may go on
      case 1:
        // Before any samples the trace takes its quantity's default range.
        if (t.freshClock == 1) {
          defaultScale(t, k, QueryScaleReading(p, t.quantity[at(k)]));
        } else {
          p.scan.currentTrace = static_cast<int16_t>(k);
          autoscale(p, k);
        }
        redrawScaled(p, k, slot);
        return;
      case 2:
        if (enterLimits(p, k)) redrawScaled(p, k, slot);
        return;
      case 4:
      case 5:
        zoom(p, k, which == 5 ? +1 : -1);
        redrawScaled(p, k, slot);
        break;
      default:
        return;
    }
  }
}

}  // namespace px
