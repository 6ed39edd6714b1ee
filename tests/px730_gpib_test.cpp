// PX730 over the emulated GPIB cards, as a user with PX7CFG's records meets it: scripted
// runs on selectors 2, 3 and 5 greet the simulated LA320, show the main screen and scan;
// a lock-in that never talks ends the run with the lost-link text once the bound has passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/background_program.h"
#include "support/event_log.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

const std::string kColours = "    0   15   10   11   14\r\n";

struct GpibRun {
  const char* name;
  std::string config;  // records 1 and 2 as PX7CFG writes them
};

void PrintTo(const GpibRun& r, std::ostream* os) {
  *os << r.name;
}

// Lock-in address 7 (talk 71, listen 39); the computer at 21 on the Capital Equipment cards.
const GpibRun kRuns[] = {
    {"NationalInstrumentsPc2a", "    2    0   71   39C\r\n49152  696  737    1\r\n"},
    {"CapitalEquipment9914", "    3   21   71   39C\r\n49152  696    0    0\r\n"},
    {"CapitalEquipment7210", "    5   21   71   39C\r\n49152  696    0    0\r\n"},
};

RunResult runScript(const TempFolder& folder, const std::string& script,
                    const std::string& env = "") {
  folder.write("run.script", script);
  return testing::runProgram("px730", {"--script", "run.script", "--log", "run.log"}, folder.path(),
                             env);
}

using LogLine = testing::LogEvent;

std::vector<LogLine> logLines(const TempFolder& folder) {
  return testing::readLogEvents(folder / "run.log");
}

// The exchanges with the instrument, in order.
std::vector<std::string> linkEvents(const std::vector<LogLine>& lines) {
  std::vector<std::string> events;
  for (const LogLine& l : lines) {
    if (l.text.starts_with("send ") || l.text.starts_with("reply ")) events.push_back(l.text);
  }
  return events;
}

uint32_t egaAt(const Picture& p, int x, int y) {
  return p.at(x * 640 / 720, y * 350 / 348);
}

bool anyIn(const Picture& p, int left, int top, int right, int bottom, uint32_t rgb) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (egaAt(p, x, y) == rgb) return true;
  return false;
}

constexpr uint32_t kWhite = 0xFFFFFF, kMagenta = 0xFF55FF, kLightGreen = 0x55FF55;

class Px730Gpib : public ::testing::TestWithParam<GpibRun> {};

TEST_P(Px730Gpib, GreetsTheSimulatedLockinShowsTheMainScreenAndScans) {
  TempFolder folder("px730_gpib");
  folder.write("PX730.CFG", GetParam().config + kColours);
  const RunResult r = runScript(folder, "wait 3\nshot main.png\nkey F1\nwait 2\nshot scan.png\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("End of PX730 Program"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("lost"), std::string::npos) << r.output;

  const std::vector<LogLine> lines = logLines(folder);
  const std::vector<std::string> link = linkEvents(lines);
  ASSERT_GE(link.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(link.begin(), link.begin() + 5),
            (std::vector<std::string>{"send \"\"", "send \"\"", "send \"w0;j13\"", "send \"b\"",
                                      "reply \"0\""}));
  // The status poll reached the panel: the simulated LA320's reference frequency.
  EXPECT_NE(std::find(link.begin(), link.end(), "reply \"1.0000E3\""), link.end());
  int samples = 0;
  for (const LogLine& l : lines) samples += l.text.starts_with("sample ") ? 1 : 0;
  EXPECT_GE(samples, 10) << "two seconds of scan at the start-up interval";

  // The main screen, without the demonstration notice, and the scan's trace on the plot.
  Picture main, scan;
  ASSERT_TRUE(testing::readPicture((folder / "main.png").string(), main));
  ASSERT_TRUE(testing::readPicture((folder / "scan.png").string(), scan));
  EXPECT_EQ(egaAt(main, 300, 45), kWhite) << "plot frame";
  EXPECT_EQ(egaAt(main, 2, 252), kMagenta) << "logo box";
  EXPECT_FALSE(anyIn(main, 50, 48, 669, 212, kWhite)) << "no notice over the empty plot";
  EXPECT_TRUE(anyIn(scan, 50, 48, 669, 212, kLightGreen)) << "trace 1 drawn";
}

// The program time of the log's last line (the log is flushed line by line).
double lastLogTime(const TempFolder& folder) {
  const std::string log = folder.read("run.log");
  const size_t end = log.find_last_of('\n', log.size() >= 2 ? log.size() - 2 : 0);
  const std::string last = log.substr(end == std::string::npos ? 0 : end + 1);
  return last.empty() ? 0 : std::atof(last.c_str());
}

// Magnitude recorded: every sample waits for the instrument to settle, polling "y3" over the
// bus, which takes the instrument's time to answer. Program time goes on (the samples come
// at least the raised interval apart), and a stop signal ends the run at once.
TEST_P(Px730Gpib, AMagnitudeScanSamplesOnItsRaisedIntervalAndAStopSignalEndsItAtOnce) {
  TempFolder folder("px730_gpib_mag");
  folder.write("PX730.CFG", GetParam().config + kColours);
  // Select Y: magnitude (the first item) beside the output; Run, and <CR> for the box that
  // says the interval was raised.
  folder.write("run.script",
               "wait 3.5\nkey F3\nkey Up\nkey Enter\nwait 0.5\nkey F1\nwait 1\nkey Enter\n"
               "wait 3600\n");
  testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                   folder.path());
  ASSERT_TRUE(px730.started());
  const auto samples = [&] { return testing::loggedSamples(logLines(folder)); };
  ASSERT_TRUE(px730.waitUntil([&] { return samples().size() >= 5; }, 60)) << px730.output();
  px730.signal(SIGTERM);
  EXPECT_EQ(px730.waitForExit(5), 0) << "SIGTERM is served inside the settling waits";
  EXPECT_NE(px730.output().find("End of PX730 Program"), std::string::npos) << px730.output();

  // The simulated LA320 starts at TC1 0.1 s and TC2 none: the settling wait is
  // floor(180 * 0.1 + 0.5) + 1 = 19 ticks, so the interval rises to the first rate of at
  // least 20 ticks, 21.
  const auto taken = samples();
  ASSERT_GE(taken.size(), 5u);
  for (size_t i = 1; i < taken.size(); ++i) {
    EXPECT_GE(taken[i].ticks - taken[i - 1].ticks, 21) << "sample " << i + 1;
    EXPECT_GT(taken[i].time, taken[i - 1].time) << "program time goes on";
    EXPECT_GT(std::atof(taken[i].v2.c_str()), 0.0) << "a magnitude";
  }
}

