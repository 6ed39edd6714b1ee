// The shared command line and the run around a program's body.
#include "platform/runner/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Options and switches are mixed here on purpose: an option takes the argument after it as its
// value, and a switch may stand between two such pairs.
TEST(RunOptionsTest, ParsesSwitchesScriptClockAndLog) {
  RunOptions o;
  std::string error;
  ASSERT_TRUE(parseRunOptions({"/H", "--script", "a.script", "/E:4", "--start",
                               "2027-01-01T00:00:00", "--clock", "real", "--log", "x.log"},
                              o, error))
      << error;
  // Arguments beginning with a slash are joined in their order by one space, so /E:4 follows /H
  // although --script and its value lie between them.
  EXPECT_EQ(o.switchText, "/H /E:4");
  EXPECT_EQ(o.scriptPath, "a.script");
  EXPECT_EQ(o.startTime, "2027-01-01T00:00:00");
  EXPECT_TRUE(o.realClock);
  EXPECT_EQ(o.logPath, "x.log");

  // A new object, so that nothing set by the first parse can pass for a default. No arguments at
  // all is a valid command line.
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
  // Each row ends in a different refusal: a value missing at the end, a value outside the allowed
  // words, a malformed date, an unknown dash option, and a bare word. The whole text is compared,
  // so a change of wording must be made here too.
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
  // The stream is a temporary, closed at the end of its statement, so the file is complete on disk
  // before its path is returned.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  }
  // The arguments come by value because argv points into these strings. The pointers are taken
  // only after the insert, which moves the strings and would leave earlier pointers stale.
  int run(std::vector<std::string> args, const ProgramBody& body) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return runProgram(static_cast<int>(argv.size()), argv.data(), "PROG", body);
  }
  testing::TempFolder folder{"runner_test"};
};

TEST_F(RunProgramTest, BadOptionsOrScriptEndWithCodeTwoBeforeTheBody) {
  // The folder carries a script's name, so it has to be refused for what it is and not for its
  // extension.
  fs::create_directory(folder / "dir.script");
  const std::string bad = write("bad.script", "key F1\nkey Nope\n");
  const std::string dir = (folder / "dir.script").string();
  const std::string missing = (folder / "missing.script").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a pattern for standard error
  };
  const Case cases[] = {
      {{"--bogus"}, "^PROG: unknown argument: --bogus\nusage: PROG"},
      {{"--script", bad}, "^PROG: " + bad + ": line 2: unknown key \"Nope\"\n$"},
      {{"--script", dir}, "^PROG: " + dir + ": is a folder, not a script file\n$"},
      {{"--script", missing}, "^PROG: " + missing + ": No such file or directory\n$"},
      {{"--script", "/dev/zero"},
       "^PROG: /dev/zero: is not a regular file; a script must be one\n$"},
  };
  // In a child of its own: a body that ran would end the process through Platform::exit.
  const ProgramBody body = [](Platform&) {
    // A body that ran would show twice: by this text, which the patterns closed with $ do not
    // allow, and by code 0 instead of 2.
    std::fputs("the body ran\n", stderr);
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // A refusal may simply return from run; std::exit makes the returned code the child's exit
    // status, which is what the death test compares.
    EXPECT_EXIT(std::exit(run(c.args, body)), ::testing::ExitedWithCode(2), c.message);
  }
}

TEST_F(RunProgramTest, ScriptedRunIsHeadlessOnTheVirtualClockAndExitsWithTheBodysCode) {
  const std::string script = write("ok.script", "key F2\nwait 1\n");
  const std::string log = (folder / "run.log").string();
  // No std::exit stands around run here: the child has to end inside it with the body's code,
  // since a statement that returns fails the death test.
  EXPECT_EXIT(run({"--script", script, "--start", "2027-06-01T12:00:00", "--log", log, "/H"},
                  [](Platform& p) {
                    // For this run it prints "/H 1 6|": the switches, a virtual clock, and the
                    // month of 2027-06-01. The bar is escaped in the pattern because it would
                    // otherwise mean "or".
                    std::fprintf(stderr, "%s %d %d|", p.switchText().c_str(), p.clock().isVirtual(),
                                 p.clock().startTime().month);
                    while (p.PollKey() != scan::kF2) {
                    }
                    // The key is logged at 0.000, so polling for it took no virtual time; this
                    // sleep alone brings the console line to 2.000.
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

// --- a standard output nobody reads --------------------------------------------------------

// Runs PX730_BIN_DIR/program in folder with its standard output a pipe whose read end is
// closed before the program starts; standard error goes to stderr.txt there. The wait status.
int runIntoClosedPipe(const std::string& program, std::vector<std::string> args,
                      const fs::path& folder) {
  // The read end is closed before the fork, so the child inherits no copy. While a read end was
  // open anywhere, writes would go into the pipe's buffer instead of failing.
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  ::close(ends[0]);
  // The child changes folder before execv, so PX730_BIN_DIR has to be an absolute path.
  const std::string path = std::string(PX730_BIN_DIR) + "/" + program;
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errPath = (folder / "stderr.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The program gets SIGPIPE as a shell would give it: not ignored, not blocked. Ignoring
    // it is the program's own business.
    std::signal(SIGPIPE, SIG_DFL);
    // A blocked signal stays blocked across execv, so a mask inherited from the test runner would
    // hide SIGPIPE from the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed setup ends with 126 and a failed execv with 127. Both reach the caller as ordinary
    // exits, not as -1, and fail its comparison with the expected status.
    if (::dup2(ends[1], STDOUT_FILENO) < 0 || err < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  if (pid < 0) return -1;
  int status = 0;
  for (int waited = 0; waited < 6000; ++waited) {  // 60 s at most
    // This is the raw wait status, to be read with WIFEXITED and its kin: on Linux an exit code of
    // 2 arrives as 512.
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(ClosedStandardOutput, NeitherKillsTheProgramNorChangesItsRun) {
  const std::string config =
      "    4    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";
  // The same scripted run of PX730 (demonstration instrument; the console lines come at the
  // start and at the end) once read as usual and once into a closed pipe.
  const testing::TempFolder normal("runner_test"), broken("runner_test");
  for (const testing::TempFolder* f : {&normal, &broken}) {
    f->write("PX730.CFG", config);
    f->write("run.script", "wait 2\n");
  }
  // The names are relative and each run starts in its own folder, so both get the same command
  // line and still keep separate logs.
  const std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
  const testing::RunResult expected = testing::runProgram("px730", args, normal.path());
  ASSERT_EQ(expected.status, 0) << expected.output;
  // Shows that the reference run really wrote to the console; without such output the closed pipe
  // would put nothing to the test.
  ASSERT_NE(normal.read("run.log").find("console End of PX730 Program\n"), std::string::npos)
      << normal.read("run.log");

  const int status = runIntoClosedPipe("px730", args, broken.path());
  ASSERT_NE(status, -1) << "could not start it, or it did not end within 60 s";
  // A program killed by SIGPIPE is caught here, with the signal's number in the message.
  ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " : "status ")
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : status) << "\n"
                                 << broken.read("stderr.txt");
  EXPECT_EQ(WEXITSTATUS(status), expected.status) << broken.read("stderr.txt");
  EXPECT_EQ(broken.read("run.log"), normal.read("run.log"));
  EXPECT_EQ(broken.read("stderr.txt"), "");
}

}  // namespace
}  // namespace px
