// Random-key runs in the suite: a few fixed seeds of a few hundred keys each, in
// demonstration mode and on an emulated GPIB card (virtual clock), must end soundly; and the
// judgement of a run catches each way a run can go wrong, shown with stand-in programs.
#include "support/monkey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "support/temp_folder.h"

namespace px {
namespace {

using testing::TempFolder;

monkey::Tools builtTools() {
  const std::string bin = PX730_BIN_DIR;
  return {bin + "/px730", bin + "/la320sim", bin + "/lidtool",
          std::string(PX730_SOURCE_DIR) + "/tests/lsan.supp"};
}

std::string describe(const monkey::Plan& plan, const monkey::Outcome& o) {
  std::string s = std::string(plan.setup->name) + " seed " + std::to_string(plan.seed) + " (" +
                  monkey::replayCommand(plan) + "): " + o.ending;
  for (const auto& f : o.findings) s += "\n  " + f;
  return s;
}

struct ShortRun {
  const char* setup;
  uint64_t seed;
};

void PrintTo(const ShortRun& r, std::ostream* os) {
  *os << r.setup << "_" << r.seed;
}

class MonkeyShortRun : public ::testing::TestWithParam<ShortRun> {};

// Given a fixed seed, when its random keys are played into px730, then the run ends by
// itself, soundly, having taken keys from the script.
TEST_P(MonkeyShortRun, EndsSoundly) {
  const monkey::Setup* setup = monkey::findSetup(GetParam().setup);
  ASSERT_NE(setup, nullptr);
  const monkey::Plan plan = monkey::makePlan(*setup, GetParam().seed, 400);
  TempFolder root("monkey");
  const monkey::Outcome o = monkey::play(plan, builtTools(), root.path(), monkey::Limits{});
  if (o.ending.starts_with("skipped")) GTEST_SKIP() << o.ending;
  EXPECT_TRUE(o.ok()) << describe(plan, o) << "\n" << root.read("work/console.txt").substr(0, 4000);
  EXPECT_GT(o.keysTaken, 50) << describe(plan, o);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, MonkeyShortRun,
                         ::testing::Values(ShortRun{"demo", 1}, ShortRun{"demo", 2},
                                           ShortRun{"demo", 3}, ShortRun{"gpib3", 1},
                                           ShortRun{"gpib3", 2}, ShortRun{"gpib3", 3},
                                           ShortRun{"full-drive", 1}, ShortRun{"full-drive", 2},
                                           ShortRun{"read-only-drive", 1},
                                           ShortRun{"read-only-drive", 2}),
                         [](const auto& info) {
                           std::string name = info.param.setup;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name + "_" + std::to_string(info.param.seed);
                         });

// The same seed makes the same script (a failing run replays exactly); another seed makes
// another, and the script types at least the keys asked for.
TEST(MonkeyPlan, ASeedReplaysExactly) {
  const monkey::Setup& demo = *monkey::findSetup("demo");
  const monkey::Plan a = monkey::makePlan(demo, 42, 1000);
  const monkey::Plan b = monkey::makePlan(demo, 42, 1000);
  const monkey::Plan c = monkey::makePlan(demo, 43, 1000);
  EXPECT_EQ(a.script, b.script);
  EXPECT_EQ(a.switches, b.switches);
  EXPECT_NE(a.script, c.script);
  EXPECT_GE(a.typed, 1000);
  const monkey::Plan late = monkey::makePlan(*monkey::findSetup("serial-late"), 7, 100);
  EXPECT_TRUE(late.fault.starts_with("late=")) << late.fault;
}

struct Stand {
  const char* name;
  const char* body;     // the shell script standing in for px730 (its folder is work/)
  const char* finding;  // a part of the finding it must get; "" for a sound run
};

void PrintTo(const Stand& s, std::ostream* os) {
  *os << s.name;
}

const Stand kStands[] = {
    {"Sound", "echo 'End of PX730 Program'; exit 0", ""},
    {"DamagedRescue",
     "printf 'x' >../C/RESCUE01.lid\n"
     "echo 'PX730: the unsaved samples were written to C:RESCUE01.LID'\n"
     "echo 'End of PX730 Program'",
     "does not read back"},
    {"AddressSanitizer", "echo '==1==ERROR: AddressSanitizer: heap-use-after-free'; exit 1",
     "sanitizer report"},
    {"UndefinedBehaviour", "echo 'x.cpp:3:5: runtime error: signed integer overflow'; exit 1",
     "sanitizer report"},
    {"Leak", "echo 'End of PX730 Program'; echo '==1==ERROR: LeakSanitizer: detected'; exit 23",
     "sanitizer report"},
    {"Hang", "exec sleep 600", "log stood still"},
    {"BusyAtTheBound",
     "trap 'echo \"End of PX730 Program\"; exit 0' TERM\n"
     "while :; do echo x >>run.log; sleep 0.1; done",
     ""},
    {"BusyAndDeafToTheStop", "trap '' TERM\nwhile :; do echo x >>run.log; sleep 0.1; done",
     "of a stop signal"},
    {"Grows", "x=$(head -c 400000000 /dev/zero | tr '\\0' a); sleep 30", "resident size grew"},
    {"Crash", "kill -SEGV $$", "ended by signal 11"},
    {"ExitWithoutWords", "exit 3", "exit status 3"},
    {"MissingRescue",
     "echo 'PX730: the unsaved samples were written to C:RESCUE01.LID'\n"
     "echo 'End of PX730 Program'",
     "rescue file it named is missing"},
    {"RescueFailed",
     "echo 'PX730: the unsaved samples could not be written to a rescue file: full'\n"
     "echo 'End of PX730 Program'",
     "could not be written"},
    {"JournalLeft", "touch ../D/px730.jnl; echo 'End of PX730 Program'", "journal was left"},
    {"NumberedJournalLeft", "touch ../home/PX730_3.JNL; echo 'End of PX730 Program'",
     "journal was left in home"},
    {"SamplesInNoFile",
     "printf '1.000 sample 1 2 0.5 - -\\n1.055 sample 2 4 0.25 - -\\n' >run.log\n"
     "echo 'End of PX730 Program'",
     "2 logged samples (the last memory, from sample 1) are in no data file"},
    {"SamplesLetGoByTheUser",
     "printf '1.000 sample 1 2 0.5 - -\\n2.000 memory clean\\n' >run.log\n"
     "echo 'End of PX730 Program'",
     ""},
    {"Escaped", "touch ../escaped.lid; echo 'End of PX730 Program'", "outside its drives"},
    {"LostLinkOnTheDemonstration", "echo 'Communication with the LA320 has been lost!'; exit 1",
     "link was lost"},
};

class MonkeyJudgement : public ::testing::TestWithParam<Stand> {};

// Given a stand-in program that goes wrong in one way, when a run is played into it, then
// the run gets the finding for that way (and the sound stand-in gets none).
TEST_P(MonkeyJudgement, FindsWhatWentWrong) {
  TempFolder root("monkey_judge");
  TempFolder bin("monkey_bin");  // beside the run's folder, not in it
  const std::string program = (bin / "px730").string();
  testing::writeFile(program, std::string("#!/bin/sh\n") + GetParam().body + "\n");
  ::chmod(program.c_str(), 0755);
  monkey::Tools tools = builtTools();
  tools.px730 = program;
  monkey::Limits limits;
  limits.baseSeconds = 3;
  limits.secondsPerKey = 0;
  limits.peakKb = 200 * 1024;
  limits.quietSeconds = 1;
  limits.stopSeconds = 2;
  const monkey::Plan plan = monkey::makePlan(*monkey::findSetup("demo"), 5, 20);
  const monkey::Outcome o = monkey::play(plan, tools, root.path(), limits);
  const std::string finding = GetParam().finding;
  if (finding.empty()) {
    EXPECT_TRUE(o.ok()) << describe(plan, o);
    return;
  }
  bool found = false;
  for (const auto& f : o.findings) found = found || f.find(finding) != std::string::npos;
  EXPECT_TRUE(found) << "wanted \"" << finding << "\", got " << describe(plan, o);
}

INSTANTIATE_TEST_SUITE_P(StandIns, MonkeyJudgement, ::testing::ValuesIn(kStands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace px
