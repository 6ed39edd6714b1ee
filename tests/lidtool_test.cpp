// The built lidtool, run on files in a folder of its own: info, csv (to standard output and
// with -o), check on a sound and a damaged file; a bad command line is refused with exit
// status 2, a file that cannot be read or is damaged with 1, naming it; a reader that goes
// away is a write error, not a kill. Settings files (.lia): info in words, check naming what
// the recall refuses, and no csv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/lia_builder.h"
#include "support/lid_builder.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::buildLid;
using testing::runProgram;
using testing::RunResult;
using testing::TempFolder;
using testing::twoTraceFile;

RunResult lidtool(const TempFolder& folder, const std::vector<std::string>& args) {
  RunResult r = runProgram("lidtool", args, folder.path());
  testing::expectNoSanitizerReport(r);
  return r;
}

// A float in its shortest %g form that reads back the same, with ".0" when it has no point.
std::string floatText(float v) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  std::string out = text;
  return out.find_first_of(".e") == std::string::npos ? out + ".0" : out;
}

// The CSV of twoTraceFile(n): the output 0.001 i and X1 -0.5 i at tick 2 i.
std::string twoTraceCsv(int n) {
  std::string text = "index,ticks,time_s,output_V,X1_V\n";
  for (int i = 1; i <= n; ++i) {
    char time[40];
    std::snprintf(time, sizeof time, "%.9g", 2 * i / 18.2065);
    text += std::to_string(i) + "," + std::to_string(2 * i) + "," + time + "," +
            floatText(0.001f * static_cast<float>(i)) + "," +
            floatText(-0.5f * static_cast<float>(i)) + "\n";
  }
  return text;
}

// A sound file of three samples and the same file damaged twice in its header.
class LidtoolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("run1.lid", buildLid(twoTraceFile(3)));
    testing::LidFields bad = twoTraceFile(3);
    bad.nextIndex = 5000;
    bad.windowIndex = 0;
    folder.write("bad.lid", buildLid(bad));
  }
  TempFolder folder{"lidtool"};
};

TEST_F(LidtoolFiles, InfoListsTheHeader) {
  const RunResult r = lidtool(folder, {"info", "run1.lid"});
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* line : {"saved        12-30-26 09:00:00\n", "samples      3 of 4000\n",
                           "trace 1      V output, V; shown\n", "trace 2      X1, V\n",
                           "trace 3      empty\n", "poll divider 0\n"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << " in\n" << r.output;
  }
}

TEST_F(LidtoolFiles, CsvGoesToStandardOutputOrToTheFileOfMinusO) {
  const RunResult out = lidtool(folder, {"csv", "run1.lid"});
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(out.output, twoTraceCsv(3));

  // -o before or after the data file; an existing file of that name is replaced.
  folder.write("old.csv", "stale\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"csv", "run1.lid", "-o", "run1.csv"}, {"csv", "-o", "old.csv", "run1.lid"}}) {
    const RunResult r = lidtool(folder, args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "") << "nothing on the terminal";
    EXPECT_EQ(folder.read(args[args[1] == "-o" ? 2 : 3]), twoTraceCsv(3));
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 4u) << "no temporary file is left beside the output";
}