// An hour of program time on the emulated bus (a scan until the memory is full, then the
// status poll) leaves the program's memory where it was after the first minutes: nothing
// about the traffic is kept.
TEST_P(Px730Gpib, AnHourOnTheBusLeavesTheMemoryFlat) {
  TempFolder folder("px730_gpib_hour");
  folder.write("PX730.CFG", GetParam().config + kColours);
  folder.write("run.script", "wait 3.5\nkey F1\nwait 7200\n");
  // Freed memory is handed back at once, so that the resident size shows what is kept.
  testing::BackgroundProgram px730("px730", {"--script", "run.script", "--log", "run.log"},
                                   folder.path(), {"ASAN_OPTIONS=quarantine_size_mb=0"});
  ASSERT_TRUE(px730.started());
  long early = -1, late = -1;
  ASSERT_TRUE(px730.waitUntil(
      [&] {
        const double t = lastLogTime(folder);
        if (early < 0 && t >= 600) early = px730.statusKb("VmHWM");
        if (t >= 3600) late = px730.statusKb("VmHWM");
        return late >= 0;
      },
      240))
      << "an hour of program time did not pass";
  px730.signal(SIGTERM);
  EXPECT_EQ(px730.waitForExit(5), 0);
  ASSERT_GT(early, 0);
  RecordProperty("VmHWM_kB_at_600s", std::to_string(early));
  RecordProperty("VmHWM_kB_at_3600s", std::to_string(late));
  EXPECT_LT(late - early, 4096) << "VmHWM " << early << " kB at 600 s, " << late
                                << " kB after an hour";
}

INSTANTIATE_TEST_SUITE_P(Selectors, Px730Gpib, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The listen address is right and the talk address names another device: every line goes
// out, no reply ever comes, and the greeting's read runs out.
TEST(Px730GpibLost, ALockinThatNeverTalksEndsTheRunOnceTheBoundHasPassed) {
  struct Case {
    std::string env;
    double boundSeconds;
  };
  for (const Case& c : {Case{"", 0.5}, Case{"PX730_REPLY_TIMEOUT_MS=200", 0.2}}) {
    SCOPED_TRACE(c.env);
    TempFolder folder("px730_gpib_lost");
    folder.write("PX730.CFG", "    2    0   72   39C\r\n49152  696  737    1\r\n" + kColours);
    const RunResult r = runScript(folder, "wait 5\n", c.env.empty() ? "" : "env " + c.env);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Communication with the LA320 has been lost!\n\n"
                            " Please check the connection and try again\n"),
              std::string::npos)
        << r.output;
    const std::vector<LogLine> lines = logLines(folder);
    double sentB = -1, firstBeep = -1;
    for (const LogLine& l : lines) {
      if (l.text == "send \"b\"") sentB = l.time;
      if (l.text == "beep" && firstBeep < 0) firstBeep = l.time;
    }
    ASSERT_GE(sentB, 0) << folder.read("run.log");
    EXPECT_NEAR(firstBeep - sentB, c.boundSeconds, 0.002) << folder.read("run.log");
  }
}

}  // namespace
}  // namespace px
