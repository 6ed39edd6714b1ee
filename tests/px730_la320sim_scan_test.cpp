// Scanning against la320sim --pace on a pseudo-terminal, in scripted runs on the real clock:
// three quantities at the fastest rate for over a minute with every tick's sample in the log
// and the status poll going on between them, and a magnitude and phase scan whose values
// match the simulated signal, whose interval is raised to cover the settling time with the
// four-line box, and during which F2 to F10 open nothing. Screens are compared with the same
// screens drawn in-process on a headless PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/time_base.h"
#include "app/main_menu.h"
#include "support/event_log.h"
#include "support/fast_scan.h"
#include "support/la320sim_process.h"
#include "support/region.h"
#include "support/run_program.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::Picture;
using testing::RunResult;
using testing::TempFolder;
using testing::TestScreen;

// COM1, drive C, colours as the reference screens have them.
const std::string kCom1Config =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

// Past the title (with the first poll round behind it).
const std::string kPastTheTitle = "wait 3.5\n";

RunResult runPx730(const TempFolder& folder, const La320simProcess& sim, const std::string& script,
                   int timeoutSeconds) {
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", script);
  return testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + testing::shellQuote(sim.link().string()), timeoutSeconds);
}

using Event = testing::LogEvent;
using Sample = testing::LoggedSample;
using testing::expectNoSanitizerReport;
using testing::parseSample;
using testing::sameRegion;
using testing::sentCommand;

std::vector<Event> events(const TempFolder& folder) {
  return testing::readLogEvents(folder / "run.log");
}

Picture picture(const TempFolder& folder, const std::string& name) {
  return testing::pictureOf(folder / name);
}

// Inside the lower-right box: the menu, or whatever a command put there.
constexpr int kMenuLeft = 361, kMenuTop = 251, kMenuRight = 718, kMenuBottom = 346;

// --- three quantities at the fastest rate -------------------------------------------------

TEST(Px730AgainstLa320sim, AtTheFastestRateEveryTickHasItsSampleForOverAMinuteWhileThePollGoesOn) {
  TempFolder folder("px730_sim_fast");
  La320simProcess sim(
      PX730_BIN_DIR, folder / "lockin",
      {"--pace", "--x1", "2.5", "--frequency", "1234.5", "--amplitude", "1e-3", "--phase", "60"});
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
  const RunResult r = runPx730(folder, sim, testing::fastScanScript(61), 120);
  ASSERT_EQ(r.status, 0) << r.output;
  expectNoSanitizerReport(r);
  // The values the simulator was given: 1 mV at 60 degrees, 1234.5 Hz, 2.5 V on X1.
  testing::expectEveryTickSampled(events(folder), 60.0, {"0.0005", "1234.5", "2.5"});
}

// --- magnitude and phase ------------------------------------------------------------------

// The four-line box, drawn as the interval check draws it, on a screen of its own.
void drawRescaleBox(TestScreen& ref) {
  DrawPanel(ref.p);
  SetPanelStyle(ref.p);
  const std::string lines[] = {"X-Axis Rescaled for Current", "Time Constant",
                               "F2-F9 Disabled During Scan", "<CR> to Resume"};
  const int rows[] = {125, 140, 160, 180};
  for (int n = 0; n < 4; ++n) {
    const int count = static_cast<int>(lines[n].size());
    DrawText(ref.p, 360 - 9 * count / 2, rows[n], count, lines[n]);
  }
  SetTextStyle(ref.p, kStyleNormal);
}

// The main screen's menu while a scan runs.
void drawRunningMenu(TestScreen& ref) {
  DrawMainScreen(ref.p);
  ref.p.store.scanStopped = 0;
  DrawMenu(ref.p);
}

// Scale X's rate step with rate choice i preselected, as the screen showed it.
Framebuffer rateStep(TestScreen& ref, int i) {
  DrawMainScreen(ref.p);
  DrawMenu(ref.p);
  ref.p.store.rateIndex = static_cast<int16_t>(i);
  ref.p.store.ticksPerSample = rateTicks(i);
  ref.p.store.windowIndex = static_cast<int16_t>(std::max(i, 2));
  Framebuffer shown;
  ref.pressAt(2, "Enter");  // the window step as it is
  ref.when(10, [&ref, &shown] { shown = ref.fb(); });
  ref.pressAt(11, "Esc");  // leave the rate step as it is
  scaleX(ref.p);
  return shown;
}

