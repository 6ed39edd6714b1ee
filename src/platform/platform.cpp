// The emulated PC's run loop: at every yield it delivers due ticks, takes input from the
// window or the script, keeps the window in step with the kit and presents the screen,
// and turns a close request, the end of a script or a stop signal into the quit handler.
#include "platform/platform.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/kit/png_writer.h"
#include "platform/kit/text_screen.h"

namespace px {

namespace {

volatile std::sig_atomic_t quitSignal = 0;

constexpr double kFrameSeconds = 1.0 / 60.0;  // presentation rate limit on the real clock
constexpr double kBeepHz = 777.0;
constexpr double kBeepSeconds = 0.1;
constexpr double kPictureBeepSeconds = 0.04;
// A finished script whose program never asks for another key still ends after this much
// program time.
constexpr double kScriptGraceSeconds = 60.0;
// Longest sleep on a device between two yields, so that the window and the script are
// served while the program waits on the virtual clock (where no tick falls due).
constexpr double kDeviceSliceSeconds = 0.05;
// The last stretch of a wait that ends at a tick is slept on the precise clock, not on the
// descriptors, so that the tick's handler starts on time.
constexpr double kPreciseSeconds = 0.0005;
// The window's events are taken when its connection has input, and at least this often (a
// program busy without waiting, a tone to stop).
constexpr double kPumpSeconds = 0.1;
// While the program waits on a device, due ticks go out at every wake-up. The rest of a
// yield (the window's events, the script, the picture, a quit) runs when a wait has slept
// its whole time, and while the line keeps the program busy (a reply in pieces, a line that
// sends without end) at most this often, so that an exchange is not held up by the window.
constexpr double kDeviceYieldSeconds = 0.1;

timespec toTimespec(double seconds) {
  timespec t{};
  if (!(seconds > 0)) return t;
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  if (t.tv_nsec > 999999999) t.tv_nsec = 999999999;
  return t;
}

// Sleeps until the monotonic clock reads t (seconds, as monotonicSeconds()).
void sleepUntilMonotonic(double t) {
  if (!(t > 0)) return;
  const timespec at = toTimespec(t);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    if (quitSignal) return;
  }
}

}  // namespace

void noteQuitSignal() {
  quitSignal = 1;
}

Platform::Platform(std::string programName, std::string switchText, std::unique_ptr<Clock> clock,
                   std::unique_ptr<Backend> backend, std::unique_ptr<Script> script)
    : programName_(std::move(programName)),
      switchText_(std::move(switchText)),
      title_(programName_),
      clock_(std::move(clock)),
      backend_(std::move(backend)),
      script_(std::move(script)),
      ticks_(*clock_),
      dos_(*clock_),
      log_(*clock_) {
  quitSignal = 0;
}

Platform::~Platform() {
  if (windowOpen_) backend_->close();
}

// --- keyboard and speaker ------------------------------------------------------------------

bool Platform::takeKey(KeyStroke& k) {
  yield();
  if (keys_.empty()) idle();
  while (keys_.pop(k)) {
    if (log_.active()) log_.write("key " + keyName(k));
    if (k.character == 0 && k.scanCode == scan::kF12) {
      takeScreenPicture();  // never reaches the program
      continue;
    }
    return true;
  }
  // The program asks for a key that the finished script will never type: the run is over.
  if (script_ && script_->done()) {
    quitRequested_ = true;
    handleQuit();
  }
  return false;
}

uint8_t Platform::PollKey() {
  KeyStroke k;
  return takeKey(k) ? pollByte(k) : static_cast<uint8_t>('$');
}

void Platform::ReadKeyCode(int16_t& code, bool& ordinary) {
  KeyStroke k;
  if (!takeKey(k)) {
    code = 0;
    ordinary = true;
  } else if (k.character != 0) {
    code = k.character;
    ordinary = true;
  } else {
    code = k.scanCode;
    ordinary = false;
  }
}

void Platform::Beep() {
  log_.write("beep");
  backend_->tone(kBeepHz, kBeepSeconds);
  sleepFor(kBeepSeconds);  // keys pressed meanwhile stay in the buffer
}

void Platform::takeScreenPicture() {
  const CivilTime t = clock_->civilNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string name = programName_ + stamp;
  std::filesystem::path path = std::filesystem::current_path() / (name + ".png");
  for (int n = 2; std::filesystem::exists(path) && n < 100; ++n) {
    path = std::filesystem::current_path() / (name + "-" + std::to_string(n) + ".png");
  }
  std::string error;
  if (!writePng(kit_.framebuffer(), path.string(), error)) {
    log_.write("picture not written: " + error);
    return;
  }
  log_.write("picture " + path.filename().string());
  log_.write("beep");
  backend_->tone(kBeepHz, kPictureBeepSeconds);
}

// --- yielding --------------------------------------------------------------------------------

void Platform::yieldFromDevice() {
  if (monotonicSeconds() - lastFullYield_ < kDeviceYieldSeconds) {
    ticks_.deliverDue();
    return;
  }
  yield();
}

