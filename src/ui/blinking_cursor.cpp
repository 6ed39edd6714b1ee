// The blinking cursor: its drawing in the exclusive-or text mode and its beat by the BIOS
// tick count.
#include "ui/blinking_cursor.h"

#include <string_view>

#include "platform/platform.h"

namespace px {

BlinkingCursor::BlinkingCursor(Platform& platform, char glyph, double periodTicks, int pen)
    : platform_(platform), glyph_(glyph), periodTicks_(periodTicks), pen_(pen) {
  restartBeat();
}

void BlinkingCursor::moveTo(int x, int y) {
  x_ = x;
  y_ = y;
  shown_ = false;
}

void BlinkingCursor::show() {
  if (!shown_) turnOver();
  restartBeat();
}

void BlinkingCursor::hide() {
  if (shown_) turnOver();
}

void BlinkingCursor::blink() {
  const uint32_t now = platform_.biosTicks();
  const int elapsed = biosTicksSince(now, beatStart_);
  if (elapsed < nextTurn_) return;
  turnOver();
  // Counted from now on, so that the count never runs round while the cursor blinks.
  double next = nextTurn_ + periodTicks_ - elapsed;
  if (next <= 0) next = periodTicks_;
  beatStart_ = now;
  nextTurn_ = next;
}

// The glyph drawn exclusive-or takes itself off when drawn again; the kit is left in the
// normal text style (and the replace mode) the entry fields draw in.
void BlinkingCursor::turnOver() {
  GraphicsKit& kit = platform_.kit();
  if (pen_ >= 0) kit.SetPenColor(pen_);
  kit.SetTextMode(kTextXor);
  kit.MoveTo(x_, y_);
  kit.DrawChars(std::string_view(&glyph_, 1), 0, 1);
  kit.SetTextMode(kTextNormal);
  kit.SetDrawMode(kDrawReplace);
  shown_ = !shown_;
}

void BlinkingCursor::restartBeat() {
  beatStart_ = platform_.biosTicks();
  nextTurn_ = periodTicks_;
}

}  // namespace px