TEST(Px730AgainstLa320sim,
     MagnitudeAndPhaseMatchTheSignalTheIntervalIsRaisedAndOtherKeysAreIgnored) {
  TempFolder folder("px730_sim_pair");
  La320simProcess sim(PX730_BIN_DIR, folder / "lockin",
                      {"--pace", "--amplitude", "2e-3", "--phase", "40"});
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
  // Select Y: the output out of trace 1, magnitude into it, phase into trace 2. Run: the
  // simulator's time constant (0.1 s) needs a settling wait of 19 ticks, twice a sample,
  // longer than the 10 Hz interval, so the box comes up (and the samples come 100 ticks apart). F2
  // to F10 are typed with the <CR> that closes it (the main menu takes them) and again later (a
  // settling wait takes them).
  std::string otherKeys;
  for (int f = 2; f <= 10; ++f) otherKeys += "key F" + std::to_string(f) + "\n";
  const std::string script = kPastTheTitle +
                             "key F3\nkey Right x2\nkey Up\nkey Left x2\nkey Up\nkey Right\n"
                             "key Up\nkey Enter\nwait 0.5\n"
                             "key F1\nwait 1.5\nshot box.png\nkey Enter\n" +
                             otherKeys + "wait 1\nshot keys.png\nwait 3\n" + otherKeys +
                             "wait 8\nshot later.png\nkey F1\nwait 1\n"
                             "key F5\nkey Enter\nwait 0.5\nshot rate.png\nkey Esc\nwait 0.5\n";
  const RunResult r = runPx730(folder, sim, script, 60);
  ASSERT_EQ(r.status, 0) << r.output;
  expectNoSanitizerReport(r);

  // The log: Run, the box until <CR>, the samples and the keys typed meanwhile, Stop.
  std::vector<Sample> complete;  // the samples stored before Stop
  std::vector<double> otherKeysAt;
  double boxClosedAt = -1, firstReadingAt = -1;
  int runStops = 0;
  for (const Event& e : events(folder)) {
    Sample s;
    if (e.text == "key F1") {
      ++runStops;
    } else if (runStops != 1) {
      continue;
    } else if (e.text == "key Enter" && boxClosedAt < 0) {
      boxClosedAt = e.time;
    } else if (e.text.rfind("key F", 0) == 0) {
      otherKeysAt.push_back(e.time);
    } else if (parseSample(e, s)) {
      complete.push_back(s);
    } else if (e.text == "send \"q\"" && boxClosedAt > 0 && firstReadingAt < 0) {
      firstReadingAt = e.time;
    }
  }
  ASSERT_GT(boxClosedAt, 0) << "the box waited for <CR>";
  ASSERT_EQ(otherKeysAt.size(), 18u) << "every key typed during the scan was taken";
  EXPECT_LT(otherKeysAt[8], firstReadingAt) << "the main menu took the first nine";
  ASSERT_GE(complete.size(), 2u);
  EXPECT_GT(complete.front().time, boxClosedAt) << "no sample while the box is up";
  EXPECT_EQ(complete.front().ticks, 2);
  EXPECT_GT(complete.back().time, otherKeysAt.back()) << "the scan went on after the keys";
  for (size_t i = 0; i < complete.size(); ++i) {
    const Sample& s = complete[i];
    SCOPED_TRACE(::testing::Message() << "sample " << i + 1 << ": " << s.v1 << " " << s.v2);
    EXPECT_EQ(s.index, static_cast<int>(i) + 1) << "the scan was never reset";
    EXPECT_NEAR(std::atof(s.v1.c_str()), 2e-3, 0.01 * 2e-3);
    EXPECT_NEAR(std::atof(s.v2.c_str()), 40.0, 1.0);
    EXPECT_EQ(s.v3, "-");
  }

  // The box: its four lines on the panel.
  TestScreen box;
  drawRescaleBox(box);
  EXPECT_TRUE(sameRegion(picture(folder, "box.png"), box, 200, 100, 519, 200));

  // After each batch of keys the menu is as a running scan shows it: no Select Y, no Scale X,
  // no Reset Scan ("Run" still highlighted).
  TestScreen menu;
  drawRunningMenu(menu);
  EXPECT_TRUE(
      sameRegion(picture(folder, "keys.png"), menu, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom));
  EXPECT_TRUE(
      sameRegion(picture(folder, "later.png"), menu, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom));

  // After Stop, Scale X's rate step offers the raised rate: 0.2 Hz, the first interval (100
  // ticks) that covers the pair, two settling waits of the instrument's report and the wait
  // of 19 ticks each (2 x (19 + 19)) and a tick for each half's exchanges.
  const Picture rate = picture(folder, "rate.png");
  std::vector<int> matching;
  for (int i = 1; i <= 10; ++i) {
    TestScreen ref;
    const Framebuffer shown = rateStep(ref, i);
    if (sameRegion(rate, ref, shown, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom))
      matching.push_back(i);
  }
  EXPECT_EQ(matching, std::vector<int>{7});
}

}  // namespace
}  // namespace px
