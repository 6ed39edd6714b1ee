// The blinking text cursor of the entry fields (the one-line editor, X-Y format's text mode,
// PX7CFG's number entry): one character drawn exclusive-or in a text cell, turned over on a
// beat while its owner polls for keys.
//
// The blink rule: the beat starts when the cursor is made or shown; at each poll the cursor
// turns over once the BIOS count has reached the next beat, and the beat moves on by its
// period (a fraction of a tick carries over, so that 2.28 ticks give eight turns a second).
// A poll that comes a whole period late starts the beat again from there.
#pragma once

#include <cstdint>

namespace px {

class Platform;

class BlinkingCursor {
 public:
  // glyph: the character drawn; periodTicks: BIOS ticks from one turn to the next; pen: the
  // colour it is drawn in, or -1 for the kit's pen colour at the time. Not drawn yet.
  BlinkingCursor(Platform& platform, char glyph, double periodTicks, int pen = -1);

  // The cell the cursor stands in from now, given by its baseline's left end. Whatever the
  // cell shows counts as without the cursor (the owner drew over it, or took it off first);
  // the beat goes on.
  void moveTo(int x, int y);
  // Draws it now unless it is drawn, and starts the beat afresh.
  void show();
  // Takes it off if it is drawn.
  void hide();
  // At a poll: turns it over when the beat is due.
  void blink();
  bool shown() const { return shown_; }

 private:
  void turnOver();
  void restartBeat();

  Platform& platform_;
  char glyph_;
  double periodTicks_;
  int pen_;
  int x_ = 0, y_ = 0;
  bool shown_ = false;
  uint32_t beatStart_ = 0;  // the BIOS tick count of the last turn or start
  double nextTurn_ = 0;     // ticks after beatStart_ at which the next turn is due
};

}  // namespace px
