// The shared command line and the run around a program's body.
#include "platform/runner/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace px {
namespace {

namespace fs = std::filesystem;

TEST(RunOptionsTest, ParsesSwitchesScriptClockAndLog) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(parseRunOptions({"/H", "--script", "a.script", "/E:4", "--start",
                               "2027-01-01T00:00:00", "--clock", "real", "--log", "x.log"},
                              o, error))
      << error;
  EXPECT_EQ(o.switchText, "/H /E:4");
  EXPECT_EQ(o.scriptPath, "a.script");
  EXPECT_EQ(o.startTime, "2027-01-01T00:00:00");
  EXPECT_TRUE(o.realClock);
  EXPECT_EQ(o.logPath, "x.log");

  RunOptions d;
  ASSERT_TRUE(parseRunOptions({}, d, error));
  EXPECT_EQ(d.startTime, "2026-12-30T09:00:00");
  EXPECT_FALSE(d.realClock);
  EXPECT_TRUE(d.scriptPath.empty());
}

TEST(RunOptionsTest, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--script"}, "--script needs a value"},
      {{"--clock", "fast"}, "--clock: real or virtual, not fast"},
      {{"--start", "tomorrow"},
       "--start: not a date and time of the form 2026-12-30T09:00:00: tomorrow"},
      {{"-x"}, "unknown argument: -x"},
      {{"H"}, "unknown argument: H"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string error;
    EXPECT_FALSE(parseRunOptions(c.args, o, error));
    EXPECT_EQ(error, c.error);
  }
}

class RunProgramTest : public ::testing::Test {
 protected:
  RunProgramTest()
      : folder(fs::temp_directory_path() / ("runner_test_" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
  }
  ~RunProgramTest() override { fs::remove_all(folder); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  }
  int run(std::vector<std::string> args, const ProgramBody& body) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return runProgram(static_cast<int>(argv.size()), argv.data(), "PROG", body);
  }
  fs::path folder;
};

TEST_F(RunProgramTest, BadOptionsOrScriptEndWithCodeTwoBeforeTheBody) {
  bool ran = false;
  const ProgramBody body = [&](Platform&) {
    ran = true;
    return 0;
  };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--bogus"}, body), 2);
  EXPECT_EQ(run({"--script", write("bad.script", "key F1\nkey Nope\n")}, body), 2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ran);
  EXPECT_NE(err.find("PROG: unknown argument: --bogus\nusage: PROG"), std::string::npos) << err;
  EXPECT_NE(err.find("bad.script: line 2: unknown key \"Nope\""), std::string::npos) << err;
}

TEST_F(RunProgramTest, ScriptedRunIsHeadlessOnTheVirtualClockAndExitsWithTheBodysCode) {
  const std::string script = write("ok.script", "key F2\nwait 1\n");
  const std::string log = (folder / "run.log").string();
  EXPECT_EXIT(run({"--script", script, "--start", "2027-06-01T12:00:00", "--log", log, "/H"},
                  [](Platform& p) {
                    std::fprintf(stderr, "%s %d %d|", p.switchText().c_str(), p.clock().isVirtual(),
                                 p.clock().startTime().month);
                    while (p.PollKey() != scan::kF2) {
                    }
                    p.sleepFor(2);
                    p.console("done");
                    return 7;
                  }),
              ::testing::ExitedWithCode(7), "/H 1 6\\|");
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0.000 key F2\n2.000 console done\n");
}

}  // namespace
}  // namespace px
