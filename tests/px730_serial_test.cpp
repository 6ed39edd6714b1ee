// PX730 on the serial line with la320sim at the other end, in scripted runs on the real
// clock: the greeting and the main screen, a line that falls silent or whose far end is
// killed, replies the instrument should never send, and the devices that cannot be opened.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/background_program.h"
#include "support/la320sim_process.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

// Record 1 starts with the transport selector.
std::string configFor(int selector) {
  char record[32];
  std::snprintf(record, sizeof record, "%5d    0    0    0C\r\n", selector);
  return std::string(record) + "49152  696    0    0\r\n    0   15   10   11   14\r\n";
}

const char* const kLinkLost =
    "Communication with the LA320 has been lost!\n\n Please check the connection and try again\n";

std::string binDir() {
  return PX730_BIN_DIR;
}

RunResult runPx730(const TempFolder& folder, const std::string& script, const std::string& env) {
  folder.write("run.script", script);
  return testing::runProgram("px730",
                             {"--script", "run.script", "--clock", "real", "--log", "run.log"},
                             folder.path(), env);
}

std::string envFor(const std::string& variable, const std::string& device, int timeoutMs = 0) {
  std::string env = variable + "=" + testing::shellQuote(device) + " ";
  if (timeoutMs > 0) env += "PX730_REPLY_TIMEOUT_MS=" + std::to_string(timeoutMs) + " ";
  return env;
}

// The program time of the first log line that starts with the event, and of the last
// "send" line before it; -1 when there is none.
struct LogTimes {
  double event = -1;
  double lastSendBefore = -1;
};

LogTimes findInLog(const std::string& log, const std::string& event) {
  LogTimes t;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const double time = std::stod(line.substr(0, blank));
    const std::string what = line.substr(blank + 1);
    if (what.rfind(event, 0) == 0) {
      t.event = time;
      return t;
    }
    if (what.rfind("send ", 0) == 0) t.lastSendBefore = time;
  }
  return t;
}

using testing::expectNoSanitizerReport;

struct ComLine {
  int selector;
  const char* variable;
};

class Px730OnTheSerialLine : public ::testing::TestWithParam<ComLine> {};

TEST_P(Px730OnTheSerialLine, GreetsLa320simShowsTheMainScreenAndEndsWithTheScript) {
  TempFolder folder("px730_serial");
  La320simProcess sim(binDir(), folder / "lockin", {"--log", (folder / "sim.log").string()});
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
  folder.write("PX730.CFG", configFor(GetParam().selector));

  RunResult r = runPx730(folder, "wait 3.5\nshot main.png\n",
                         envFor(GetParam().variable, sim.link().string()));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("End of PX730 Program"), std::string::npos) << r.output;
  expectNoSanitizerReport(r);

  // The greeting went over the line, and the instrument's answer to "b" came back.
  const std::string log = folder.read("run.log");
  std::vector<std::string> events;  // the log without its time stamps
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) events.push_back(line.substr(line.find(' ') + 1));
  const auto greeting = std::find(events.begin(), events.end(), "send \"\"");
  ASSERT_GE(std::distance(greeting, events.end()), 5) << log;
  EXPECT_EQ(std::vector<std::string>(greeting, greeting + 5),
            (std::vector<std::string>{"send \"\"", "send \"\"", "send \"w0;j13\"", "send \"b\"",
                                      "reply \"0\""}))
      << log;
  const std::string simLog = folder.read("sim.log");
  EXPECT_NE(simLog.find("received \"w0;j13\""), std::string::npos) << simLog;

  Picture main;
  ASSERT_TRUE(testing::readPicture((folder / "main.png").string(), main));
  auto at = [&](int x, int y) { return main.at(x * 640 / 720, y * 350 / 348); };
  EXPECT_EQ(at(2, 252), 0xFF55FFu) << "logo box";
  EXPECT_EQ(at(300, 45), 0xFFFFFFu) << "plot frame";
  EXPECT_EQ(at(482, 257), 0xFFFFFFu) << "the menu's key column";
  EXPECT_NE(at(205, 104), 0xFFFFFFu) << "no demonstration notice";
}

