// Nothing recorded is lost, as a user meets it: a scan that ends without the user's say
// (the lock-in's line gone, SIGTERM, SIGHUP, a closed window) leaves a rescue file that
// holds every sample the log shows; one killed outright (SIGKILL) leaves its journal, which
// the next start turns into a rescue file; a stored memory leaves none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/background_program.h"
#include "support/event_log.h"
#include "support/la320sim_process.h"
#include "support/lid_reader.h"
#include "support/run_program.h"
#include "support/tiny_drive.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::LoggedSample;
using testing::TempFolder;

// Past the title and the demonstration notice, then Run.
const std::string kScan = "wait 4\nkey Enter\nwait 1\nkey F1\n";

std::string shown(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  return text;
}

// Every sample of the log is in the rescue file, stamped and valued as logged (trace 1; the
// others empty), and the file holds no more than `extra` samples beyond them.
void expectRescueHolds(const std::string& file, const std::vector<LoggedSample>& logged,
                       size_t extra = 0) {
  const testing::LidRead r = testing::readLid(file);
  ASSERT_TRUE(r.ok) << "not a whole data file";
  ASSERT_FALSE(logged.empty());
  ASSERT_GE(r.ticks.size(), logged.size());
  EXPECT_LE(r.ticks.size(), logged.size() + extra);
  for (size_t i = 0; i < logged.size(); ++i) {
    ASSERT_EQ(logged[i].index, static_cast<int>(i) + 1);
    ASSERT_EQ(r.ticks[i], logged[i].ticks) << "sample " << i + 1;
    ASSERT_EQ(shown(r.traces[0][i]), logged[i].v1) << "sample " << i + 1;
  }
}

// How the console names RESCUE01.LID on drive C, the working folder: its DOS name and path.
std::string onDriveC(const TempFolder& folder) {
  return "C:RESCUE01.LID (" + (folder / "RESCUE01.lid").string() + ")";
}

