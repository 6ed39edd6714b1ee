// A headless PC on a virtual clock with the graphics started as PX730 starts them, a fresh
// Program on it, and a tick-driven schedule for the widget tests: keys typed and screens
// looked at while a widget waits. Pixel helpers read the framebuffer at drawing-space
// positions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/program.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/kit/font.h"
#include "platform/platform.h"
#include "support/start_screen.h"
#include "support/temp_folder.h"
#include "ui/screen_helpers.h"

namespace px::testing {

constexpr CivilTime kMorning{2026, 12, 30, 9, 0, 0, 0};
constexpr int kEga = 560;     // 640 x 350, 16 colours: the default adaptor
constexpr int kHercules = 8;  // 720 x 348, one colour, drawn without mapping

inline KeyStroke key(const char* name) {
  auto k = keyFromName(name);
  EXPECT_TRUE(k.has_value()) << name;
  return k.value_or(KeyStroke{});
}

// The headless display, with a call on every pump of its events (the platform pumps them at
// each yield, whether or not a tick handler is installed).
class PumpedBackend : public Backend {
 public:
  PumpedBackend(std::unique_ptr<Backend> inner, std::function<void()> onPump)
      : inner_(std::move(inner)), onPump_(std::move(onPump)) {}
  bool open(const std::string& title, int width, int height, std::string& error) override {
    return inner_->open(title, width, height, error);
  }
  void present(const Framebuffer& fb, const std::vector<PixelRect>& changed) override {
    inner_->present(fb, changed);
  }
  void pumpEvents(KeyBuffer& keys, bool& closeRequested) override {
    inner_->pumpEvents(keys, closeRequested);
    onPump_();
  }
  void waitEvents(double seconds) override { inner_->waitEvents(seconds); }
  bool takesInput() const override { return inner_->takesInput(); }
  int inputDescriptor() const override { return inner_->inputDescriptor(); }
  bool inputQueued() override { return inner_->inputQueued(); }
  void tone(double hz, double seconds) override { inner_->tone(hz, seconds); }
  void setTitle(const std::string& title) override { inner_->setTitle(title); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<Backend> inner_;
  std::function<void()> onPump_;
};

class TestScreen {
 public:
  explicit TestScreen(CivilTime start = kMorning, int adaptor = kEga)
      : folder_("screen"),
        logPath_(folder_ / "run.log"),
        platform("px730", "", makeVirtualClock(start),
                 std::make_unique<PumpedBackend>(makeHeadlessBackend(), [this] { onPump(); }),
                 nullptr),
        p(platform) {
    std::string error;
    EXPECT_TRUE(platform.openLog(logPath_.string(), error)) << error;

    EXPECT_TRUE(startScreen(p, adaptor));

    platform.ticks().install([this] { onTick(); });
  }
  ~TestScreen() { platform.log().close(); }

  // --- schedule ------------------------------------------------------------------------
  // Ticks since the screen was made (as the tick handler counts them).
  int ticks() const { return ticks_; }
  // Runs action on the tick with that number.
  void when(int tick, std::function<void()> action) {
    schedule_[tick].push_back(std::move(action));
  }
  void press(const char* name) { EXPECT_TRUE(platform.keyBuffer().push(key(name))); }
  void typeText(const std::string& text) {
    for (char c : text) press(std::string(1, c).c_str());
  }
  void pressAt(int tick, const char* name) {
    std::string n = name;
    when(tick, [this, n] { press(n.c_str()); });
  }
  // Makes the schedule the program's tick handler, installed as its timer hooks, for code
  // that takes the hooks out around its file work and puts them back: the schedule then
  // runs on the program's own ticks, and stands still while the hooks are out.
  void scheduleAsTimerHooks() {
    p.hooks.tickHandler = [this](Program&) { onTick(); };
    installTimerHooks(p);
  }
  // Runs the schedule on the BIOS tick count instead, which always runs: keys come and the
  // screen is looked at while the program has its timer hooks out. The program's own timer
  // hooks count the ticks they get (programTicks).
  void scheduleOnBiosTicks() {
    p.hooks.tickHandler = [this](Program&) { ++programTicks; };
    installTimerHooks(p);
    lastBiosTick_ = platform.biosTicks();
    onBiosTicks_ = true;
  }
  int programTicks = 0;