void Platform::yield() {
  lastFullYield_ = monotonicSeconds();
  ticks_.deliverDue();
  log_.flushStale();
  pumpEvents();
  if (quitSignal) quitRequested_ = true;
  playScript();
  syncDisplay();
  present(false);
  handleQuit();
}

// Once for each wake-up on the window's input, not at every yield: a window whose
// connection the waits watch is pumped when it had input, or after kPumpSeconds.
void Platform::pumpEvents() {
  const double t = monotonicSeconds();
  const bool watched = windowOpen_ && backend_->inputDescriptor() >= 0;
  if (watched && !displayInput_ && t - lastPump_ < kPumpSeconds) return;
  displayInput_ = false;
  lastPump_ = t;
  bool closeRequested = false;
  backend_->pumpEvents(keys_, closeRequested);
  if (closeRequested) quitRequested_ = true;
}

Platform::Wake Platform::sleepUntil(double realUntil, bool precise, int fd, short events) {
  // Input not yet taken ends a wait that has no device to watch at once.
  if (fd < 0 && displayInput_) return Wake::kDisplay;
  pollfd watch[2]{};
  nfds_t count = 0;
  if (fd >= 0) watch[count++] = pollfd{fd, events, 0};
  int display = -1;
  if (windowOpen_ && !displayInput_) {
    if (backend_->inputQueued()) {
      displayInput_ = true;
      return Wake::kDisplay;
    }
    display = backend_->inputDescriptor();
    if (display >= 0) watch[count++] = pollfd{display, POLLIN, 0};
  }
  const double coarseEnd = precise ? realUntil - kPreciseSeconds : realUntil;
  const double left = coarseEnd - monotonicSeconds();
  if (windowOpen_ && display < 0 && fd < 0 && !displayInput_ && backend_->takesInput()) {
    // A window whose input cannot be watched here waits in its own way.
    backend_->waitEvents(left);
  } else if (count == 0) {
    // Nothing to watch: one sleep on the precise clock, to the end.
    sleepUntilMonotonic(realUntil);
    return Wake::kTimeUp;
  } else {
    const timespec timeout = toTimespec(left);
    const int n = ::ppoll(watch, count, &timeout, nullptr);
    if (n < 0)
      return errno == EINTR ? Wake::kInterrupted : (fd >= 0 ? Wake::kDevice : Wake::kTimeUp);
    if (n > 0) {
      if (display >= 0 && watch[count - 1].revents != 0) displayInput_ = true;
      return fd >= 0 && watch[0].revents != 0 ? Wake::kDevice : Wake::kDisplay;
    }
  }
  if (precise && monotonicSeconds() < realUntil) sleepUntilMonotonic(realUntil);
  return Wake::kTimeUp;
}

void Platform::playScript() {
  if (!script_) return;
  bool quit = false;
  std::string error;
  script_->run(clock_->now(), keys_, kit_.framebuffer(), quit, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: script %s\n", programName_.c_str(), error.c_str());
    exit(1);
  }
  if (quit) quitRequested_ = true;
  if (script_->done() && keys_.empty()) {
    const double now = clock_->now();
    if (scriptIdleSince_ < 0) {
      scriptIdleSince_ = now;
    } else if (now - scriptIdleSince_ > kScriptGraceSeconds) {
      quitRequested_ = true;
    }
  } else {
    scriptIdleSince_ = -1;
  }
}

void Platform::idle() {
  idleUntil(std::numeric_limits<double>::infinity());
}

void Platform::idleUntil(double limit) {
  log_.flushHeld();  // nothing the program did stays unwritten while it waits
  const double tick = ticks_.nextTickTime();
  double wake = std::min(limit, tick);
  if (script_) wake = std::min(wake, script_->wakeTime());
  const double now = clock_->now();
  if (clock_->isVirtual()) {
    clock_->advanceTo(wake);
  } else if (wake > now) {
    if (windowOpen_ && kit_.hasChanges()) {
      // A frame held back by the rate limit goes out as soon as it may.
      wake = std::min(wake, std::max(now, lastPresent_ + kFrameSeconds));
    }
    sleepUntil(monotonicSeconds() + (wake - now), wake == tick && ticks_.installed(), -1, 0);
  }
  yield();
}

void Platform::sleepFor(double seconds) {
  const double end = clock_->now() + seconds;
  while (clock_->now() < end) idleUntil(end);
}

// --- waiting on a device ---------------------------------------------------------------------

double Platform::monotonicSeconds() {
  return px::monotonicSeconds();
}

bool Platform::waitForDevice(int fd, Direction direction, double deadlineSeconds) {
  const short events = direction == Direction::kRead ? POLLIN : POLLOUT;
  for (;;) {
    const double realNow = monotonicSeconds();
    double until = std::min(deadlineSeconds, realNow + kDeviceSliceSeconds);
    bool atTick = false;
    if (!clock_->isVirtual()) {
      const double tickAt = realNow + (ticks_.nextTickTime() - clock_->now());
      if (tickAt <= until) {
        until = tickAt;
        atTick = ticks_.installed();
      }
    }
    const Wake wake = sleepUntil(until, atTick, fd, events);
    // The ticks that fell due while we slept go out now, before the caller goes on.
    if (wake == Wake::kTimeUp) {
      yield();
    } else {
      yieldFromDevice();
    }
    // Ready, or POLLHUP / POLLERR / POLLNVAL (or a failed wait) for the caller to see.
    if (wake == Wake::kDevice) return true;
    if (monotonicSeconds() >= deadlineSeconds) return false;
  }
}