bool logHas(const TempFolder& folder, const std::string& log, const std::string& text) {
  for (const auto& e : testing::readLogEvents(folder / log)) {
    if (e.text.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<LoggedSample> samplesOf(const TempFolder& folder) {
  return testing::loggedSamples(testing::readLogEvents(folder / "run.log"));
}

// A demonstration scan ended from outside at once, by a stop signal or by the script
// itself (as a closed window ends it).
struct Ending {
  const char* name;
  int signal;  // 0: the script's end
};

class Px730Rescue : public ::testing::TestWithParam<Ending> {};

TEST_P(Px730Rescue, AScanEndedWithoutTheUsersSayLeavesARescueFileWithEverySample) {
  TempFolder folder("px730_rescue");
  folder.write("PX730.CFG", testing::demoConfig());
  const bool bySignal = GetParam().signal != 0;
  folder.write("run.script", kScan + (bySignal ? "wait 100000\n" : "wait 30\n"));
  testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                   folder.path());
  if (bySignal) {
    ASSERT_TRUE(px730.waitUntil([&] { return samplesOf(folder).size() >= 100; }, 60));
    px730.signal(GetParam().signal);
  }
  EXPECT_EQ(px730.waitForExit(60), 0);
  const std::string out = px730.output();
  EXPECT_NE(out.find("PX730: the unsaved samples were written to " + onDriveC(folder) +
                     "\nEnd of PX730 Program\n"),
            std::string::npos)
      << out;
  expectRescueHolds(folder.read("RESCUE01.lid"), samplesOf(folder));
  EXPECT_FALSE(folder.exists("PX730.JNL")) << "the journal goes once the rescue file holds it";
  const testing::RunResult check =
      testing::runProgram("lidtool", {"check", "RESCUE01.lid"}, folder.path());
  EXPECT_EQ(check.status, 0) << "a rescue file is an ordinary data file: " << check.output;
}

INSTANTIATE_TEST_SUITE_P(Endings, Px730Rescue,
                         ::testing::Values(Ending{"Sigterm", SIGTERM}, Ending{"Sighup", SIGHUP},
                                           Ending{"TheScriptsEnd", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Px730RescueAfterAKill, TheJournalOfAKilledScanBecomesARescueFileAtTheNextStart) {
  TempFolder folder("px730_killed_scan");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", kScan + "wait 100000\n");
  {
    testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                     folder.path());
    ASSERT_TRUE(px730.waitUntil([&] { return samplesOf(folder).size() >= 200; }, 60));
    px730.signal(SIGKILL);
    EXPECT_EQ(px730.waitForExit(10), -2);
  }
  const std::vector<LoggedSample> logged = samplesOf(folder);
  ASSERT_TRUE(folder.exists("PX730.JNL"));
  EXPECT_FALSE(folder.exists("RESCUE01.lid"));

  folder.write("next.script", "wait 1\n");
  const testing::RunResult next =
      testing::runProgram("px730", {"--script", "next.script"}, folder.path());
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(next.output.find("PX730: the samples of a run that did not end were written to " +
                             onDriveC(folder) + "\n"),
            0u)
      << "the first thing the next start says: " << next.output;
  // The sample being logged at the kill may be in the journal without its log line.
  expectRescueHolds(folder.read("RESCUE01.lid"), logged, 1);
  EXPECT_FALSE(folder.exists("PX730.JNL"));
}

// The path of the rescue file a console line names ("... written to C:RESCUE01.LID (path)"
// or "... written to path"); empty when the words are not there.
fs::path rescueNamed(const std::string& said, const std::string& words) {
  const size_t at = said.find(words);
  if (at == std::string::npos) return {};
  std::string name = said.substr(at + words.size());
  name = name.substr(0, name.find('\n'));
  if (const size_t open = name.find(" ("); open != std::string::npos && name.back() == ')') {
    name = name.substr(open + 2, name.size() - open - 3);
  }
  return name;
}

const std::string kRecovered = "PX730: the samples of a run that did not end were written to ";

TEST(Px730RescueAfterAKill, AJournalThatFollowedATypedDriveIsFoundAtTheNextStart) {
  TempFolder folder("px730_killed_on_b");
  TempFolder b("px730_drive_b");
  folder.write("PX730.CFG", testing::demoConfig());
  // A scan saved as B:RUN1 (drive B is the data drive from then on), then scanned on.
  folder.write("run.script", kScan +
                                 "wait 3\nkey F1\nwait 1\nkey F4\nwait 0.5\nkey F3\n"
                                 "wait 0.3\ntype B:RUN1\nkey Enter\nwait 1\nkey Esc\n"
                                 "wait 0.5\nkey F1\nwait 100000\n");
  const std::string driveB = "PX730_DRIVE_B=" + b.path().string();
  {
    testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                     folder.path(), {driveB});
    ASSERT_TRUE(px730.waitUntil([&] { return samplesOf(folder).size() >= 150; }, 60));
    px730.signal(SIGKILL);
    EXPECT_EQ(px730.waitForExit(10), -2);
  }
  ASSERT_TRUE(b.exists("RUN1.lid"));
  ASSERT_TRUE(b.exists("PX730.JNL")) << "the journal followed the data drive";
  const std::vector<LoggedSample> logged = samplesOf(folder);
  folder.write("next.script", "wait 1\n");
  const testing::RunResult next =
      testing::runProgram("px730", {"--script", "next.script"}, folder.path(),
                          "PX730_DRIVE_B=" + testing::shellQuote(b.path().string()));
  EXPECT_EQ(next.output.find(kRecovered), 0u) << next.output;
  const fs::path rescue = rescueNamed(next.output, kRecovered);
  ASSERT_FALSE(rescue.empty()) << next.output;
  expectRescueHolds(testing::readFile(rescue), logged, 1);
  EXPECT_FALSE(b.exists("PX730.JNL"));
}

TEST(Px730RescueAfterAKill, AJournalLeftInASharedFolderSurvivesTheNextScanOfAnotherRun) {
  // px730 A and B share a folder; A is killed with samples in its journal while B runs, and
  // B saves and scans again: its new journal must take another name.
  TempFolder folder("px730_shared");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("a.script", kScan + "wait 100000\n");
  folder.write("b.script",
               "wait 4\nkey Enter\nwait 1\nkey F1\nwait 2\nkey F1\nwait 0.5\n"
               "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype RUN1\nkey Enter\nwait 1\n"
               "key Esc\nwait 0.5\nkey F1\nwait 3\n");
  // A on the real clock too: on the virtual one a fast build runs its whole script before
  // the kill.
  testing::BackgroundProgram a(
      "px730", {"--script", "a.script", "--clock", "real", "--log", "a.log"}, folder.path());
  auto samplesOfA = [&] {
    return testing::loggedSamples(testing::readLogEvents(folder / "a.log"));
  };
  ASSERT_TRUE(a.waitUntil([&] { return samplesOfA().size() >= 51; }, 60));
  testing::BackgroundProgram b(
      "px730", {"--script", "b.script", "--clock", "real", "--log", "b.log"}, folder.path());
  // B is past its start (and its look for journals to recover) when it takes its first key.
  ASSERT_TRUE(b.waitUntil([&] { return logHas(folder, "b.log", "key Enter"); }, 30));
  a.signal(SIGKILL);
  EXPECT_EQ(a.waitForExit(10), -2);
  const std::vector<LoggedSample> logged = samplesOfA();
  EXPECT_EQ(b.waitForExit(60), 0) << b.output();
  ASSERT_TRUE(folder.exists("RUN1.lid")) << b.output();

  folder.write("next.script", "wait 1\n");
  const testing::RunResult next =
      testing::runProgram("px730", {"--script", "next.script"}, folder.path());
  EXPECT_EQ(next.output.find(kRecovered), 0u) << next.output;
  const fs::path rescue = rescueNamed(next.output, kRecovered);
  ASSERT_FALSE(rescue.empty()) << next.output;
  expectRescueHolds(testing::readFile(rescue), logged, 1);
}

TEST(Px730RescueLostLink, AScanWhoseLineGoesAwayLeavesARescueFileWithEverySample) {
  TempFolder folder("px730_rescue_lost");
  testing::La320simProcess sim(PX730_BIN_DIR, folder / "lockin");
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG",
               "    1    0    0    0C\r\n49152  696    0    0\r\n"
               "    0   15   10   11   14\r\n");
  folder.write("run.script", "wait 3.5\nkey F1\nwait 30\n");
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    sim.stop(SIGKILL);
  });
  const testing::RunResult r = testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + testing::shellQuote(sim.link().string()));
  killer.join();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Communication with the LA320 has been lost!\n\n"
                          " Please check the connection and try again\n"
                          " No answer on " +
                          sim.link().string() +
                          " (COM1, set by PX730_COM1); la320term --probe checks the line\n"
                          "PX730: the unsaved samples were written to " +
                          onDriveC(folder) + "\n"),
            std::string::npos)
      << r.output;
  const std::vector<LoggedSample> logged = samplesOf(folder);
  EXPECT_GT(logged.size(), 20u) << "the scan ran until the kill";
  expectRescueHolds(folder.read("RESCUE01.lid"), logged);
  testing::expectNoSanitizerReport(r);
}

