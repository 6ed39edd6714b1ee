// The platform on a virtual clock, driven by scripts: key polling and the ticks it lets
// pass, keys in order, waits, shots, the beep, nested ticks, the window kept in step with
// the kit, presentation, and the ways a run ends.
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"

namespace px {
namespace {

namespace fs = std::filesystem;
constexpr double kTick = 1.0 / TickService::kTicksPerSecond;

// What the platform did with its display.
struct BackendRecord {
  int opens = 0, closes = 0, presents = 0;
  std::vector<PixelRect> changed;  // the rectangles of the last present
  int frameWidth = 0, frameHeight = 0;
  int openWidth = 0, openHeight = 0;
  std::string title;  // the title the window has now
  int titleSets = 0;  // titles given to an open window
  double toneHz = 0, toneSeconds = 0;
  bool failOpen = false;
  bool requestClose = false;
  int descriptor = -1;  // the window's connection, when the test gives it one
  int pumps = 0;
};

class RecordingBackend final : public Backend {
 public:
  explicit RecordingBackend(BackendRecord& r) : r_(r) {}
  bool open(const std::string& title, int width, int height, std::string& error) override {
    if (r_.failOpen) {
      error = "no display";
      return false;
    }
    ++r_.opens;
    r_.title = title;
    r_.openWidth = width;
    r_.openHeight = height;
    return true;
  }
  void present(const Framebuffer& fb, const std::vector<PixelRect>& changed) override {
    ++r_.presents;
    r_.changed = changed;
    r_.frameWidth = fb.width;
    r_.frameHeight = fb.height;
  }
  void pumpEvents(KeyBuffer& keys, bool& closeRequested) override {
    ++r_.pumps;
    closeRequested = r_.requestClose;
    // Each byte waiting on the connection is a key, taken off the connection.
    char c;
    while (r_.descriptor >= 0 && ::read(r_.descriptor, &c, 1) == 1)
      keys.push(KeyStroke{static_cast<uint8_t>(c), 0});
  }
  int inputDescriptor() const override { return r_.descriptor; }
  void waitEvents(double) override {}
  void tone(double hz, double seconds) override {
    r_.toneHz = hz;
    r_.toneSeconds = seconds;
  }
  void setTitle(const std::string& title) override {
    r_.title = title;
    ++r_.titleSets;
  }
  void close() override { ++r_.closes; }

 private:
  BackendRecord& r_;
};

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class PlatformTest : public ::testing::Test {
 protected:
  void start(const std::string& scriptText) {
    auto script = std::make_unique<Script>();
    std::string error;
    ASSERT_TRUE(script->parse(scriptText, error)) << error;
    platform =
        std::make_unique<Platform>("TEST", "", makeVirtualClock({2026, 12, 30, 9, 0, 0, 0}),
                                   std::make_unique<RecordingBackend>(record), std::move(script));
  }
  double now() const { return platform->clock().now(); }
  // Polls until a key comes (at most limit polls); '$' if none came.
  uint8_t pollForKey(int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      const uint8_t b = platform->PollKey();
      if (b != '$') return b;
    }
    return '$';
  }