INSTANTIATE_TEST_SUITE_P(Cases, Px730OnTheSerialLine,
                         ::testing::Values(ComLine{1, "PX730_COM1"}, ComLine{0, "PX730_COM2"}));

// Given a line on which nothing ever answers, When PX730 greets the lock-in, Then after the
// lost-link text it names the device it tried, the port and the setting that named it.
class Px730SilentGreeting : public ::testing::TestWithParam<ComLine> {};

TEST_P(Px730SilentGreeting, NamesTheDeviceAndTheSettingThatWereTried) {
  TempFolder folder("px730_silent_greeting");
  La320simProcess sim(binDir(), folder / "lockin", {"--fault", "silent-after=0"});
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", configFor(GetParam().selector));
  RunResult r = runPx730(folder, "wait 5\n", envFor(GetParam().variable, sim.link().string(), 300));
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string port = GetParam().selector == 1 ? "COM1" : "COM2";
  EXPECT_NE(
      r.output.find(std::string(kLinkLost) + " No answer on " + sim.link().string() + " (" + port +
                    ", set by " + GetParam().variable + "); la320term --probe checks the line\n"),
      std::string::npos)
      << r.output;
  expectNoSanitizerReport(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, Px730SilentGreeting,
                         ::testing::Values(ComLine{1, "PX730_COM1"}, ComLine{0, "PX730_COM2"}));

TEST(Px730SerialFaults, ALineThatFallsSilentIsLostAfterTheTimeBound) {
  TempFolder folder("px730_silent");
  La320simProcess sim(binDir(), folder / "lockin", {"--fault", "silent-after=3"});
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", configFor(1));
  constexpr int kBoundMs = 300;
  RunResult r = runPx730(folder, "wait 8\n", envFor("PX730_COM1", sim.link().string(), kBoundMs));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(kLinkLost), std::string::npos) << r.output;

  // The lost link starts with the first of its beeps.
  const LogTimes t = findInLog(folder.read("run.log"), "beep");
  ASSERT_GE(t.event, 0);
  ASSERT_GE(t.lastSendBefore, 0);
  const double waited = t.event - t.lastSendBefore;
  EXPECT_GE(waited, kBoundMs / 1000.0);
  EXPECT_LT(waited, kBoundMs / 1000.0 + 0.5);
}

// SIGTERM while the lost link beeps: the loss is still told, and the status says it.
TEST(Px730SerialFaults, AStopSignalDuringTheLostLinkBeepsStillEndsWithTheLostLinkText) {
  TempFolder folder("px730_lost_term");
  La320simProcess sim(binDir(), folder / "lockin", {"--fault", "silent-after=3"});
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", configFor(1));
  folder.write("run.script", "wait 8\n");
  testing::BackgroundProgram px730(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      {"PX730_COM1=" + sim.link().string(), "PX730_REPLY_TIMEOUT_MS=300"});
  ASSERT_TRUE(px730.started());
  ASSERT_TRUE(px730.waitUntil(
      [&] { return folder.read("run.log").find(" beep\n") != std::string::npos; }, 10))
      << px730.output();
  px730.signal(SIGTERM);
  EXPECT_EQ(px730.waitForExit(5), 1) << px730.output();
  EXPECT_NE(px730.output().find(kLinkLost), std::string::npos) << px730.output();
  EXPECT_EQ(px730.output().find("End of PX730 Program"), std::string::npos) << px730.output();
  expectNoSanitizerReport(RunResult{1, px730.output()});
}

TEST(Px730SerialFaults, AKilledLa320simIsALostLinkAtOnceNotAfterTheTimeBound) {
  TempFolder folder("px730_killed");
  La320simProcess sim(binDir(), folder / "lockin");
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", configFor(1));
  // A bound far longer than the run needs: only noticing the hang-up ends it in time.
  constexpr int kBoundMs = 20000;
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    sim.stop(SIGKILL);
  });
  RunResult r = runPx730(folder, "wait 15\n", envFor("PX730_COM1", sim.link().string(), kBoundMs));
  killer.join();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(kLinkLost), std::string::npos) << r.output;
  expectNoSanitizerReport(r);

  const LogTimes t = findInLog(folder.read("run.log"), "beep");
  ASSERT_GE(t.event, 0);
  EXPECT_GT(t.event, 3.0) << "the link worked until the kill";
  EXPECT_LT(t.event - t.lastSendBefore, 0.5);
}