// A scan of about 5 s, stopped, then printed (F10 F2) to a FIFO that nobody reads.
const std::string kPrintToAStalledSink =
    kScan + "wait 5\nkey F1\nwait 1\nkey F10\nwait 1\nkey F2\n";

TEST(Px730RescuePrinter, AStopSignalIsServedWhileThePrinterTakesNothing) {
  TempFolder folder("px730_print_stalled");
  folder.write("PX730.CFG", testing::demoConfig());
  ASSERT_EQ(::mkfifo((folder / "lp0").c_str(), 0600), 0);
  folder.write("run.script", kPrintToAStalledSink + "wait 100000\n");
  testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                   folder.path(), {"PX730_PRN=" + (folder / "lp0").string()});
  ASSERT_TRUE(px730.waitUntil([&] { return logHas(folder, "run.log", "key F2"); }, 60));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  px730.signal(SIGTERM);
  EXPECT_EQ(px730.waitForExit(5), 0) << "SIGTERM served during the print";
  EXPECT_NE(px730.output().find("PX730: the unsaved samples were written to " + onDriveC(folder)),
            std::string::npos)
      << px730.output();
  expectRescueHolds(folder.read("RESCUE01.lid"), samplesOf(folder));
}

TEST(Px730RescuePrinter, APrinterThatTakesNothingFor10sEndsThePrintWithABeep) {
  TempFolder folder("px730_print_none");
  folder.write("PX730.CFG", testing::demoConfig());
  ASSERT_EQ(::mkfifo((folder / "lp0").c_str(), 0600), 0);
  folder.write("run.script", kPrintToAStalledSink + "wait 1\nkey Esc\nwait 1\n");
  testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                   folder.path(), {"PX730_PRN=" + (folder / "lp0").string()});
  EXPECT_EQ(px730.waitForExit(40), 0) << px730.output();
  const auto log = testing::readLogEvents(folder / "run.log");
  const std::string said = "printer cannot be reached: " + (folder / "lp0").string() +
                           ": took no bytes for 10 s (no reader)";
  auto at = std::find_if(log.begin(), log.end(), [&](const auto& e) { return e.text == said; });
  ASSERT_NE(at, log.end()) << "the log names the sink";
  ASSERT_NE(at + 1, log.end());
  EXPECT_EQ((at + 1)->text, "beep");
  EXPECT_TRUE(std::any_of(at, log.end(), [](const auto& e) { return e.text == "key Esc"; }))
      << "the program went on";
}

// A data drive C that does not take the journal or the rescue file as it should.
struct Drive {
  const char* name;
  enum { kFull, kReadOnly, kNoHardLinks } kind;
  bool killed;  // kill -9 during the scan, else the script's end
};

class Px730RefusingDrive : public ::testing::TestWithParam<Drive> {};