  testing::TempFolder folder{"platform_test"};
  BackendRecord record;
  std::unique_ptr<Platform> platform;
};

TEST_F(PlatformTest, EmptyPollReturnsDollarAfterAboutATickAndTicksAreDelivered) {
  start("wait 100\n");
  int ticks = 0;
  platform->ticks().install([&] { ++ticks; });
  for (int i = 1; i <= 20; ++i) {
    ASSERT_EQ(platform->PollKey(), '$');
    ASSERT_NEAR(now(), i * kTick, 1e-9);
  }
  EXPECT_EQ(ticks, 20);
}

TEST_F(PlatformTest, ScriptKeysArriveInOrderAsPollKeyBytes) {
  start("type a;K$\nkey F1\nkey Left\nkey Esc\nkey Enter\nwait 100\n");
  std::vector<int> got;
  for (int i = 0; i < 200 && got.size() < 8; ++i) {
    const uint8_t b = platform->PollKey();
    if (b != '$' || got.size() == 3) got.push_back(b);  // a typed "$" polls as no key
  }
  EXPECT_EQ(got, (std::vector<int>{'a', 59, 0x4B, '$', 59, 0x4B, 27, 13}));
}

TEST_F(PlatformTest, ReadKeyCodeTellsOrdinaryKeysFromExtendedOnes) {
  start("key ;\nkey F1\nwait 100\n");
  int16_t code = -1;
  bool ordinary = false;
  platform->ReadKeyCode(code, ordinary);
  EXPECT_EQ(code, 59);
  EXPECT_TRUE(ordinary);
  platform->ReadKeyCode(code, ordinary);
  EXPECT_EQ(code, 59);
  EXPECT_FALSE(ordinary);
  platform->ReadKeyCode(code, ordinary);
  EXPECT_EQ(code, 0);  // no key
  EXPECT_TRUE(ordinary);

  // Characters with the top bit set: PollKey clears it, ReadKeyCode does not.
  platform->keyBuffer().push({0xC1, 0});
  platform->keyBuffer().push({0x80, 0x1E});
  platform->keyBuffer().push({0xC1, 0});
  EXPECT_EQ(platform->PollKey(), 0x41);
  EXPECT_EQ(platform->PollKey(), 0x1E);
  platform->ReadKeyCode(code, ordinary);
  EXPECT_EQ(code, 0xC1);
  EXPECT_TRUE(ordinary);
}

TEST_F(PlatformTest, LogNamesEachKeyTheProgramTakes) {
  start("key F3\nwait 1\ntype x\nwait 100\n");
  std::string error;
  ASSERT_TRUE(platform->openLog((folder / "run.log").string(), error)) << error;
  EXPECT_EQ(pollForKey(), scan::kF3);
  EXPECT_EQ(pollForKey(), 'x');
  platform->console("Communication with the LA320 has been lost!");
  EXPECT_EQ(
      readFile(folder / "run.log"),
      "0.000 key F3\n1.000 key x\n1.000 console Communication with the LA320 has been lost!\n");
}

TEST_F(PlatformTest, WaitLetsTheScriptedTimePass) {
  start("key a\nwait 2.5\nkey b\nwait 100\n");
  ASSERT_EQ(pollForKey(), 'a');
  const double t0 = now();
  ASSERT_EQ(pollForKey(), 'b');
  EXPECT_GE(now() - t0, 2.5);
  EXPECT_LT(now() - t0, 2.5 + kTick);
}

TEST_F(PlatformTest, ShotSavesTheScreenAtTheAdaptorsResolution) {
  const fs::path shot = folder / "main.png";
  start("wait 0.5\nshot " + shot.string() + "\nwait 100\n");
  ASSERT_EQ(platform->kit().StartGraphics(0), 0);
  for (int i = 0; i < 100 && !fs::exists(shot); ++i) platform->PollKey();
  const std::string png = readFile(shot);
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), uint32_t(platform->kit().framebuffer().width));
  EXPECT_EQ(be32(20), uint32_t(platform->kit().framebuffer().height));
  EXPECT_GE(now(), 0.5);
}

TEST_F(PlatformTest, BeepLogsTonesAndTakesATenthWhileKeysWait) {
  start("wait 0.05\nkey x\nwait 100\n");
  std::string error;
  ASSERT_TRUE(platform->openLog((folder / "run.log").string(), error)) << error;
  platform->yield();  // the script starts at the first yield
  platform->Beep();
  EXPECT_NEAR(now(), 0.1, 1e-9);
  EXPECT_EQ(record.toneHz, 777);
  EXPECT_EQ(record.toneSeconds, 0.1);
  EXPECT_EQ(platform->keyBuffer().size(), 1);  // typed during the beep, still there
  EXPECT_EQ(readFile(folder / "run.log"), "0.000 beep\n");
  EXPECT_EQ(platform->PollKey(), 'x');
}

TEST_F(PlatformTest, HandlerThatWaitsGetsNestedTicksItCountsAsMisses) {
  start("wait 100\n");
  bool busy = false;
  int entries = 0, misses = 0;
  platform->ticks().install([&] {
    ++entries;
    if (busy) {
      ++misses;
      return;
    }
    busy = true;
    if (entries == 1) platform->sleepFor(0.3);  // a slow reply from the instrument
    busy = false;
  });
  while (now() < 1.0) platform->PollKey();
  // Tick 1 at 0.055 s waits until 0.355 s: ticks 2..6 arrive nested.
  EXPECT_EQ(misses, 5);
  EXPECT_EQ(entries, static_cast<int>(now() * TickService::kTicksPerSecond + 1e-7));
}