// --- display -------------------------------------------------------------------------------

void Platform::syncDisplay() {
  const Framebuffer& fb = kit_.framebuffer();
  const bool wanted = kit_.graphicsOn();
  if (wanted) endingLines_.clear();
  if (windowOpen_ && (!wanted || fb.width != windowWidth_ || fb.height != windowHeight_)) {
    backend_->close();
    windowOpen_ = false;
  }
  if (wanted && !windowOpen_) {
    std::string error;
    if (!backend_->open(title_, fb.width, fb.height, error)) {
      console(programName_ + ": cannot open a window: " + error);
      exit(1);
    }
    windowOpen_ = true;
    windowEverOpened_ = true;
    windowWidth_ = fb.width;
    windowHeight_ = fb.height;
    present(true);
  }
}

void Platform::setWindowTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  if (windowOpen_) backend_->setTitle(title_);
}

// At most kFrameSeconds apart on the program's clock (the virtual one in scripted runs), and
// only what the kit drew since the last present, or the whole frame when forced.
void Platform::present(bool force) {
  if (!windowOpen_) return;
  if (!force && !kit_.hasChanges()) return;
  const double t = clock_->now();
  if (!force && lastPresent_ >= 0 && t - lastPresent_ < kFrameSeconds) return;
  const Framebuffer& fb = kit_.framebuffer();
  kit_.takeChanges(changed_);
  if (force) changed_.assign(1, PixelRect{0, 0, fb.width, fb.height});
  backend_->present(fb, changed_);
  lastPresent_ = t;
}

// --- console and ending --------------------------------------------------------------------

void Platform::console(std::string_view line) {
  if (kit_.graphicsOn()) {
    endingLines_.clear();
  } else {
    // More than a screen and a message box can show is of no use to either.
    constexpr size_t kMostEndingLines = 100;
    if (endingLines_.size() == kMostEndingLines) endingLines_.erase(endingLines_.begin());
    endingLines_.emplace_back(line);
  }
  if (!consoleGone_) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0) {
      // A reader that went away (EPIPE; SIGPIPE is ignored) or a terminal that hung up
      // (EIO) takes nothing more: later lines go to the log only. Anything else may pass.
      if (errno == EPIPE || errno == EIO) consoleGone_ = true;
      std::clearerr(stdout);
    }
  }
  if (log_.active()) log_.write("console " + std::string(line));
}

void Platform::handleQuit() {
  if (!quitRequested_ || quitting_) return;
  quitting_ = true;
  if (quitHandler_) quitHandler_();
  exit(0);
}

void Platform::showEnding(int code) {
  if (script_ || !backend_->seenByAPerson()) return;
  bool said = false;
  for (const std::string& line : endingLines_) said = said || !line.empty();
  if (!said) return;
  if (windowEverOpened_) {
    if (endingHeld_) holdTextScreen();
    return;
  }
  if (code == 0 || ::isatty(STDIN_FILENO) || ::isatty(STDOUT_FILENO)) return;
  std::string text;
  for (const std::string& line : endingLines_) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!text.empty()) text += '\n';
    text += line.substr(first);
  }
  // Nothing is left to save: a stop signal ends the program at once, message box and all.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, SIG_DFL);
  backend_->showMessage(programName_, text);
}

void Platform::holdTextScreen() {
  constexpr double kHoldSeconds = 600;
  const Framebuffer screen = renderTextScreen(endingLines_);
  // The window follows the picture's size as it follows an adaptor's (see syncDisplay).
  if (windowOpen_ && (windowWidth_ != screen.width || windowHeight_ != screen.height)) {
    backend_->close();
    windowOpen_ = false;
  }
  std::string error;
  if (!backend_->open(title_, screen.width, screen.height, error)) return;  // keeps its window
  windowOpen_ = true;
  backend_->setTitle(programName_ + " - ended: press a key to close");
  backend_->present(screen, {PixelRect{0, 0, screen.width, screen.height}});
  // The stop signal that ended the program has been answered; a new one ends the wait.
  quitSignal = 0;
  KeyBuffer keys;
  bool closeRequested = false;
  const double until = monotonicSeconds() + kHoldSeconds;
  for (double now = monotonicSeconds(); now < until && !quitSignal; now = monotonicSeconds()) {
    backend_->waitEvents(std::min(0.25, until - now));
    backend_->pumpEvents(keys, closeRequested);
    if (closeRequested || !keys.empty()) break;
  }
}

void Platform::exit(int code) {
  showEnding(code);
  if (windowOpen_) backend_->close();
  windowOpen_ = false;
  log_.close();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace px
