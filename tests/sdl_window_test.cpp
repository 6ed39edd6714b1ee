// The window backend in real X windows: real key events typed with xdotool arrive as BIOS
// keystrokes, a full key buffer drops keys, held keys repeat, a close request reaches the
// program, the window's pixels are the frame's picture after changes and a resize (the
// backend's own windows on a private virtual display), and px7cfg is driven
// through its dialogue in its window on the suite's display. Skipped without a display.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/sdl_backend.h"
#include "support/run_program.h"
#include "support/x_window.h"

namespace px {
namespace {

using testing::Clock;
using testing::findWindow;
using testing::requestClose;
using testing::secondsSince;
using testing::sendKeys;
using testing::shellOutput;
using testing::windowSize;
using testing::XClient;

std::string describe(const std::vector<KeyStroke>& keys) {
  std::string s;
  char item[24];
  for (const KeyStroke& k : keys) {
    std::snprintf(item, sizeof item, "(%d,%02Xh) ", k.character, k.scanCode);
    s += item;
  }
  return s;
}

bool same(const std::vector<KeyStroke>& a, const std::vector<KeyStroke>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].character != b[i].character || a[i].scanCode != b[i].scanCode) return false;
  }
  return true;
}

// An X server of this process's own (Xvfb on a free display), started on first use and
// stopped when the process ends. Key events typed through the server go to whichever window
// has the focus, and every new window takes the focus when there is no window manager, so
// the backend's windows live where no other test's window can come between.
class PrivateDisplay {
 public:
  static PrivateDisplay& get() {
    static PrivateDisplay display;
    return display;
  }
  // Starts the server if need be and points DISPLAY at it; false with a reason on failure.
  bool use(std::string& error) {
    if (name_.empty() && !start(error)) return false;
    ::setenv("DISPLAY", name_.c_str(), 1);
    return true;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  bool start(std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
      error = "no pipe";
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    pid_ = ::fork();
    if (pid_ < 0) {
      error = "cannot fork";
      return false;
    }
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a test that was killed
      ::close(fds[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    const auto start = Clock::now();
    while (number.find('\n') == std::string::npos && secondsSince(start) < 15) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      error = "Xvfb gave no display number";
      return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  pid_t pid_ = -1;
  std::string name_;
};

// The whole frame as one changed rectangle.
std::vector<PixelRect> whole(const Framebuffer& fb) {
  return {PixelRect{0, 0, fb.width, fb.height}};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0) {
      GTEST_SKIP() << "no X display (DISPLAY is unset): the window tests need one";
    }
  }
};

// --- the backend in this process ---------------------------------------------------------

class BackendWindowTest : public WindowTest {
 protected:
  void SetUp() override { open(PicturePath::kBest); }
  void open(PicturePath path) {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    ASSERT_TRUE(PrivateDisplay::get().use(error)) << error;
    if (backend_) backend_->close();
    backend_ = makeSdlBackend(path);
    title_ = "SDLTEST" + std::to_string(::getpid());
    ASSERT_TRUE(backend_->open(title_, 640, 350, error)) << error;
    // The backend redraws from the frame it was given until it is given another: the
    // first frame lives as long as the test.
    first_.width = 640;
    first_.height = 350;
    first_.pixels.assign(640 * 350, 1);
    first_.palette[1] = 0x0000AA;
    backend_->present(first_, whole(first_));
    window_ = findWindow(::getpid(), title_, 10);
    ASSERT_FALSE(window_.empty()) << "no window titled " << title_;
    settle();
  }
  void TearDown() override {
    if (backend_) backend_->close();
  }

  // Takes whatever the window has sent so far (being mapped, exposed) and drops its keys.
  void settle() {
    const auto start = Clock::now();
    while (secondsSince(start) < 0.3) pump(0.05);
    keys_.clear();
  }

  void pump(double waitSeconds) {
    backend_->waitEvents(waitSeconds);
    backend_->pumpEvents(keys_, closeRequested_);
  }

  // The keystrokes that arrive within timeoutSeconds, once count of them are there plus a
  // short grace for any that should not come.
  std::vector<KeyStroke> collect(size_t count, double timeoutSeconds = 5) {
    std::vector<KeyStroke> got;
    auto start = Clock::now();
    bool grace = false;
    while (secondsSince(start) < timeoutSeconds) {
      pump(0.02);
      KeyStroke k;
      while (keys_.pop(k)) got.push_back(k);
      if (!grace && got.size() >= count) {
        grace = true;
        start = Clock::now();
        timeoutSeconds = 0.3;
      }
    }
    return got;
  }

  Framebuffer first_;
  std::unique_ptr<Backend> backend_;
  std::string title_;
  std::string window_;
  KeyBuffer keys_;
  bool closeRequested_ = false;
};

struct KeyCase {
  const char* xKey;  // the key as xdotool names it
  KeyStroke stroke;
};

// Given the X display's default (US) layout with Num Lock off.
const KeyCase kKeyCases[] = {
    {"F1", {0, scan::kF1}},
    {"F5", {0, scan::kF5}},
    {"F10", {0, scan::kF10}},
    {"Up", {0, scan::kUp}},
    {"Down", {0, scan::kDown}},
    {"Left", {0, scan::kLeft}},
    {"Right", {0, scan::kRight}},
    {"Home", {0, scan::kHome}},
    {"End", {0, scan::kEnd}},
    {"Prior", {0, scan::kPgUp}},
    {"Next", {0, scan::kPgDn}},
    // The keypad's navigation keys (Num Lock off).
    {"KP_Home", {0, scan::kHome}},
    {"KP_Up", {0, scan::kUp}},
    {"KP_Prior", {0, scan::kPgUp}},
    {"KP_Left", {0, scan::kLeft}},
    {"KP_Right", {0, scan::kRight}},
    {"KP_End", {0, scan::kEnd}},
    {"KP_Down", {0, scan::kDown}},
    {"KP_Next", {0, scan::kPgDn}},
    {"Escape", {27, scan::kEsc}},
    {"Return", {13, scan::kEnter}},
    {"KP_Enter", {13, scan::kEnter}},
    {"BackSpace", {8, scan::kBackspace}},
    // Characters come from text input, with their key's scan code.
    {"a", {'a', 0x1E}},
    {"shift+a", {'A', 0x1E}},
    {"semicolon", {';', 0x27}},
    {"dollar", {'$', 0x05}},
    {"space", {' ', 0x39}},
    {"period", {'.', 0x34}},
    {"KP_8", {'8', 0x48}},  // the keypad digit, when the key event brings it
    // Alt with 2, 4, 6, 8 on the main row or the keypad gives those character codes alone.
    {"alt+2", {2, 0}},
    {"alt+4", {4, 0}},
    {"alt+6", {6, 0}},
    {"alt+8", {8, 0}},
    {"alt+KP_2", {2, 0}},
    {"alt+KP_Left", {4, 0}},
    {"alt+KP_6", {6, 0}},
    {"alt+KP_Up", {8, 0}},
    {"alt+a", {}},  // Alt with a letter types nothing
    {"alt+3", {}},
};

TEST_F(BackendWindowTest, KeyEventsBecomeBiosKeystrokes) {
  // Given the window, when each key is typed, then exactly its keystroke arrives. Batches
  // stay below the buffer's 16 places.
  constexpr size_t kBatch = 8;
  const size_t n = std::size(kKeyCases);
  for (size_t first = 0; first < n; first += kBatch) {
    std::string names;
    std::vector<KeyStroke> want;
    for (size_t i = first; i < std::min(n, first + kBatch); ++i) {
      names += std::string(" ") + kKeyCases[i].xKey;
      const KeyStroke k = kKeyCases[i].stroke;
      if (k.character != 0 || k.scanCode != 0) want.push_back(k);
    }
    ASSERT_TRUE(sendKeys(window_, names));
    const std::vector<KeyStroke> got = collect(want.size());
    EXPECT_TRUE(same(got, want)) << "keys:" << names << "\n  want " << describe(want) << "\n  got  "
                                 << describe(got);
  }
}

TEST_F(BackendWindowTest, FullBufferDropsFurtherKeys) {
  // Given 20 keys typed before the program looks, then the first 16 are kept in order and
  // the other four are gone, not held back.
  ASSERT_TRUE(sendKeys(window_, "a b c d e f g h i j k l m n o p q r s t"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  backend_->pumpEvents(keys_, closeRequested_);
  ASSERT_EQ(keys_.size(), KeyBuffer::kCapacity);
  std::vector<KeyStroke> got;
  KeyStroke k;
  while (keys_.pop(k)) got.push_back(k);
  ASSERT_EQ(got.size(), 16u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].character, 'a' + i);
  EXPECT_TRUE(collect(1, 0.5).empty());
}

TEST_F(BackendWindowTest, HeldKeyRepeats) {
  // Given the window has the keyboard focus, when a key is held for a second (the X
  // server's auto-repeat), then it arrives several times, as the BIOS typematic delivers it:
  // a character key and an extended key.
  ASSERT_EQ(std::system(("timeout 10 xdotool windowfocus --sync " + window_).c_str()), 0);
  const KeyCase held[] = {{"x", {'x', 0x2D}}, {"Down", {0, scan::kDown}}};
  for (const KeyCase& key : held) {
    const std::string name = key.xKey;
    auto holder = std::async(std::launch::async, [name] {
      return std::system(
          ("timeout 10 sh -c 'xdotool keydown " + name + "; sleep 1; xdotool keyup " + name + "'")
              .c_str());
    });
    const std::vector<KeyStroke> got = collect(100, 2);
    EXPECT_EQ(holder.get(), 0);
    EXPECT_GE(got.size(), 3u) << name << ": " << describe(got);
    for (const KeyStroke& k : got) {
      EXPECT_TRUE(k.character == key.stroke.character && k.scanCode == key.stroke.scanCode)
          << name << ": " << describe(got);
    }
  }
}

TEST_F(BackendWindowTest, CloseRequestIsReported) {
  ASSERT_TRUE(requestClose(window_));
  const auto start = Clock::now();
  while (!closeRequested_ && secondsSince(start) < 5) pump(0.05);
  EXPECT_TRUE(closeRequested_);
}

TEST_F(BackendWindowTest, WaitingLeavesTheEventForThePump) {
  // Given a long wait, when a key arrives during it, then the wait ends early and the key
  // is not lost.
  auto typist = std::async(std::launch::async, [this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return sendKeys(window_, "z");
  });
  const auto start = Clock::now();
  while (keys_.empty() && secondsSince(start) < 8) {
    backend_->waitEvents(10);
    backend_->pumpEvents(keys_, closeRequested_);
  }
  EXPECT_TRUE(typist.get());
  EXPECT_LT(secondsSince(start), 8);
  KeyStroke k;
  ASSERT_TRUE(keys_.pop(k));
  EXPECT_EQ(k.character, 'z');
}

// --- the picture in the window ------------------------------------------------------------

// The window as it should look: black bars, the frame scaled crisply into the 4:3 picture.
std::vector<uint32_t> expectedWindow(const Framebuffer& fb, int w, int h) {
  const PictureRect picture = fitPicture(w, h);
  PictureScaler scaler;
  scaler.configure(fb.width, fb.height, picture.w, picture.h);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
  scaler.draw(fb.pixels.data(), fb.palette.data(), PixelRect{0, 0, picture.w, picture.h},
              out.data() + static_cast<size_t>(picture.y) * w + picture.x, static_cast<size_t>(w));
  return out;
}

// The pixels of the window that differ from the expected ones by more than a rounding step
// in some channel, and where the first of them is.
size_t countWrong(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int w,
                  std::string& first) {
  if (got.size() != want.size()) {
    first = "window not readable";
    return want.size();
  }
  size_t wrong = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    bool off = false;
    for (int shift = 0; shift < 24; shift += 8) {
      off = off || std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                            static_cast<int>((want[i] >> shift) & 0xFF)) > 2;
    }
    if (off && wrong++ == 0) {
      char text[80];
      std::snprintf(text, sizeof text, "%zu,%zu: %06X, not %06X", i % w, i / w, got[i], want[i]);
      first = text;
    }
  }
  return wrong;
}

TEST_F(BackendWindowTest, WindowShowsEachFrameAndFollowsAResize) {
  // Given the window showing a frame, when parts of it change (a few dots, a text field, a
  // scrolled area) and it is presented, then the window holds the new frame's picture with
  // nothing left of the old one; and when the window is resized, the picture is redrawn
  // whole at the new size with black bars.
  // Both ways to the window: into the X window itself, and through SDL's surface.
  for (PicturePath path : {PicturePath::kBest, PicturePath::kSdlOnly}) {
    SCOPED_TRACE(path == PicturePath::kBest ? "best path" : "SDL only");
    if (path != PicturePath::kBest) open(path);
    Framebuffer fb;
    fb.width = 640;
    fb.height = 350;
    fb.pixels.resize(640 * 350);
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) fb.pixels[y * 640 + x] = static_cast<uint8_t>((x / 3 + y) % 16);
    for (uint32_t i = 0; i < 16; ++i) fb.palette[i] = (i * 0x4B1D3Fu) & 0xFFFFFF;
    backend_->present(fb, whole(fb));
    for (int x : {5, 300, 301, 639}) fb.pixels[100 * 640 + x] = 15;
    for (int y = 300; y < 314; ++y)
      for (int x = 20; x < 80; ++x) fb.pixels[y * 640 + x] = static_cast<uint8_t>((x ^ y) % 16);
    for (int y = 50; y < 250; ++y)
      for (int x = 100; x < 600; ++x) fb.pixels[y * 640 + x] = fb.pixels[y * 640 + x + 9];
    // The changed rectangles as the kit reports them: only these are presented.
    backend_->present(
        fb, {PixelRect{5, 100, 1, 1}, PixelRect{300, 100, 2, 1}, PixelRect{639, 100, 1, 1},
             PixelRect{20, 300, 60, 14}, PixelRect{100, 50, 500, 200}});

    for (const auto& size : {std::pair{0, 0}, std::pair{1100, 700}}) {
      if (size.first > 0) {
        ASSERT_EQ(std::system(("timeout 10 xdotool windowsize --sync " + window_ + " " +
                               std::to_string(size.first) + " " + std::to_string(size.second))
                                  .c_str()),
                  0);
      }
      int w = 0, h = 0;
      ASSERT_TRUE(windowSize(window_, w, h));
      if (size.first > 0) {
        EXPECT_EQ(w, size.first);
        EXPECT_EQ(h, size.second);
      }
      const std::vector<uint32_t> want = expectedWindow(fb, w, h);
      // The window catches up with a resize once it has taken the server's events.
      size_t wrong = 0;
      std::string first;
      const auto start = Clock::now();
      do {
        pump(0.05);
        wrong = countWrong(XClient().windowPixels(window_, w, h), want, w, first);
      } while (wrong != 0 && secondsSince(start) < 5);
      EXPECT_EQ(wrong, 0u) << w << "x" << h << ", first at " << first;
    }
  }
}