TEST_F(PlatformTest, WindowOpensAndClosesWithTheKitsGraphics) {
  start("wait 100\n");
  platform->yield();
  EXPECT_EQ(record.opens, 0);
  platform->kit().StartGraphics(-8);
  platform->yield();
  EXPECT_EQ(record.opens, 1);
  EXPECT_EQ(record.openWidth, 720);
  EXPECT_EQ(record.openHeight, 348);
  EXPECT_EQ(record.presents, 1);
  platform->kit().StopGraphics();
  platform->yield();
  EXPECT_EQ(record.closes, 1);
  platform->kit().StartGraphics(0);
  platform->yield();
  EXPECT_EQ(record.opens, 2);
  EXPECT_EQ(record.openWidth, platform->kit().framebuffer().width);
}

TEST_F(PlatformTest, TheWindowOpensWithTheLatestTitleAndFollowsEachChange) {
  start("wait 100\n");
  EXPECT_EQ(platform->windowTitle(), "TEST");
  platform->setWindowTitle("TEST - before the window");
  EXPECT_EQ(record.titleSets, 0);  // no window yet: kept for it
  platform->kit().StartGraphics(-8);
  platform->yield();
  EXPECT_EQ(record.title, "TEST - before the window");
  platform->setWindowTitle("TEST - Run");
  platform->setWindowTitle("TEST - Run");  // the same title again goes nowhere
  EXPECT_EQ(record.title, "TEST - Run");
  EXPECT_EQ(record.titleSets, 1);
  EXPECT_EQ(platform->windowTitle(), "TEST - Run");
}

TEST_F(PlatformTest, PresentsOnlyChangesAndAtMostAboutSixtyTimesASecond) {
  // Given an open window on the virtual clock, when nothing changes then nothing is
  // presented; when a rectangle changes at every yield while the clock moves on by a 600th
  // of a second, then it is presented about 60 times a second of that clock, however fast
  // the yields come, and each present carries only the changed rectangle.
  start("wait 100\n");
  platform->kit().StartGraphics(0);
  platform->yield();
  const int first = record.presents;
  ASSERT_EQ(record.changed.size(), 1u);  // the window's first picture: the whole frame
  EXPECT_EQ(record.changed[0].w, record.frameWidth);
  EXPECT_EQ(record.changed[0].h, record.frameHeight);
  for (int i = 0; i < 20; ++i) platform->yield();
  EXPECT_EQ(record.presents, first);  // nothing changed

  Rect r;
  GraphicsKit::SetRect(r, 10, 10, 50, 50);  // device pixels: the drawing space is not mapped
  const double t0 = now();
  for (int i = 0; i < 2000; ++i) {
    platform->kit().SetPenColor(i % 2 ? 1 : 2);
    platform->kit().PaintRect(r);
    platform->yield();
    for (int j = 0; j < 5; ++j) platform->yield();  // more yields at the same time: no present
    platform->sleepFor(1.0 / 600);
  }
  const double elapsed = now() - t0;
  ASSERT_NEAR(elapsed, 2000.0 / 600, 1e-6);
  const int presents = record.presents - first;
  EXPECT_GE(presents, static_cast<int>(elapsed * 60 * 0.9));
  EXPECT_LE(presents, static_cast<int>(elapsed * 60) + 1);
  ASSERT_EQ(record.changed.size(), 1u);
  EXPECT_EQ(record.changed[0].x, 10);
  EXPECT_EQ(record.changed[0].y, 10);
  EXPECT_EQ(record.changed[0].w, 41);
  EXPECT_EQ(record.changed[0].h, 41);
}