// Given la320sim answering badly, When PX730 talks to it, Then the run ends by itself,
// cleanly or with the lost link, and nothing is written past the reply buffer.
class Px730BadReplies : public ::testing::TestWithParam<const char*> {};

TEST_P(Px730BadReplies, NeverCrashOrHangTheProgram) {
  TempFolder folder("px730_badreply");
  La320simProcess sim(binDir(), folder / "lockin", {"--fault", GetParam()});
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", configFor(1));
  RunResult r = runPx730(folder, "wait 2\n", envFor("PX730_COM1", sim.link().string(), 300));
  ASSERT_TRUE(r.status == 0 || r.status == 1) << r.output;
  if (r.status == 1) {
    EXPECT_NE(r.output.find(kLinkLost), std::string::npos) << r.output;
  }
  expectNoSanitizerReport(r);
  // A reply line in the log is never longer than the buffer (127 characters, escapes
  // aside: each \xNN stands for one).
  std::istringstream log(folder.read("run.log"));
  std::string line;
  while (std::getline(log, line)) {
    const size_t at = line.find(" reply \"");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + 8, line.size() - at - 9);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i, ++chars) {
      if (text.compare(i, 2, "\\x") == 0) i += 3;
    }
    EXPECT_LE(chars, 127u) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Px730BadReplies, ::testing::Values("garble", "no-cr", "long-reply"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n) c = c == '-' ? '_' : c;
                           return n;
                         });

TEST(Px730SerialOpen, AMissingDeviceIsNamedOnTheConsoleBeforeAnyWindow) {
  TempFolder folder("px730_nodev");
  folder.write("PX730.CFG", configFor(1));
  RunResult r = runPx730(folder, "wait 1\n", envFor("PX730_COM1", "/nonexistent/ttyUSB7"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "RS-232 on COM1: cannot open /nonexistent/ttyUSB7: No such file or directory\n"
            "Stop - Program terminated.\n");
}

// A serial device the user may not open. As an ordinary user: a pseudo-terminal of ours with
// no permissions at all. As root, who may open anything: the program runs as user nobody,
// from a copy in a folder nobody can reach (the build folder may lie in a private home or
// temporary folder).
TEST(Px730SerialOpen, ADeviceWithoutPermissionSaysToJoinTheDialoutGroup) {
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_EQ(chmod(name, root ? 0600 : 0000), 0);
  TempFolder folder("px730_noperm");
  folder.write("PX730.CFG", configFor(6));
  folder.write("run.script", "wait 1\n");
  std::string program = "px730";
  std::string env = envFor("PX730_COM2", name);
  if (root) {
    const std::filesystem::path copy = folder / "px730";
    std::filesystem::copy_file(std::string(PX730_BIN_DIR) + "/px730", copy);
    for (const auto& p : {folder.path(), copy}) {
      std::filesystem::permissions(
          p, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
    }
    for (const char* f : {"PX730.CFG", "run.script"}) {
      std::filesystem::permissions(folder / f, std::filesystem::perms::others_read,
                                   std::filesystem::perm_options::add);
    }
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    const std::string probe =
        "cd " + testing::shellQuote(folder.path().string()) + " && " + asNobody + "test -x px730";
    if (std::system(probe.c_str()) != 0) {
      GTEST_SKIP() << "user nobody cannot reach " << folder.path() << " (set TMPDIR)";
    }
    program = copy.string();
    env += asNobody;
  }
  RunResult r = testing::runProgram(program, {"--script", "run.script"}, folder.path(), env);
  ::close(master);
  ::close(slave);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "RS-232 on COM2: cannot open " + std::string(name) +
                          ": Permission denied; add the user to the dialout group (sudo usermod "
                          "-aG dialout $USER) and log in again\nStop - Program terminated.\n");
}

}  // namespace
}  // namespace px
