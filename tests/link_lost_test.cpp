// The program's policy when the link to the lock-in is lost, in-process: five beeps with their
// pauses, the text on the console and status 1; nothing sent after the loss, whether it came
// at the greeting, inside the lock-in panel's Rel refresh or inside a sample's settling wait;
// and a stop asked for during the beeps still tells the loss.
#include "app/link_lost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/scan_control.h"
#include "app/main_menu.h"
#include "app/startup.h"
#include "core/hooks.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "link/lockin_link.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "support/event_log.h"
#include "support/fake_transport.h"
#include "support/temp_folder.h"

namespace px {
namespace {

using testing::LogEvent;

const std::vector<std::string> kLostText = {"console Communication with the LA320 has been lost!",
                                            "console ",
                                            "console  Please check the connection and try again"};

// A program on a headless PC with the graphics on, the program's own hooks and a fake line;
// its log goes to the given file. An optional script plays alongside (for a quit request).
struct LostRig {
  explicit LostRig(const std::filesystem::path& log, const std::string& scriptText = "")
      : platform("px730", "", makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0}),
                 makeHeadlessBackend(), makeScript(scriptText)),
        p(platform),
        line(p) {
    std::string error;
    if (!platform.openLog(log.string(), error)) std::exit(3);
    platform.kit().StartGraphics(-560);
    platform.setQuitHandler([this] { ShutDown(p); });
    installProgramHooks(p);
  }
  static std::unique_ptr<Script> makeScript(const std::string& text) {
    if (text.empty()) return nullptr;
    auto script = std::make_unique<Script>();
    std::string error;
    if (!script->parse(text, error)) std::exit(4);
    return script;
  }

  Platform platform;
  Program p;
  testing::FakeTransport line;
};

// The commands that went out, in order.
std::vector<std::string> sendsOf(const std::vector<LogEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.text.rfind("send ", 0) == 0) out.push_back(testing::sentCommand(e));
  }
  return out;
}

std::vector<std::string> consoleTail(const std::vector<LogEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.text.rfind("console ", 0) == 0) out.push_back(e.text);
  }
  if (out.size() > 3) out.erase(out.begin(), out.end() - 3);
  return out;
}

// Runs body on a fresh rig in a child process, which the lost link must end with status 1;
// returns the child's log.
std::vector<LogEvent> runUntilLost(const std::function<void(LostRig&)>& body,
                                   const std::string& scriptText = "") {
  testing::TempFolder folder("link_lost");
  const auto log = folder / "run.log";
  EXPECT_EXIT(
      {
        LostRig rig(log, scriptText);
        body(rig);
        std::exit(5);  // not reached: the lost link ends the program
      },
      ::testing::ExitedWithCode(1), "");
  return testing::readLogEvents(log);
}

TEST(LinkLostDeathTest, BeepsFiveTimesTellsTheUserAndEndsWithStatusOne) {
  const auto events = runUntilLost([](LostRig& rig) {
    installTimerHooks(rig.p);
    LinkLost(rig.p);
  });
  int beeps = 0;
  double firstBeep = -1, firstConsole = -1;
  for (const auto& e : events) {
    if (e.text == "beep" && beeps++ == 0) firstBeep = e.time;
    if (e.text.rfind("console ", 0) == 0 && firstConsole < 0) firstConsole = e.time;
  }
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(consoleTail(events), kLostText);
  // A pause of 0.2 s behind each of the five beeps.
  EXPECT_GE(firstConsole - firstBeep, 1.0);
}

TEST(LinkLostDeathTest, AStopAskedForDuringTheBeepsStillTellsTheLossAndEndsWithStatusOne) {
  // The script asks for the end (as a closed window or SIGTERM does) 0.5 s in.
  const auto events = runUntilLost(
      [](LostRig& rig) {
        installTimerHooks(rig.p);
        LinkLost(rig.p);
      },
      "wait 0.5\nquit\n");
  EXPECT_EQ(consoleTail(events), kLostText);
  for (const auto& e : events) {
    EXPECT_NE(e.text, "console End of PX730 Program");
  }
  int beeps = 0;
  for (const auto& e : events) beeps += e.text == "beep";
  EXPECT_LT(beeps, 5) << "the stop came during the beeps";
}

TEST(LinkLostDeathTest, AtTheGreetingNothingIsSentAfterTheLoss) {
  const auto events = runUntilLost([](LostRig& rig) {
    rig.line.loseAt = "b";
    rig.line.loseAtRead = true;
    greetLockin(rig.p);
  });
  EXPECT_EQ(sendsOf(events), (std::vector<std::string>{"", "", "w0;j13", "b"}));
  EXPECT_EQ(consoleTail(events), kLostText);
}

TEST(LinkLostDeathTest, InsideTheRelRefreshTheOffsetReadEndsAndS0IsNeverSent) {
  const auto events = runUntilLost([](LostRig& rig) {
    // The setup screen's refresh, which follows Rel with the offset reading.
    LockinState& l = rig.p.lockin;
    l.panelMode = 2;
    l.rel = 2;
    l.changed[kFieldRel] = 1;
    l.refreshIndex = 13;
    rig.line.loseAt = "q";
    rig.line.loseAtRead = true;
    installTimerHooks(rig.p);
    mainLoop(rig.p);
  });
  const auto sends = sendsOf(events);
  ASSERT_GE(sends.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sends.end() - 2, sends.end()),
            (std::vector<std::string>{"s1", "q"}))
      << "the last commands are the refresh's, up to the lost reply";
  EXPECT_EQ(consoleTail(events), kLostText);
}

TEST(LinkLostDeathTest, InsideASettlingWaitTheQuadratureIsNeverSwitchedBack) {
  const auto events = runUntilLost([](LostRig& rig) {
    TraceStore& t = rig.p.store;
    t.quantity.fill(kEmpty);
    t.quantity[0] = 0;
    t.quantity[1] = kMagnitude;
    t.quantityTrace.fill(0);
    t.quantityTrace[kMagnitude] = 1;
    rig.p.scan.quadratureScan = 1;
    // A rate long enough for the pair, and a window for it: Run asks nothing.
    t.rateIndex = t.windowIndex = 7;
    t.ticksPerSample = 100;
    rig.line.loseAt = "y3";  // the settling status never comes
    rig.line.loseAtRead = true;
    installTimerHooks(rig.p);
    runStop(rig.p);
    mainLoop(rig.p);
  });
  const auto sends = sendsOf(events);
  ASSERT_GE(sends.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sends.end() - 3, sends.end()),
            (std::vector<std::string>{"q", "k19", "y3"}));
  EXPECT_EQ(consoleTail(events), kLostText);
}

}  // namespace
}  // namespace px
