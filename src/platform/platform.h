// The emulated PC as the programs see it: the graphics kit, the BIOS keyboard, the speaker,
// the timer tick, the DOS services, the console and the event log. Everything runs on one
// thread: whenever the program yields (polling a key, beeping, pausing, waiting for the
// instrument) the platform delivers due ticks to the installed handler, takes input from the
// window or the script, and presents the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/device_waiter.h"
#include "platform/dos_services.h"
#include "platform/event_log.h"
#include "platform/keyboard.h"
#include "platform/kit/graphics_kit.h"
#include "platform/script.h"
#include "platform/tick_service.h"

namespace px {

class Platform : public DeviceWaiter {
 public:
  // script may be null (a normal run). The window (backend) opens when the program turns
  // graphics on and closes when it turns them off.
  Platform(std::string programName, std::string switchText, std::unique_ptr<Clock> clock,
           std::unique_ptr<Backend> backend, std::unique_ptr<Script> script);
  ~Platform() override;

  GraphicsKit& kit() { return kit_; }
  const GraphicsKit& kit() const { return kit_; }
  KeyBuffer& keyBuffer() { return keys_; }
  TickService& ticks() { return ticks_; }
  DosServices& dos() { return dos_; }
  EventLog& log() { return log_; }
  const Clock& clock() const { return *clock_; }
  const std::string& programName() const { return programName_; }
  // The adaptor and mouse switches of the command line ("/H", "/E:4"), as one text.
  const std::string& switchText() const { return switchText_; }
  bool scripted() const { return script_ != nullptr; }

  // --- BIOS keyboard and speaker ---------------------------------------------------
  // The waiting key's byte (character AND 7Fh, or its scan code), or '$' when none waits.
  // Yields first; when no key waits it sleeps until the next tick or input before it
  // answers, so a polling loop does not spin. In a scripted run whose last line has been
  // played, a poll that finds the buffer empty ends the run (the quit handler runs).
  uint8_t PollKey();
  // Ordinary key: code = character (unmasked), ordinary = true. Extended key: code = scan
  // code, ordinary = false. No key: code 0, ordinary = true. Waits and ends a finished
  // script as PollKey does.
  void ReadKeyCode(int16_t& code, bool& ordinary);
  // A 777 Hz tone of about a tenth of a second; blocks (yielding) for its duration.
  void Beep();
  uint32_t biosTicks() const { return ticks_.biosTicks(); }

  // --- yielding --------------------------------------------------------------------
  // Ticks, input, script, presentation, quit requests. Never lets virtual time pass: a
  // loop that waits for something must call idle() (or sleepFor).
  void yield();
  void idle();  // sleep until the next tick, input or script event; yield
  void sleepFor(double seconds) override;  // let time pass, yielding

  // --- waiting on a device -----------------------------------------------------------
  // Waits until the descriptor can be read (or written), yielding meanwhile: due ticks are
  // delivered (nested, when the tick handler is the one waiting), the window's events and
  // the script go on. Between yields it sleeps on the descriptor, never past the next tick,
  // so the wait does not spin. A hang-up or an error on the descriptor counts as ready: the
  // read or write that follows reports it. False when the deadline passed first. The
  // deadline is on the monotonic real clock (monotonicSeconds()), whichever clock the
  // program runs on, since a device answers in real time.
  using DeviceWait = DeviceWaiter::Direction;
  bool waitForDevice(int fd, Direction direction, double deadlineSeconds) override;
  void yieldNow() override { yieldFromDevice(); }
  static double monotonicSeconds();
  double realNow() const override { return monotonicSeconds(); }
  double now() const override { return clock_->now(); }

  // --- console and ending ----------------------------------------------------------
  // Writes a line on the text console (standard output) and to the log. A standard output
  // whose reader is gone is harmless: the line still goes to the log and the program goes on.
  void console(std::string_view line);
  // Called once, at a yield point, after the window was closed, the script ended or said
  // quit, or SIGTERM / SIGHUP / SIGINT arrived. It should end the program (exit()); if it
  // returns, exit(0) follows. Its own yields do not call it again.
  void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }
  // Asks for the quit handler at the next yield point.
  void requestQuit() { quitRequested_ = true; }
  // Says that what the console writes from here on, once the graphics have ended, is what
  // the user must see at the end (a lost link, a rescue file): exit then keeps it on view.
  void keepEndingInView() { endingHeld_ = true; }
  // Shows the end to a user who may have no terminal (exit does this first), except in a
  // scripted run or without a window a person sees: after a window was open and keepEndingInView
  // was asked, the window shows the console's lines since the graphics ended as the PC's text
  // screen (text_screen.h) until a key, a close request, a stop signal or ten minutes; before any
  // window, an ending with a non-zero code shows the console's lines in a message box when neither
  // standard input nor standard output is a terminal.
  void showEnding(int code);
  // The lines the ending would show (for tests).
  const std::vector<std::string>& endingLines() const { return endingLines_; }
  // Shows the ending, closes the window, flushes the log and ends the process.
  [[noreturn]] void exit(int code);

  // --- the window's title -------------------------------------------------------------
  // The title the window shows (the program's name until set); kept while no window is
  // open and given to the window when it opens. Scripted runs keep it too, for tests.
  void setWindowTitle(std::string title);
  const std::string& windowTitle() const { return title_; }

  // Opens the log (--log).
  bool openLog(const std::string& path, std::string& error) { return log_.open(path, error); }

 private:
  // A yield from inside a device wait: the due ticks always, the rest now and then.
  void yieldFromDevice();
  // How a sleep ended.
  enum class Wake { kTimeUp, kDevice, kDisplay, kInterrupted };
  // Sleeps until the monotonic clock reads realUntil, or until the descriptor fd (when >= 0)
  // is ready for events (or has failed) or the window has input. With precise, the last
  // stretch before realUntil (a tick) is slept on the precise clock alone.
  Wake sleepUntil(double realUntil, bool precise, int fd, short events);
  void pumpEvents();
  void syncDisplay();
  void present(bool force);
  void handleQuit();
  void holdTextScreen();
  void idleUntil(double limit);
  bool takeKey(KeyStroke& k);
  // F12: the screen as a PNG at the adaptor's resolution in the working folder,
  // PROGRAM-YYYYMMDD-HHMMSS.png, with a short beep.
  void takeScreenPicture();
  void playScript();

  std::string programName_;
  std::string switchText_;
  std::string title_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Script> script_;
  GraphicsKit kit_;
  KeyBuffer keys_;
  TickService ticks_;
  DosServices dos_;
  EventLog log_;
  std::function<void()> quitHandler_;
  bool windowOpen_ = false;
  bool windowEverOpened_ = false;
  std::vector<std::string> endingLines_;  // the console's lines since the graphics ended
  bool endingHeld_ = false;
  int windowWidth_ = 0, windowHeight_ = 0;
  double scriptIdleSince_ = -1;  // program time since which a finished script waits
  bool quitRequested_ = false;
  bool quitting_ = false;
  bool consoleGone_ = false;        // standard output takes nothing more (see console)
  std::vector<PixelRect> changed_;  // the rectangles of the present being made
  double lastPresent_ = -1;         // program time of the last present
  bool displayInput_ = false;       // the window's connection has input not yet pumped
  double lastPump_ = -1;
  double lastFullYield_ = -1;
};

// Marks a quit request from a signal handler (async-signal-safe); the next yield of the
// platform handles it.
void noteQuitSignal();

}  // namespace px