TEST_F(LidtoolFiles, AnEmptyMemoryGivesTheColumnLineAlone) {
  folder.write("empty.lid", buildLid(twoTraceFile(0)));
  const RunResult r = lidtool(folder, {"csv", "empty.lid"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "index,ticks,time_s,output_V,X1_V\n");
}

TEST_F(LidtoolFiles, CheckSaysOkOrNamesEveryFault) {
  const RunResult good = lidtool(folder, {"check", "run1.lid"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.output, "run1.lid: ok\n");

  const RunResult bad = lidtool(folder, {"check", "bad.lid"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output,
            "bad.lid: nextIndex 5000 is outside 1..4001\n"
            "bad.lid: windowIndex 0 is outside 1..10\n");

  // A file one sample short.
  std::string shortFile = buildLid(twoTraceFile(3));
  shortFile.resize(shortFile.size() - 12);
  folder.write("short.lid", shortFile);
  const RunResult cut = lidtool(folder, {"check", "short.lid"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.output, "short.lid: the file has 208 bytes; its header says 220\n");
}

TEST_F(LidtoolFiles, CheckNamesAScanClockOutOfRangeAndTimeStampsThatGoBackwards) {
  testing::LidFields clock = testing::twoTraceFile(3);
  clock.elapsedTicks = 2147483600;
  clock.windowLength = -1;
  folder.write("clock.lid", buildLid(clock));
  const RunResult r = lidtool(folder, {"check", "clock.lid"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "clock.lid: elapsedTicks 2147483600 is outside 0..131072000\n"
            "clock.lid: windowLength -1 is outside 0..131072000\n");

  // Ticks 2, 6, 4, 8, 1: saved in the X-Y display's X order.
  testing::LidFields sorted = testing::twoTraceFile(5);
  sorted.ticks = {2, 6, 4, 8, 1};
  folder.write("sorted.lid", buildLid(sorted));
  const RunResult order = lidtool(folder, {"check", "sorted.lid"});
  EXPECT_EQ(order.status, 1);
  EXPECT_EQ(order.output,
            "sorted.lid: sampleTicks[3] 4 is earlier than sampleTicks[2] 6: the time stamps go "
            "backwards (2 times)\n");
}

TEST_F(LidtoolFiles, InfoAndCsvRefuseADamagedFileAndWriteNothing) {
  const std::string said =
      "lidtool: bad.lid: nextIndex 5000 is outside 1..4001\n"
      "lidtool: bad.lid: windowIndex 0 is outside 1..10\n";
  const RunResult csv = lidtool(folder, {"csv", "bad.lid", "-o", "x.csv"});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.output, said);
  EXPECT_FALSE(folder.exists("x.csv"));
  const RunResult info = lidtool(folder, {"info", "bad.lid"});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.output, said);
}

TEST(Lidtool, AFileThatCannotBeReadIsNamedWithTheReason) {
  TempFolder folder("lidtool");
  std::filesystem::create_directory(folder / "data.lid");
  folder.write("big.lid", std::string(64185, '\0'));
  // A file of a gigabyte, sparse: refused by its size without being read.
  folder.write("huge.lid", "");
  std::filesystem::resize_file(folder / "huge.lid", 1ull << 30);
  // The largest sound file: three traces of 4000 samples.
  testing::LidFields full = twoTraceFile(4000);
  full.recordedCount = 3;
  full.quantity = {3, 5, 7, 11};
  full.quantityTrace[6] = 3;
  full.traces[2].assign(4000, 1.5f);
  folder.write("full.lid", buildLid(full));
  ASSERT_EQ(std::filesystem::file_size(folder / "full.lid"), 64184u);

  struct Case {
    std::string file, said;
  } cases[] = {
      {"missing.lid", "lidtool: missing.lid: No such file or directory\n"},
      {"data.lid", "lidtool: data.lid: is a folder, not a data file\n"},
      {"big.lid", "lidtool: big.lid: longer than a data file can be (at most 64184 bytes)\n"},
      {"huge.lid", "lidtool: huge.lid: longer than a data file can be (at most 64184 bytes)\n"},
      // A device has no size to look at: it is read up to the bound only.
      {"/dev/zero", "lidtool: /dev/zero: longer than a data file can be (at most 64184 bytes)\n"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"info", "csv", "check"}) {
      SCOPED_TRACE(c.file + " " + command);
      const RunResult r = lidtool(folder, {command, c.file});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output, c.said);
    }
  }
  const RunResult r = lidtool(folder, {"check", "full.lid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "full.lid: ok\n");
}

TEST(Lidtool, InfoListsASettingsFileInWords) {
  TempFolder folder("lidtool");
  folder.write("setup.lia", testing::buildLia(testing::LiaFields{}));
  folder.write("SETUP2.LIA", testing::buildLia(testing::LiaFields{}));
  for (const char* file : {"setup.lia", "SETUP2.LIA"}) {
    const RunResult r = lidtool(folder, {"info", file});
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* line :
         {"saved        07-04-31 13:45:09\n", "sensitivity  50 \xC2\xB5V full scale\n",
          "TC1          1 s\n", "Rel          on, offset 0.00125 V\n"}) {
      EXPECT_NE(r.output.find(line), std::string::npos) << line << " in\n" << r.output;
    }
  }
  // A settings file holds no samples.
  const RunResult csv = lidtool(folder, {"csv", "setup.lia"});
  EXPECT_EQ(csv.status, 2);
  EXPECT_NE(csv.output.find("setup.lia is a settings file, which holds no samples"),
            std::string::npos)
      << csv.output;
}

TEST(Lidtool, CheckOfASettingsFileNamesWhatTheRecallRefusesOneLineAFault) {
  TempFolder folder("lidtool");
  using testing::LiaFields;
  struct Case {
    const char* file;
    std::string bytes;
    int status;
    std::string said;
  };
  LiaFields twoFaults;
  twoFaults.tc1 = 12;
  twoFaults.dynamicReserve = 0;
  LiaFields unsendable;  // an offset in use whose text would end the command early
  unsendable.offsetText = "1.2$;     ";
  LiaFields unused = unsendable;  // the same text while "O" answered 0: never sent
  unused.oValue = 0;
  const std::string sound = testing::buildLia(LiaFields{});
  const Case cases[] = {
      {"sound.lia", sound, 0, "sound.lia: ok\n"},
      {"unused.lia", testing::buildLia(unused), 0, "unused.lia: ok\n"},
      {"two.lia", testing::buildLia(twoFaults), 1,
       "two.lia: tc1 12 is outside 1..11\ntwo.lia: dynamicReserve 0 is outside 1..3\n"},
      {"dollar.lia", testing::buildLia(unsendable), 1,
       "dollar.lia: offsetText \"1.2$;     \" cannot be sent\n"},
      {"short.lia", sound.substr(0, 63), 1, "short.lia: the file has 63 bytes, not 64\n"},
      {"long.lia", sound + "x", 1,
       "lidtool: long.lia: longer than a settings file can be (at most 64 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    folder.write(c.file, c.bytes);
    const RunResult r = lidtool(folder, {"check", c.file});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.said);
  }
  // info refuses a damaged file with the same faults, on standard error.
  const RunResult info = lidtool(folder, {"info", "two.lia"});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.output,
            "lidtool: two.lia: tc1 12 is outside 1..11\n"
            "lidtool: two.lia: dynamicReserve 0 is outside 1..3\n");
}

TEST(Lidtool, ABadCommandLineIsRefusedWithStatus2) {
  TempFolder folder("lidtool");
  folder.write("a.lid", buildLid(twoTraceFile(1)));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{}, "no command given"},
      {{"show", "a.lid"}, "unknown command \"show\""},
      {{"info"}, "info needs a data file"},
      {{"check", "a.lid", "b.lid"}, "\"b.lid\" is one too many"},
      {{"check", "a.lid", "-o", "x.csv"}, "-o belongs to csv only"},
      {{"csv", "a.lid", "-o"}, "-o needs the name of the CSV file"},
      {{"csv", "a.lid", "-o", "x.csv", "-o", "y.csv"}, "-o given twice"},
      {{"csv", "-x", "a.lid"}, "unknown option \"-x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult r = lidtool(folder, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.rfind("lidtool: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("lidtool --help"), std::string::npos) << r.output;
  }
  EXPECT_FALSE(folder.exists("x.csv"));
}