TEST_F(BackendWindowTest, HiddenOrCoveredWindowPresentsNothingAndComesBackWithTheLatestPicture) {
  // Given the window showing a frame, when it is unmapped (hidden) or fully covered by
  // another window and the frame changes and is presented again and again, then nothing
  // goes to the display; when it shows again, it holds the latest frame's picture.
  // Both ways to the window: into the X window itself, and through SDL's surface.
  for (PicturePath path : {PicturePath::kBest, PicturePath::kSdlOnly}) {
    SCOPED_TRACE(path == PicturePath::kBest ? "best path" : "SDL only");
    if (path != PicturePath::kBest) open(path);
    struct Case {
      const char* name;
      bool cover;  // covered by a second window of the same size, or unmapped
    };
    for (const Case& c : {Case{"hidden", false}, Case{"covered", true}}) {
      SCOPED_TRACE(c.name);
      Framebuffer fb;
      fb.width = 640;
      fb.height = 350;
      fb.pixels.assign(640 * 350, 2);
      for (uint32_t i = 0; i < 16; ++i) fb.palette[i] = (i * 0x3C2A17u) & 0xFFFFFF;
      backend_->present(fb, whole(fb));
      settle();

      std::unique_ptr<Backend> cover;
      if (c.cover) {
        cover = makeSdlBackend();
        std::string error;
        ASSERT_TRUE(cover->open(title_ + "COVER", 640, 350, error)) << error;
        Framebuffer black;
        black.width = 640;
        black.height = 350;
        black.pixels.assign(640 * 350, 0);
        cover->present(black, whole(black));
      } else {
        ASSERT_EQ(std::system(("timeout 10 xdotool windowunmap --sync " + window_).c_str()), 0);
      }
      settle();  // the window takes the news
      const uint64_t shownBefore = backend_->framesShown();
      for (int i = 0; i < 30; ++i) {
        for (int x = 0; x < 640; ++x) fb.pixels[(100 + i) * 640 + x] = static_cast<uint8_t>(i % 16);
        backend_->present(fb, {PixelRect{0, 100 + i, 640, 1}});
        pump(0.01);
      }
      EXPECT_EQ(backend_->framesShown(), shownBefore);

      if (c.cover) {
        cover->close();
      } else {
        ASSERT_EQ(std::system(("timeout 10 xdotool windowmap --sync " + window_).c_str()), 0);
      }
      int w = 0, h = 0;
      ASSERT_TRUE(windowSize(window_, w, h));
      const std::vector<uint32_t> want = expectedWindow(fb, w, h);
      size_t wrong = 0;
      std::string first;
      const auto start = Clock::now();
      do {
        pump(0.05);
        wrong = countWrong(XClient().windowPixels(window_, w, h), want, w, first);
      } while (wrong != 0 && secondsSince(start) < 5);
      EXPECT_EQ(wrong, 0u) << "first at " << first;
      EXPECT_GT(backend_->framesShown(), shownBefore);
    }
  }
}