TEST_F(PlatformTest, WindowInputIsPumpedWhenItsConnectionHasSomeNotAtEveryYield) {
  // Given a window whose connection (a pipe here) the platform can watch, on the real clock:
  // when the program yields a thousand times with nothing on it, the window is pumped only
  // every tenth of a second; when a byte arrives, the program's idle wait ends and the
  // input is taken.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  record.descriptor = fds[0];
  platform = std::make_unique<Platform>("TEST", "", makeRealClock(),
                                        std::make_unique<RecordingBackend>(record), nullptr);
  platform->kit().StartGraphics(0);
  platform->yield();  // the window opens
  const int before = record.pumps;
  const double t0 = monotonicSeconds();
  for (int i = 0; i < 1000; ++i) platform->yield();
  const double elapsed = monotonicSeconds() - t0;
  EXPECT_LE(record.pumps - before, static_cast<int>(elapsed / 0.1) + 1);

  // Right after a pump (so that the next one by time is a tenth of a second away, past the
  // next tick at which the idle wait ends anyway), a byte arrives.
  for (const int pumps = record.pumps; record.pumps == pumps;) platform->yield();
  ASSERT_EQ(::write(fds[1], "k", 1), 1);
  platform->idle();
  KeyStroke k;
  ASSERT_TRUE(platform->keyBuffer().pop(k));
  EXPECT_EQ(k.character, 'k');
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(PlatformTest, WindowThatCannotOpenEndsTheProgram) {
  record.failOpen = true;
  start("wait 100\n");
  const fs::path out = folder / "stdout.txt";
  EXPECT_EXIT(
      {
        std::freopen(out.c_str(), "w", stdout);
        platform->kit().StartGraphics(0);
        platform->yield();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(readFile(out), "TEST: cannot open a window: no display\n");
}

TEST_F(PlatformTest, FinishedScriptEndsAtTheNextPollAfterTheLastKey) {
  start("key a\n");
  EXPECT_EXIT(
      {
        platform->setQuitHandler([] { std::fprintf(stderr, "quit handler ran\n"); });
        std::fprintf(stderr, "took %d\n", pollForKey());
        platform->yield();  // the key is taken: the run goes on until the next poll
        std::fprintf(stderr, "still running\n");
        platform->PollKey();
        std::fprintf(stderr, "not reached\n");
      },
      ::testing::ExitedWithCode(0), "took 97\nstill running\nquit handler ran\n$");
}

TEST_F(PlatformTest, FinishedScriptEndsAfterAMinuteWhenTheProgramNeverPolls) {
  start("key a\n");
  EXPECT_EXIT(
      {
        pollForKey();
        while (now() < 120) platform->idle();
        std::fprintf(stderr, "not reached\n");
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST_F(PlatformTest, QuitLineEndsTheRunOnceTheKeysTypedBeforeItAreTaken) {
  start("key F12\nkey a\nquit\n");
  EXPECT_EXIT(
      {
        // F12's picture goes to the working folder (the child's own).
        if (::chdir(folder.path().c_str()) != 0) std::abort();
        platform->setQuitHandler([this] {
          int pictures = 0;
          for (const auto& e : fs::directory_iterator(folder.path())) {
            pictures += e.path().extension() == ".png";
          }
          std::fprintf(stderr, "quit with %d keys, %d picture\n", platform->keyBuffer().size(),
                       pictures);
          platform->exit(4);  // a handler that ends the program itself
        });
        std::fprintf(stderr, "took %d\n", pollForKey(1));
        platform->PollKey();
        std::fprintf(stderr, "not reached\n");
      },
      ::testing::ExitedWithCode(4), "^took 97\nquit with 0 keys, 1 picture\n$");
}

TEST_F(PlatformTest, StopSignalAndWindowCloseCallTheQuitHandlerOnce) {
  start("wait 100\n");
  EXPECT_EXIT(
      {
        int calls = 0;
        platform->setQuitHandler([&] {
          ++calls;
          platform->yield();  // the handler's own yields do not quit again
          std::fprintf(stderr, "calls %d\n", calls);
        });
        noteQuitSignal();
        platform->yield();
      },
      ::testing::ExitedWithCode(0), "^calls 1\n$");
  record.requestClose = true;
  EXPECT_EXIT(
      {
        platform->setQuitHandler([] { std::fprintf(stderr, "closed\n"); });
        platform->PollKey();
      },
      ::testing::ExitedWithCode(0), "closed");
}

}  // namespace
}  // namespace px