  // --- looking at the screen -------------------------------------------------------------
  const Framebuffer& fb() const { return kit_->framebuffer(); }
  int devX(int x) const { return scaled(x, fb().width, 720); }
  int devY(int y) const { return scaled(y, fb().height, 348); }
  // The colour at a drawing-space position.
  int pixel(int x, int y) const { return fb().at(devX(x), devY(y)); }
  // The colour of a text cell's top-left pixel (the glyphs leave their top row blank): the
  // pen colour for highlighted text, the background for normal text.
  int cellBackground(int x, int y) const {
    return fb().at(devX(x), devY(y) - fontBaseline(fontHeightFor(fb().height)));
  }
  // Device pixels of a drawing-space rectangle (inclusive corners).
  struct Span {
    int left, top, right, bottom;
  };
  Span device(int left, int top, int right, int bottom) const {
    return {devX(left), devY(top), devX(right + 1) - 1, devY(bottom + 1) - 1};
  }
  static int size(Span s) { return (s.right - s.left + 1) * (s.bottom - s.top + 1); }
  int count(Span s, int colour) const {
    int n = 0;
    for (int y = s.top; y <= s.bottom; ++y)
      for (int x = s.left; x <= s.right; ++x) n += fb().at(x, y) == colour;
    return n;
  }
  // The leftmost device column in s holding a pixel of another colour than fill, or -1.
  int leftmostOther(Span s, int fill) const {
    for (int x = s.left; x <= s.right; ++x)
      for (int y = s.top; y <= s.bottom; ++y)
        if (fb().at(x, y) != fill) return x;
    return -1;
  }
  // Rows of a text line at baseline y: the cell rows from the top to the baseline.
  Span textRow(int left, int right, int y) const {
    int base = devY(y);
    return {devX(left), base - fontBaseline(fontHeightFor(fb().height)), devX(right + 1) - 1, base};
  }
  std::vector<uint8_t> pixels() const { return fb().pixels; }

  // --- the log ---------------------------------------------------------------------------
  int beeps() const {
    std::ifstream f(logPath_);
    std::string line;
    int n = 0;
    while (std::getline(f, line)) n += line.ends_with(" beep");
    return n;
  }

  // The log of the screen's platform (keys, beeps, link traffic), for the tests to read.
  const std::filesystem::path& logPath() const { return logPath_; }

 private:
  TempFolder folder_;
  std::filesystem::path logPath_;

 public:
  Platform platform;
  Program p;

 private:
  static int scaled(int v, int device, int space) {
    return device == space ? v : static_cast<int>((static_cast<long>(v) * device) / space);
  }
  void onTick() {
    ++ticks_;
    auto it = schedule_.find(ticks_);
    if (it != schedule_.end()) {
      for (auto& action : it->second) action();
    }
    // A widget still waiting long after its last scheduled key would hang the test: say so,
    // then give it the keys that end every widget.
    if (ticks_ > kGiveUpTicks &&
        (schedule_.empty() || ticks_ > schedule_.rbegin()->first + kGiveUpTicks)) {
      if (!gaveUp_) ADD_FAILURE() << "the widget never returned";
      gaveUp_ = true;
      platform.keyBuffer().push(key("Enter"));
      platform.keyBuffer().push(key("Esc"));
    }
  }

  void onPump() {
    if (!onBiosTicks_ || inPump_) return;
    inPump_ = true;
    const uint32_t now = platform.biosTicks();
    while (lastBiosTick_ != now) {
      lastBiosTick_ = (lastBiosTick_ + 1) & 0xFFFF;
      onTick();
    }
    inPump_ = false;
  }

  static constexpr int kGiveUpTicks = 2000;
  const GraphicsKit* kit_ = &platform.kit();
  std::map<int, std::vector<std::function<void()>>> schedule_;
  int ticks_ = 0;
  bool gaveUp_ = false;
  bool onBiosTicks_ = false;
  bool inPump_ = false;
  uint32_t lastBiosTick_ = 0;
};

// Paints the whole screen in one colour, the pen back in the foreground colour after.
inline void paintScreen(TestScreen& s, int colour) {
  GraphicsKit& kit = s.platform.kit();
  kit.SetPenColor(colour);
  kit.PaintRect(s.p.screen.screenRect);
  PenToForeground(s.p);
}

// The kit is left as every widget leaves it: normal text, replace mode, the foreground pen.
inline void expectNormalStyle(TestScreen& s) {
  GraphicsKit::State st = s.platform.kit().saveState();
  EXPECT_EQ(st.textMode, kTextNormal);
  EXPECT_EQ(st.drawMode, kDrawReplace);
  EXPECT_EQ(st.pen, s.p.screen.colorTable[2]);
}

// The pixels of a device span, row by row.
inline std::vector<uint8_t> region(const TestScreen& s, TestScreen::Span r) {
  std::vector<uint8_t> out;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) out.push_back(s.fb().at(x, y));
  return out;
}

}  // namespace px::testing