TEST_P(Px730RefusingDrive, AScanEndsWithARescueFileHoldingEveryLoggedSample) {
  const Drive d = GetParam();
  TempFolder folder("px730_refusing");
  TempFolder plainDrive("px730_drive_c");
  testing::TinyDrive tiny("px730_tiny_drive", 96 * 1024);
  std::vector<std::string> env;
  fs::path drive = plainDrive.path();
  if (d.kind == Drive::kNoHardLinks) {
    env = {"LD_PRELOAD=" PX730_STAND_IN_NO_LINKS, "ASAN_OPTIONS=verify_asan_link_order=0"};
  } else {
    if (!tiny.mounted()) {
      GTEST_SKIP() << tiny.skipReason();
    }
    drive = tiny.path();
    if (d.kind == Drive::kReadOnly) {
      ASSERT_TRUE(tiny.makeReadOnly());
    }
    if (d.kind == Drive::kFull) tiny.fill(8 * 1024);  // fills a few hundred samples in
  }
  env.push_back("PX730_DRIVE_C=" + drive.string());
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", kScan + (d.killed ? "wait 100000\n" : "wait 80\n"));
  // Where the rescue file goes: drive C when it takes it (a full one may, once the journal
  // has gone elsewhere and given its room back), else the working folder.
  const std::string onC = "C:RESCUE01.LID (" + (drive / "RESCUE01.lid").string() + ")";
  const std::string inWork = (folder / "RESCUE01.lid").string();
  auto rescueOf = [&](const std::string& said, const std::string& words) -> fs::path {
    if (d.kind != Drive::kReadOnly && said.find(words + onC + "\n") != std::string::npos) {
      return drive / "RESCUE01.lid";
    }
    if (d.kind != Drive::kNoHardLinks && said.find(words + inWork + "\n") != std::string::npos) {
      return inWork;
    }
    ADD_FAILURE() << "no rescue file named as it should be: " << said;
    return {};
  };
  std::string out;
  {
    testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                     folder.path(), env);
    if (d.killed) {
      ASSERT_TRUE(px730.waitUntil([&] { return samplesOf(folder).size() >= 600; }, 60));
      px730.signal(SIGKILL);
      EXPECT_EQ(px730.waitForExit(10), -2);
    } else {
      EXPECT_EQ(px730.waitForExit(60), 0);
    }
    out = px730.output();
  }
  if (d.kind != Drive::kNoHardLinks) {
    EXPECT_NE(out.find("PX730: the journal is kept in " + (folder / "PX730").string()),
              std::string::npos)
        << out;
  }
  const std::vector<LoggedSample> logged = samplesOf(folder);
  folder.write("next.script", "wait 1\n");
  const testing::RunResult next = testing::runProgram(
      "px730", {"--script", "next.script"}, folder.path(),
      "PX730_DRIVE_C=" + testing::shellQuote(drive.string()) +
          (d.kind == Drive::kNoHardLinks ? " LD_PRELOAD=" PX730_STAND_IN_NO_LINKS
                                           " ASAN_OPTIONS=verify_asan_link_order=0"
                                         : ""));
  EXPECT_EQ(next.status, 0) << next.output;
  if (d.killed) {
    EXPECT_EQ(next.output.find("PX730: the samples of a run that did not end were written to "), 0u)
        << "the first thing the next start says: " << next.output;
    const fs::path rescue =
        rescueOf(next.output, "PX730: the samples of a run that did not end were written to ");
    ASSERT_FALSE(rescue.empty());
    expectRescueHolds(testing::readFile(rescue), logged, 1);
  } else {
    const fs::path rescue = rescueOf(out, "PX730: the unsaved samples were written to ");
    ASSERT_FALSE(rescue.empty());
    expectRescueHolds(testing::readFile(rescue), logged);
    EXPECT_EQ(next.output.find("did not end"), std::string::npos) << "nothing left to recover";
  }
  for (const fs::path& f : {folder.path(), drive}) {
    for (const auto& e : fs::directory_iterator(f)) {
      EXPECT_NE(e.path().extension(), ".JNL") << e.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, Px730RefusingDrive,
                         ::testing::Values(Drive{"Full", Drive::kFull, false},
                                           Drive{"FullKilled", Drive::kFull, true},
                                           Drive{"ReadOnly", Drive::kReadOnly, false},
                                           Drive{"ReadOnlyKilled", Drive::kReadOnly, true},
                                           Drive{"NoHardLinks", Drive::kNoHardLinks, false},
                                           Drive{"NoHardLinksKilled", Drive::kNoHardLinks, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Px730RescueNotNeeded, AnEmptyMemoryLeavesNoRescueFile) {
  TempFolder folder("px730_no_rescue");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", "wait 4\nkey Enter\nwait 2\n");
  const testing::RunResult r =
      testing::runProgram("px730", {"--script", "run.script"}, folder.path());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("RESCUE"), std::string::npos) << r.output;
  EXPECT_FALSE(folder.exists("RESCUE01.lid"));
  EXPECT_FALSE(folder.exists("PX730.JNL"));
}

}  // namespace
}  // namespace px
