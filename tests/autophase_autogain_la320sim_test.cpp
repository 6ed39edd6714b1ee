// Autogain and autophase end to end: the procedures of the program, on the real clock with
// a headless screen, drive the built la320sim over a pseudo-terminal through the serial
// transport. What the instrument received (its own log) and the state it is left in (read
// back over the line) show the whole exchange: the short time constants and their restore,
// the range one above the signal, the quadrature reading and the phase turned onto the
// signal. (The Other menu that calls them is not on this branch, so a scripted run of
// px730 cannot reach them yet.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/program.h"
#include "link/lockin_link.h"
#include "link/serial_transport.h"
#include "lockin/autophase_autogain.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/event_log.h"
#include "support/la320sim_process.h"
#include "support/start_screen.h"
#include "support/temp_folder.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::TempFolder;

constexpr double kPi = 3.14159265358979323846;

// 100 nV .. 500 mV, the full scales of sensitivity 4..24.
constexpr double kFullScaleV[25] = {0,    10e-9, 20e-9, 50e-9, 100e-9, 200e-9, 500e-9, 1e-6, 2e-6,
                                    5e-6, 10e-6, 20e-6, 50e-6, 100e-6, 200e-6, 500e-6, 1e-3, 2e-3,
                                    5e-3, 10e-3, 20e-3, 50e-3, 100e-3, 200e-3, 500e-3};

int expectedRange(double reading, int present) {
  for (int j = 4; j <= 24; ++j) {
    if (kFullScaleV[j] > std::fabs(reading)) return std::min(j + 1, 24);
  }
  return present;
}

// A "received \"...\"" line of la320sim's log: the command, or "".
std::string receivedCommand(const testing::LogEvent& e) {
  const std::string head = "received \"";
  if (e.text.rfind(head, 0) != 0 || e.text.back() != '"') return "";
  return e.text.substr(head.size(), e.text.size() - head.size() - 1);
}

TEST(AutoAgainstLa320sim, AutogainThenAutophaseSetTheInstrumentOntoTheSignal) {
  TempFolder folder("auto_la320sim");
  // 0.4 mV at 30 degrees; the simulator starts at 10 mV, TC1 0.1 s, no post filter, 0 deg.
  const double amplitude = 0.4e-3, signalDeg = 30;
  La320simProcess sim(
      PX730_BIN_DIR, folder / "lockin",
      {"--pace", "--amplitude", "4e-4", "--phase", "30", "--log", (folder / "sim.log").string()});
  ASSERT_TRUE(sim.ready()) << "la320sim must be built beside the tests";

  Platform platform("px730", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  Program p(platform);
  ASSERT_TRUE(testing::startScreen(p, 560));
  SerialTransport line(1, sim.link().string(), 500, platform, p.replyBuffer);
  std::string error;
  ASSERT_TRUE(line.open(error)) << error;
  p.transport = &line;
  p.link.transportSelector = selector::kCom1;

  // The program's copy of the front panel, as the poll would fill it.
  LockinState& l = p.lockin;
  QueryInteger(p, "g$", l.sensitivity);
  QueryInteger(p, "t1$", l.tc1);
  QueryInteger(p, "t2$", l.tc2);
  ++l.tc2;
  QueryReal(p, "p$", l.phase);
  ASSERT_EQ(l.sensitivity, 19);
  ASSERT_EQ(l.tc1, 5);
  ASSERT_EQ(l.tc2, 1);

  const double inPhase = amplitude * std::cos(signalDeg * kPi / 180);
  const int chosen = expectedRange(inPhase, 19);
  ASSERT_EQ(chosen, 16);

  Autogain(p);
  Autophase(p);

  // Read back from the instrument: the range, the time constants as before, the phase on
  // the signal, and the whole signal at the output.
  int16_t code = 0;
  QueryInteger(p, "g$", code);
  EXPECT_EQ(code, chosen);
  QueryInteger(p, "t1$", code);
  EXPECT_EQ(code, 5);
  QueryInteger(p, "t2$", code);
  EXPECT_EQ(code, 0);
  float phase = 0, output = 0;
  QueryReal(p, "p$", phase);
  EXPECT_NEAR(phase, signalDeg, 1.0);
  EXPECT_NEAR(l.phase, signalDeg, 1.0);
  TimedPause(p, 1.0f);  // ten time constants after the phase step
  QueryReal(p, "q$", output);
  EXPECT_NEAR(output, amplitude, 0.01 * amplitude);
  EXPECT_FALSE(p.linkGone);
  sim.stop(SIGTERM);

  // What the instrument received, from autogain's first command on.
  std::vector<std::string> commands;
  std::vector<double> times;
  for (const testing::LogEvent& e : testing::readLogEvents(folder / "sim.log")) {
    const std::string c = receivedCommand(e);
    if (c.empty() && e.text.rfind("received", 0) != 0) continue;
    commands.push_back(c);
    times.push_back(e.time);
  }
  const auto first = std::find(commands.begin(), commands.end(), "t1,6");
  ASSERT_NE(first, commands.end());
  const size_t at = static_cast<size_t>(first - commands.begin());
  const std::vector<std::string> expected = {
      "t1,6", "t2,0", "y4", "q", "g" + std::to_string(chosen), "y4", "t1,5", "t2,0",  // autogain
      "q",    "k19",  "y4", "q"};                                                     // autophase
  ASSERT_GE(commands.size(), at + expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(at),
                                     commands.begin() + static_cast<std::ptrdiff_t>(at + 12)),
            expected);
  const std::string& phaseCommand = commands[at + 12];
  ASSERT_EQ(phaseCommand[0], 'p') << phaseCommand;
  EXPECT_NEAR(std::atof(phaseCommand.c_str() + 1), signalDeg, 1.0) << phaseCommand;

  // The waits as the instrument saw them: a second at the short time constant; W = C / 15
  // + 1 s before each reading of autophase (C = 1 + 180 * 0.1 = 19); 0.25 s after "k19".
  const double w = 19.0 / 15 + 1;
  const auto gap = [&](size_t i) { return times[at + i + 1] - times[at + i]; };
  EXPECT_GE(gap(1), 1.0 - 0.06);
  EXPECT_GE(gap(7), w - 0.06);
  EXPECT_GE(gap(9), 0.25 - 0.06);
  EXPECT_GE(gap(10), w - 0.06);
}

}  // namespace
}  // namespace px
