// The emulated PC's run loop: at every yield it delivers due ticks, takes input from the
// window or the script, keeps the window in step with the kit and presents the screen,
// and turns a close request, the end of a script or a stop signal into the quit handler.
#include "platform/platform.h"

#include <poll.h>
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
// While the program waits on a device, due ticks go out at every wake-up. The rest of a
// yield (the window's events, the script, the picture, a quit) runs when a wait has slept
// its whole time, and while the line keeps the program busy (a reply in pieces, a line that
// sends without end) at most this often, so that an exchange is not held up by the window.
constexpr double kDeviceYieldSeconds = 0.1;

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
  bool closeRequested = false;
  backend_->pumpEvents(keys_, closeRequested);
  if (closeRequested) quitRequested_ = true;
  if (quitSignal) quitRequested_ = true;
  playScript();
  syncDisplay();
  present(false);
  handleQuit();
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
  double wake = std::min(limit, ticks_.nextTickTime());
  if (script_) wake = std::min(wake, script_->wakeTime());
  const double now = clock_->now();
  if (clock_->isVirtual()) {
    clock_->advanceTo(wake);
  } else if (wake > now) {
    double waitSeconds = wake - now;
    if (windowOpen_ && kit_.changeCount() != presentedChange_) {
      // A frame held back by the rate limit goes out as soon as it may.
      waitSeconds =
          std::min(waitSeconds, std::max(0.0, lastPresent_ + kFrameSeconds - monotonicSeconds()));
    }
    backend_->waitEvents(waitSeconds);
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
  pollfd watch{};
  watch.fd = fd;
  watch.events = direction == Direction::kRead ? POLLIN : POLLOUT;
  for (;;) {
    double waitSeconds = std::min(deadlineSeconds - monotonicSeconds(), kDeviceSliceSeconds);
    if (!clock_->isVirtual()) {
      waitSeconds = std::min(waitSeconds, ticks_.nextTickTime() - clock_->now());
    }
    const int timeoutMs = waitSeconds > 0 ? static_cast<int>(std::ceil(waitSeconds * 1000)) : 0;
    watch.revents = 0;
    const int n = ::poll(&watch, 1, timeoutMs);
    const int pollError = errno;
    // The ticks that fell due while we slept go out now, before the caller goes on.
    if (n == 0) {
      yield();
    } else {
      yieldFromDevice();
    }
    if (n > 0) return true;  // ready, or POLLHUP / POLLERR / POLLNVAL for the caller to see
    if (n < 0 && pollError != EINTR) return true;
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

void Platform::present(bool force) {
  if (!windowOpen_) return;
  const uint64_t change = kit_.changeCount();
  if (!force && change == presentedChange_) return;
  const double t = monotonicSeconds();
  if (!force && lastPresent_ >= 0 && t - lastPresent_ < kFrameSeconds) return;
  backend_->present(kit_.framebuffer());
  presentedChange_ = change;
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
  backend_->present(screen);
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
