// What the platform needs from a display: a window (SDL) or nothing (scripted runs).
// Only src/platform/sdl/ includes SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/kit/framebuffer.h"

namespace px {

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the window (or nothing). False with a reason when no display can be opened.
  virtual bool open(const std::string& title, int width, int height, std::string& error) = 0;
  // Shows the framebuffer (scaled to a 4:3 picture in a window).
  virtual void present(const Framebuffer& fb) = 0;
  // Moves pending input into the key buffer; sets closeRequested on a close request.
  virtual void pumpEvents(KeyBuffer& keys, bool& closeRequested) = 0;
  // Waits for an input event or until the time is up (real clock only).
  virtual void waitEvents(double seconds) = 0;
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