TEST(Lidtool, HelpListsTheCommands) {
  TempFolder folder("lidtool");
  for (const char* flag : {"--help", "-h"}) {
    const RunResult r = lidtool(folder, {flag});
    EXPECT_EQ(r.status, 0);
    for (const char* text : {"info FILE.lid", "info FILE.lia", "csv FILE.lid [-o OUT.csv]",
                             "check FILE.lid", "check FILE.lia"}) {
      EXPECT_NE(r.output.find(text), std::string::npos) << text << " in\n" << r.output;
    }
  }
}

TEST(Lidtool, AReaderThatGoesAwayIsAWriteErrorNotAKill) {
  // Given a full memory's CSV (far more than a pipe holds) written into a pipe whose reading
  // end is closed, with SIGPIPE at its default,
  TempFolder folder("lidtool");
  folder.write("full.lid", buildLid(twoTraceFile(4000)));
  const std::string program = std::string(PX730_BIN_DIR) + "/lidtool";
  const std::string file = (folder / "full.lid").string();
  const std::string errors = (folder / "stderr").string();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(ends[1], 1);
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::execl(program.c_str(), "lidtool", "csv", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  // then lidtool ends by itself with status 1 and says why.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(folder.read("stderr"), "lidtool: standard output: cannot write: Broken pipe\n");
}

}  // namespace
}  // namespace px
