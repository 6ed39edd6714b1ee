// What the platform needs from a display: a window (SDL) or nothing (scripted runs).
// Only src/platform/sdl/ includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/kit/framebuffer.h"

namespace px {

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the window (or nothing). False with a reason when no display can be opened.
  virtual bool open(const std::string& title, int width, int height, std::string& error) = 0;
  // Shows the framebuffer (scaled to a 4:3 picture in a window): the changed rectangles of
  // it (device pixels), or all of it where the window needs that. fb stays valid until
  // close(): a window that was hidden or uncovered is redrawn from it.
  virtual void present(const Framebuffer& fb, const std::vector<PixelRect>& changed) = 0;
  // Moves pending input into the key buffer; sets closeRequested on a close request.
  virtual void pumpEvents(KeyBuffer& keys, bool& closeRequested) = 0;
  // Waits for an input event or until the time is up (real clock only).
  virtual void waitEvents(double seconds) = 0;
  // False when there is no input to wait for (no window): waiting is then plain sleeping,
  // which the platform does on its own precise clock.
  virtual bool takesInput() const { return true; }
  // The descriptor on which the display's input arrives, for the platform to sleep on
  // together with a device's; -1 when there is none (then waitEvents is the wait).
  virtual int inputDescriptor() const { return -1; }
  // True when input was already read from that descriptor and waits in the client's queue,
  // where a sleep on the descriptor would not see it.
  virtual bool inputQueued() { return false; }
  // How many times the picture went to the display (a present while the window is hidden,
  // minimized or covered sends nothing).
  virtual uint64_t framesShown() const { return 0; }
  // Starts the speaker tone (777 Hz square wave) for the given time; never blocks.
  virtual void tone(double hz, double seconds) = 0;
  // Sets the open window's title (the task bar shows it too).
  virtual void setTitle(const std::string& title) = 0;
  virtual void close() = 0;
  // True when what it shows is seen by a person (a window), false for a backend that only
  // stands in for one (scripted runs, tests): an ending is never held up for it.
  virtual bool seenByAPerson() const { return false; }
  // Shows a message box with the text and waits until the user dismisses it; nothing where
  // there is no display (and in scripted runs).
  virtual void showMessage(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
  }
};

}  // namespace px