// --- the picture's place in the window ---------------------------------------------------

TEST(PictureGeometry, FitsA4To3PictureCentredInTheWindow) {
  struct Case {
    int areaW, areaH;
    PictureRect want;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},     // the window's own shape
      {1280, 720, {160, 0, 960, 720}},  // wider: bars left and right
      {960, 1000, {0, 140, 960, 720}},  // taller: bars above and below
      {641, 480, {0, 0, 640, 480}},     // an odd pixel is left over, not stretched into
  };
  for (const Case& c : cases) {
    const PictureRect r = fitPicture(c.areaW, c.areaH);
    EXPECT_EQ(r.x, c.want.x) << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.y, c.want.y) << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.w, c.want.w) << c.areaW << "x" << c.areaH;
    EXPECT_EQ(r.h, c.want.h) << c.areaW << "x" << c.areaH;
  }
}

TEST(PictureGeometry, EnlargesByWholeFactorsToCoverThePicture) {
  // 640 x 350 into 960 x 720: twice as wide, three times as high, then scaled down.
  Prescale k = prescaleFor(640, 350, PictureRect{0, 0, 960, 720}, 0, 0);
  EXPECT_EQ(k.kx, 2);
  EXPECT_EQ(k.ky, 3);
  // 720 x 348 into exactly twice its width: no more than needed.
  k = prescaleFor(720, 348, PictureRect{0, 0, 1440, 1080}, 0, 0);
  EXPECT_EQ(k.kx, 2);
  EXPECT_EQ(k.ky, 4);
  // A renderer's texture limit caps the factors.
  k = prescaleFor(640, 350, PictureRect{0, 0, 3840, 2880}, 2048, 2048);
  EXPECT_EQ(k.kx, 3);
  EXPECT_EQ(k.ky, 5);
}

