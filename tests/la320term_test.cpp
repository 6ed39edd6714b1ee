// la320term as a user meets it, against la320sim: --probe over a pseudo-terminal, over TCP
// and through a "++" controller prints the simulated settings in words and exits 0; against
// a silent or a garbling line it exits 1 naming the device, within the reply bound and a
// second; lines typed (or piped, or given with -c) go out framed and come back with their
// time; PX730.CFG and the settings choose the line as PX730's, and a bad command line is
// refused with status 2.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/la320sim_process.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::RunResult;
using testing::TempFolder;

const std::string kBin = PX730_BIN_DIR;
const std::string kColours = "    0   15   10   11   14\r\n";

RunResult la320term(const TempFolder& folder, const std::vector<std::string>& args,
                    const std::string& env = "") {
  RunResult r = testing::runProgram("la320term", args, folder.path(), env, 30);
  testing::expectNoSanitizerReport(r);
  return r;
}

// The probe's line for a setting: the name padded to 18 columns, then the words.
std::string probeLine(std::string name, const std::string& words) {
  name.resize(18, ' ');
  return name + words + "\n";
}

// The full scale of sensitivity code n: 10 nV times 1, 2, 5 in each decade.
std::string fullScale(int n) {
  const double volts = 10e-9 * std::array<double, 3>{1, 2, 5}[static_cast<size_t>(n - 1) % 3] *
                       std::pow(10.0, (n - 1) / 3);
  const char* units[] = {"nV", "\xC2\xB5V", "mV", "V"};
  int unit = 0;
  double shown = volts * 1e9;
  while (shown >= 999.5 && unit < 3) {
    shown /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g %s full scale", shown, units[unit]);
  return text;
}

struct ProbeLine {
  const char* name;
  std::vector<std::string> simArgs;   // how la320sim serves
  std::vector<std::string> termArgs;  // the line named to la320term ("@" the sim's setting)
  const char* env = "";               // a setting for it, whose value is the sim's setting
};

void PrintTo(const ProbeLine& l, std::ostream* os) {
  *os << l.name;
}

class La320termProbe : public ::testing::TestWithParam<ProbeLine> {};

TEST_P(La320termProbe, PrintsTheSimulatedSettingsInWordsAndExits0) {
  TempFolder folder("la320term_probe");
  const ProbeLine& l = GetParam();
  std::vector<std::string> simArgs = l.simArgs;
  simArgs.insert(simArgs.end(), {"--frequency", "250", "--amplitude", "1"});
  const bool tcp = simArgs[0] == "--listen";
  std::unique_ptr<La320simProcess> sim;
  if (tcp) {
    sim = std::make_unique<La320simProcess>(
        kBin, La320simProcess::Listen{}, folder.path(),
        std::vector<std::string>(simArgs.begin() + 1, simArgs.end()));
  } else {
    sim = std::make_unique<La320simProcess>(kBin, folder / "lockin", simArgs);
  }
  ASSERT_TRUE(sim->ready());
  std::vector<std::string> args = {"--probe"};
  for (std::string a : l.termArgs) {
    if (const size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, sim->setting());
    args.push_back(a);
  }
  const std::string env =
      *l.env ? std::string(l.env) + "=" + testing::shellQuote(sim->setting()) : "";

  const RunResult r = la320term(folder, args, env);
  EXPECT_EQ(r.status, 0) << r.output;
  // The simulated LA320's panel as it starts (sensitivity 19, TC1 code 5 = 100 ms, no post
  // filter, normal reserve), the frequency it was given, and a signal of 1 V over the 10 mV
  // full scale: overloaded.
  for (const std::string& expected :
       {probeLine("greeting", "answered \"0\""), probeLine("frequency", "250 Hz"),
        probeLine("phase", "0.0 deg"), probeLine("time constant", "100 ms"),
        probeLine("post filter", "none"), probeLine("sensitivity", fullScale(19)),
        probeLine("band-pass filter", "out"), probeLine("line filter", "out"),
        probeLine("2x line filter", "out"), probeLine("dynamic reserve", "normal"),
        probeLine("expand", "x1"), probeLine("Rel", "off"), probeLine("reference", "locked"),
        probeLine("overload", "overloaded"), std::string("the lock-in answered sensibly\n")}) {
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, La320termProbe,
                         ::testing::Values(ProbeLine{"PseudoTerminal", {}, {"--device", "@"}},
                                           ProbeLine{
                                               "Tcp", {"--listen"}, {"--com", "2"}, "PX730_COM2"},
                                           ProbeLine{"PlusController",
                                                     {"--plus", "--address", "12"},
                                                     {"--gpib", "plus:@", "--address", "12"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadLine {
  const char* name;
  const char* fault;
};

class La320termBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(La320termBadLine, ExitsWith1NamingTheDeviceWithinTheBoundAndASecond) {
  TempFolder folder("la320term_bad");
  La320simProcess sim(kBin, folder / "lockin", {"--fault", GetParam().fault});
  ASSERT_TRUE(sim.ready());
  constexpr int kBoundMs = 400;
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = la320term(folder, {"--probe", "--device", sim.link().string()},
                                "PX730_REPLY_TIMEOUT_MS=" + std::to_string(kBoundMs));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_LT(seconds, kBoundMs / 1000.0 + 1.0);
  EXPECT_NE(r.output.find("la320term: " + sim.link().string() + " (COM1, set by --device): "),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("answered sensibly"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Faults, La320termBadLine,
                         ::testing::Values(BadLine{"Silent", "silent-after=0"},
                                           BadLine{"Garbling", "garble"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Given PX730.CFG naming COM1 and PX730_COM1 naming la320sim's line, When lines are piped in
// or given with -c, Then each goes out as PX730 frames it and its reply comes back with the
// exchange's time in ms; a setting, which answers nothing, says so after the bound.
TEST(La320termLines, PipedLinesAndMinusCGoOutFramedAndComeBackTimed) {
  TempFolder folder("la320term_lines");
  La320simProcess sim(kBin, folder / "lockin", {"--log", (folder / "sim.log").string()});
  ASSERT_TRUE(sim.ready());
  folder.write("PX730.CFG", "    1    0    0    0C\r\n49152  696    0    0\r\n" + kColours);
  folder.write("in.txt", "g\n\n t 1 $ignored\ng18;g\n");
  const std::string env =
      "PX730_REPLY_TIMEOUT_MS=300 PX730_COM1=" + testing::shellQuote(sim.link().string());
  const RunResult piped = la320term(folder, {}, env + " < in.txt");
  EXPECT_EQ(piped.status, 0) << piped.output;
  const std::regex timed(R"(^(\S+)  \(\d+\.\d ms\)$)");
  std::vector<std::string> replies;
  std::istringstream lines(piped.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, timed)) replies.push_back(m[1]);
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"19", "5", "18"})) << piped.output;

  const RunResult one = la320term(folder, {"-c", "q;f"}, env);
  EXPECT_EQ(one.status, 0) << one.output;
  EXPECT_TRUE(
      std::regex_search(one.output, std::regex(R"(^\S+E-?\d+,1\.0000E3  \(\d+\.\d ms\)\n$)")))
      << one.output;
  const RunResult setting = la320term(folder, {"-c", "g19"}, env);
  EXPECT_EQ(setting.status, 0) << setting.output;
  EXPECT_EQ(setting.output, "(no reply within 300 ms from " + sim.link().string() +
                                " (COM1, set by PX730_COM1))\n");

  // The lines as the instrument received them: blanks dropped, cut at "$", ";" kept.
  const std::string log = folder.read("sim.log");
  for (const char* received : {"received \"g\"", "received \"t1\"", "received \"g18;g\"",
                               "received \"q;f\"", "received \"g19\""}) {
    EXPECT_NE(log.find(received), std::string::npos) << received << "\n" << log;
  }
}

TEST(La320termLines, ALineThatGoesAwayIsALostLinkWithStatus1) {
  TempFolder folder("la320term_gone");
  La320simProcess sim(kBin, folder / "lockin");
  ASSERT_TRUE(sim.ready());
  const std::string device = sim.link().string();
  // The instrument is gone before the second line.
  folder.write("in.sh", "echo g; sleep 1; echo g\n");
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sim.stop(SIGKILL);
  });
  const RunResult r = la320term(folder, {"--device", device}, "sh in.sh |");
  killer.join();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("la320term: the link is lost: the line " + device), std::string::npos)
      << r.output;
}

TEST(La320termCommandLine, BadLinesAreRefusedWith2AndAMissingLineWith1) {
  TempFolder folder("la320term_args");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"--com", "3"}, 2, "--com takes 1 or 2"},
      {{"--address", "31", "--gpib", "emulated"}, 2, "--address takes the lock-in's GPIB"},
      {{"--gpib", "plus:x", "--device", "/dev/x"}, 2, "--gpib names a GPIB line"},
      {{"--probe", "-c", "q"}, 2, "--probe and -c do not go together"},
      {{"-c"}, 2, "-c needs the commands to send"},
      {{"--bogus"}, 2, "unknown argument \"--bogus\""},
      {{"--gpib", "plus:/dev/x"}, 1, "--gpib needs --address N"},
      {{"--gpib", "bus"}, 1, "--gpib bus: not emulated"},
      {{"--probe"}, 1, "no PX730.CFG in this folder"},
      {{"--device", (folder / "none").string(), "--probe"}, 1, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult r = la320term(folder, c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
  }
}

TEST(La320termCommandLine, AnswersVersionAndHelp) {
  TempFolder folder("la320term_help");
  const RunResult version = la320term(folder, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("la320term ") + PX730_VERSION + "\n");
  const RunResult help = la320term(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--com N", "--device DEV", "--gpib ADAPTER", "--address N", "-c ",
                             "--probe", "PX730_REPLY_TIMEOUT_MS"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace px