TEST(PictureGeometry, FirstWindowSizeSuitsTheDesktop) {
  int w = 0, h = 0;
  initialWindowSize(1920, 1080, w, h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  initialWindowSize(800, 600, w, h);  // a small desktop: a margin is left
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 540);
}

// --- px7cfg in its window ------------------------------------------------------------------

class Px7cfgWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    start();
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void start() {
    const std::string program = std::string(PX730_BIN_DIR) + "/px7cfg";
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "no program " << program;
    const std::string folder = dir_.path().string();
    const std::string outputPath = (dir_ / "output.txt").string();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(program.c_str(), program.c_str(), "--log", "run.log", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    window_ = findWindow(pid_, "PX7CFG", 20);
    ASSERT_FALSE(window_.empty()) << "px7cfg showed no window titled PX7CFG\n" << output();
    ASSERT_TRUE(XClient().releaseFocus());
  }

  // The keys px7cfg has taken from its buffer so far (its log has a line for each).
  int keysTaken() const {
    const std::string log = dir_.read("run.log");
    int n = 0;
    for (size_t at = log.find(" key "); at != std::string::npos; at = log.find(" key ", at + 1)) {
      ++n;
    }
    return n;
  }

  // Types the keys one at a time, each once px7cfg has taken the one before, as a person
  // watching the screen does. xdotool stamps its events with time 0, so a release and a
  // press of the same key queued together would look like the X server's auto-repeat.
  bool typeKeys(const std::vector<std::string>& keys) {
    const int before = keysTaken();
    for (size_t i = 0; i < keys.size(); ++i) {
      // A key that ends the program is taken on its press; the window can be gone before
      // xdotool sends the release, which it then reports as a failure.
      if (!sendKeys(window_, keys[i]) && keysTaken() < before + static_cast<int>(i) + 1) {
        return false;
      }
      const auto start = Clock::now();
      while (keysTaken() < before + static_cast<int>(i) + 1) {
        if (secondsSince(start) > 10) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return true;
  }

  // Waits up to timeoutSeconds for px7cfg to end; its exit status, or -1.
  int waitForExit(double timeoutSeconds) {
    const auto start = Clock::now();
    while (secondsSince(start) < timeoutSeconds) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // What px7cfg printed and its log (the keys it took), for the failure messages.
  std::string output() const {
    return dir_.read("output.txt") + "--- log:\n" + dir_.read("run.log");
  }

  testing::TempFolder dir_{"px7cfg_window"};
  pid_t pid_ = -1;
  std::string window_;
};

TEST_F(Px7cfgWindowTest, DemonstrationModeOnDriveCWritesTheConfiguration) {
  // A key past the title, F1 for LA320-PX730, a key, F1 for demonstration mode, a key,
  // then drive C (A, B, C) taken with Return.
  ASSERT_TRUE(typeKeys({"space", "F1", "space", "F1", "space", "Right", "Right", "Return"}))
      << output();
  EXPECT_EQ(waitForExit(30), 0) << output();
  EXPECT_EQ(dir_.read("PX730.CFG"),
            "    4    0    0    0C\r\n"
            "49152  696    0    0\r\n"
            "    0   15   10   11   14\r\n")
      << output();
  EXPECT_NE(dir_.read("output.txt").find("End of PX7CFG"), std::string::npos) << output();
}

TEST_F(Px7cfgWindowTest, EscAtTheFirstScreenEndsWithoutAFile) {
  ASSERT_TRUE(typeKeys({"Escape"})) << output();
  EXPECT_EQ(waitForExit(30), 0) << output();
  EXPECT_FALSE(dir_.exists("PX730.CFG"));
  EXPECT_FALSE(dir_.exists("PX740.CFG"));
}

TEST_F(Px7cfgWindowTest, ClosingTheWindowEndsWithoutAFile) {
  // Given the dialogue half-way (at the path screen), when the window is closed, then the
  // program ends and writes nothing.
  ASSERT_TRUE(typeKeys({"space", "F1", "space"})) << output();
  ASSERT_TRUE(requestClose(window_));
  EXPECT_EQ(waitForExit(30), 0) << output();
  EXPECT_FALSE(dir_.exists("PX730.CFG"));
}

}  // namespace
}  // namespace px
