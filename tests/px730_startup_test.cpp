// PX730's start-up as a user meets it: the console lines without or with a damaged
// configuration file, the adaptor report, the greeting in the log, and the title, main
// screen and demonstration notice in screenshots of scripted runs.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "support/event_log.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

// Filled in before main runs, so demoConfig() must not depend on a global that another source file
// initialises.
const std::string kDemoConfig = testing::demoConfig();

// Runs px730 with a script in the folder.
RunResult runScript(const TempFolder& folder, const std::string& script,
                    std::vector<std::string> extra = {}) {
  // The script, the log and the pictures share this folder under relative names, so a test reads
  // back run.log and its shots from the same TempFolder.
  folder.write("run.script", script);
  std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
  args.insert(args.end(), extra.begin(), extra.end());
  return testing::runProgram("px730", args, folder.path());
}

Picture picture(const TempFolder& folder, const std::string& name) {
  return testing::pictureOf(folder / name);
}

// The colour at a drawing-space position on the 640 x 350 default adaptor.
uint32_t egaAt(const Picture& p, int x, int y) {
  // Multiplying before dividing matters, as 640 / 720 alone is 0 in integers. The result is cut,
  // not rounded: (205, 104) becomes (182, 104). With 350 device rows for 348 drawing rows some are
  // skipped: y 173 gives row 173 and y 174 gives row 175.
  return p.at(x * 640 / 720, y * 350 / 348);
}

// True when some pixel of the drawing-space rectangle has the colour.
bool anyIn(const Picture& p, int left, int top, int right, int bottom, uint32_t rgb,
           bool mapped = true) {
  // All four edges are inclusive. With mapped false the coordinates are taken as device pixels. A
  // rectangle with its edges swapped holds no pixels and gives false, so an EXPECT_FALSE on it
  // would pass without checking anything.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if ((mapped ? egaAt(p, x, y) : p.at(x, y)) == rgb) return true;
  return false;
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0xFFFF55;
constexpr uint32_t kLightGreen = 0x55FF55, kMagenta = 0xFF55FF;

TEST(Px730Startup, WithoutAConfigurationFileItSaysSoAndStops) {
  TempFolder folder("px730_nocfg");
  // No script: a normal run, which must not get as far as opening a window.
  RunResult r = testing::runProgram("px730", {}, folder.path(), "env -u DISPLAY");
  // The whole output is compared, so one extra line, such as the adaptor report, fails the test.
  EXPECT_EQ(r.output,
            "Cannot Find PX730.CFG\nUse PX7CFG.EXE to Create a Configuration File\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(r.status, 1);
}

struct DamagedFile {
  std::string contents;
  // One line without its line end; the test appends that and the Stop line.
  std::string message;
};

// Each case writes its contents as PX730.CFG and expects the run to end before graphics start.
class Px730DamagedConfig : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(Px730DamagedConfig, EndsWithAMessageNamingTheRecord) {
  TempFolder folder("px730_badcfg");
  folder.write("PX730.CFG", GetParam().contents);
  RunResult r = runScript(folder, "wait 5\n");
  EXPECT_EQ(r.status, 1) << r.output;
  // Text may come before the message, but the Stop line must follow it directly, so the message
  // has to match right up to its end.
  EXPECT_NE(r.output.find(GetParam().message + "\nStop - Program terminated.\n"), std::string::npos)
      << r.output;
  // The adaptor lines that Px730SwitchReport expects all contain this word, so its absence shows
  // that the report was not reached.
  EXPECT_EQ(r.output.find("Adaptor"), std::string::npos) << "graphics must not have started";
}

// Numeric fields are five columns wide: in "    4   x0", columns 6-10 hold "   x0". Four such
// fields fill columns 1-20 of record 1, which puts the drive letter in column 21. The colour case
// ends its lines with a bare \n and must still get as far as record 3, so both line endings have
// to be accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Px730DamagedConfig,
    ::testing::Values(
        DamagedFile{
            "    4   x0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n",
            "PX730.CFG record 1: field 2 (columns 6-10, \"   x0\") is not a whole number"},
        DamagedFile{"    4    0    0    0C\r\n49152  696    0    0\r\n",
                    "PX730.CFG record 3 is missing"},
        DamagedFile{"    4    0    0    0C\n49152  696    0    0\n    0   15   99   11   14\n",
                    "PX730.CFG record 3: colour 99 is outside 0..15"},
        DamagedFile{"", "PX730.CFG record 1 is missing"},
        // A byte the terminal would act on is shown, never sent to it.
        DamagedFile{
            "    4  \x1b 0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n",
            "PX730.CFG record 1: field 2 (columns 6-10, \"  \\x1B 0\") is not a whole number"},
        DamagedFile{
            "    4    0    0    0/\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n",
            "PX730.CFG record 1: the data drive (column 21, \"/\") is not a letter A-Z"}));

// A file of one huge line is a damaged first record, found without reading the file into
// memory.
TEST(Px730Startup, AHundredMegabyteOneLineConfigurationNamesRecordOneInBoundedMemory) {
  TempFolder folder("px730_hugecfg");
  // resize_file needs an existing file, so an empty one is made first.
  folder.write("PX730.CFG", "");
  // 100u << 20 is 104,857,600 bytes with no line end among them, so record 1 runs on past its
  // limit of 255 characters.
  std::filesystem::resize_file(folder / "PX730.CFG", 100u << 20);  // sparse: NUL bytes
  RunResult r = runScript(folder, "wait 5\n");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("PX730.CFG record 1 is longer than 255 characters\n"
                          "Stop - Program terminated.\n"),
            std::string::npos)
      << r.output;
  rusage children{};
  // ru_maxrss is the peak of the largest child waited for so far, in kB on Linux. Programs run by
  // earlier tests in the same process count too, so the limit below holds for them as well.
  getrusage(RUSAGE_CHILDREN, &children);
  // 64 * 1024 kB is 64 MiB, well under the file's 100 MiB, so a program that held the whole file
  // in memory would exceed it.
  EXPECT_LT(children.ru_maxrss, 64 * 1024) << "kB at most in the largest child: the file was read";
}

struct SwitchReport {
  std::string switchText;
  // The leading space is part of the expected text.
  std::string adaptorLine;
};

class Px730SwitchReport : public ::testing::TestWithParam<SwitchReport> {};

TEST_P(Px730SwitchReport, PrintsTheChosenAdaptorAndNoMouse) {
  TempFolder folder("px730_switch");
  folder.write("PX730.CFG", kDemoConfig);
  RunResult r = runScript(folder, "quit\n", {GetParam().switchText});
  EXPECT_EQ(r.status, 0) << r.output;
  // rfind with position 0 can match only at the very start, so this is a "starts with" check: the
  // report must come first, after one blank line, and anything may follow it.
  EXPECT_EQ(
      r.output.rfind("\n" + GetParam().adaptorLine + "\n *** No mouse ports located ***\n\n", 0),
      0u)
      << r.output;
}

// /Q and /E:4 must give the same 640x350 line. /h is in lower case here, while the Hercules test
// passes /H, so both spellings are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, Px730SwitchReport,
    ::testing::Values(SwitchReport{"/h", " Hercules Monochrome Adaptor, 720x348 monochrome"},
                      SwitchReport{"/E:9", " IBM Enhanced Graphics Adaptor, 640x200 16-color"},
                      SwitchReport{"/Q", " IBM Enhanced Graphics Adaptor, 640x350 16-color"},
                      SwitchReport{"/E:4", " IBM Enhanced Graphics Adaptor, 640x350 16-color"},
                      SwitchReport{"/C:2", " IBM Color Graphics Adaptor, 320x200 4-color"}));

TEST(Px730Startup, GreetsTheInstrumentShowsTheTitleThenTheMainScreenAndTheNotice) {
  TempFolder folder("px730_demo");
  folder.write("PX730.CFG", kDemoConfig);
  // The shots fall at 1 s (title), 3 s (notice) and 3.5 s (after the key). Changing one wait moves
  // every later shot.
  RunResult r = runScript(folder,
                          "wait 1\nshot title.png\n"
                          "wait 2\nshot notice.png\n"
                          "key a\nwait 0.5\nshot main.png\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("End of PX730 Program"), std::string::npos) << r.output;

  std::string log = folder.read("run.log");
  // The five entries are searched for as one string, so their order and their 0.000 stamps are
  // fixed and no other entry may come between them.
  EXPECT_NE(log.find("0.000 send \"\"\n0.000 send \"\"\n0.000 send \"w0;j13\"\n"
                     "0.000 send \"b\"\n0.000 reply \"0\"\n"),
            std::string::npos)
      << log;

  // The title: the centred panel in trace 3's colour with "P X 7 3 0" on it.
  Picture title = picture(folder, "title.png");
  EXPECT_EQ(egaAt(title, 205, 104), kYellow);
  EXPECT_TRUE(anyIn(title, 320, 110, 400, 120, 0x0000AA)) << "title text on the panel";
  // This rectangle contains (2, 252), where the logo box is magenta once the main screen is drawn.
  EXPECT_FALSE(anyIn(title, 0, 250, 133, 277, kMagenta)) << "no main screen yet";

  // The main screen with the notice over the plot.
  Picture notice = picture(folder, "notice.png");
  EXPECT_EQ(egaAt(notice, 205, 104), kWhite) << "the panel in the foreground colour";
  EXPECT_TRUE(anyIn(notice, 279, 110, 441, 123, kBlack)) << "Demonstration Mode";
  EXPECT_TRUE(anyIn(notice, 248, 170, 473, 180, kBlack)) << "Press any Key to Continue";

  // Any key removed the notice; the plot is empty and the rest of the screen is drawn.
  Picture main = picture(folder, "main.png");
  // The notice's panel covered (205, 104), which lies in this rectangle, so a panel that was not
  // erased would fail here or on the white check below.
  EXPECT_FALSE(anyIn(main, 50, 48, 669, 212, kYellow));
  EXPECT_FALSE(anyIn(main, 50, 48, 669, 212, kWhite)) << "the plot interior is empty";
  EXPECT_EQ(egaAt(main, 300, 45), kWhite) << "plot frame";
  EXPECT_TRUE(anyIn(main, 215, 3, 287, 13, kWhite)) << "Not Full";
  EXPECT_EQ(egaAt(main, 2, 252), kMagenta) << "logo box";
  EXPECT_TRUE(anyIn(main, 27, 229, 53, 239, kWhite)) << "t =";
  EXPECT_TRUE(anyIn(main, 279, 229, 432, 239, kWhite)) << "sec/div";
  EXPECT_TRUE(anyIn(main, 0, 46, 46, 220, kLightGreen)) << "trace 1's Y axis labels";
  EXPECT_EQ(egaAt(main, 482, 257), kWhite) << "the menu's key column";
  EXPECT_TRUE(anyIn(main, 590, 260, 680, 270, kWhite)) << "X-Y Format";
  // Drawing columns 365 and 366 fall on neighbouring device columns, 324 and 325, so one lit and
  // one dark pixel show the dots.
  EXPECT_EQ(egaAt(main, 365, 273), kWhite) << "dotted rule";
  EXPECT_EQ(egaAt(main, 366, 273), kBlack) << "dotted rule";
}

// F12 anywhere: the screen as a picture in the working folder, named by the date and time,
// with a short beep; the program never sees the key.
TEST(Px730Startup, F12WritesTheScreenAsAPictureNamedByTheTime) {
  TempFolder folder("px730_f12");
  folder.write("PX730.CFG", kDemoConfig);
  // main.png is taken just before the first F12 and compared with both pictures, so the screen
  // must stay unchanged through the last two key presses.
  RunResult r = runScript(folder,
                          "wait 4\nkey Enter\nwait 1\nshot main.png\nkey F12\nwait 1\n"
                          "key F12\nwait 0.5\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const Picture shot = picture(folder, "main.png");
  // The virtual clock starts at 09:00:00 on 30 December 2026; the keys come 5 s and 6 s in.
  for (const char* name : {"PX730-20261230-090005.png", "PX730-20261230-090006.png"}) {
    ASSERT_TRUE(folder.exists(name)) << name;
    const Picture f12 = picture(folder, name);
    ASSERT_EQ(f12.width, shot.width);
    ASSERT_EQ(f12.height, shot.height);
    EXPECT_TRUE(f12.rgb == shot.rgb) << name << " differs from the screen";
  }
  const std::vector<std::string> events =
      testing::eventTexts(testing::readLogEvents(folder / "run.log"));
  const auto at = std::find(events.begin(), events.end(), "picture PX730-20261230-090005.png");
  ASSERT_NE(at, events.end());
  // at[1] below reads the event after the picture, so there has to be one.
  ASSERT_NE(at + 1, events.end());
  EXPECT_EQ(at[-1], "key F12");
  EXPECT_EQ(at[1], "beep") << "a beep right after the picture";
}

// A quit right after keys ends the run only once the program has taken them all.
TEST(Px730Startup, QuitRightAfterF12LeavesItsPicture) {
  TempFolder folder("px730_f12_quit");
  folder.write("PX730.CFG", kDemoConfig);
  RunResult r = runScript(folder, "wait 4\nkey Enter\nwait 1\nkey F12\nquit\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // The name follows from the waits before the key, 4 s + 1 s after 09:00:00.
  EXPECT_TRUE(folder.exists("PX730-20261230-090005.png"));
  const std::vector<std::string> events =
      testing::eventTexts(testing::readLogEvents(folder / "run.log"));
  EXPECT_NE(std::find(events.begin(), events.end(), "picture PX730-20261230-090005.png"),
            events.end());
}

TEST(Px730Startup, EscEndsTheTitleAtOnce) {
  TempFolder folder("px730_esc");
  folder.write("PX730.CFG", kDemoConfig);
  // The shot falls at 1 s, when the run without Esc above still shows the title, so only the key
  // can have brought up the main screen.
  RunResult r = runScript(folder, "wait 0.5\nkey Esc\nwait 0.5\nshot early.png\n");
  ASSERT_EQ(r.status, 0) << r.output;
  Picture early = picture(folder, "early.png");
  EXPECT_EQ(egaAt(early, 2, 252), kMagenta) << "the main screen is up after 1 s";
  EXPECT_EQ(egaAt(early, 205, 104), kWhite) << "with the notice";
}

TEST(Px730Startup, HerculesDrawsEverythingLitOnDark) {
  TempFolder folder("px730_herc");
  folder.write("PX730.CFG", kDemoConfig);
  RunResult r = runScript(folder, "wait 3\nkey a\nwait 0.5\nshot main.png\n", {"/H"});
  ASSERT_EQ(r.status, 0) << r.output;
  Picture main = picture(folder, "main.png");
  // At 720 x 348 drawing space and device pixels are the same, so the checks below use at()
  // directly instead of egaAt.
  ASSERT_EQ(main.width, 720);
  ASSERT_EQ(main.height, 348);
  // ASSERT leaves the test at the first wrong pixel; EXPECT could report up to 250,560 of them.
  for (uint32_t c : main.rgb) ASSERT_TRUE(c == kBlack || c == kWhite) << std::hex << c;
  EXPECT_EQ(main.at(300, 45), kWhite);
  EXPECT_EQ(main.at(2, 252), kWhite) << "logo box lit";
}

struct StopSignal {
  const char* name;
  // The name as kill takes it after the dash, without SIG.
  const char* signal;
};

class Px730StopSignal : public ::testing::TestWithParam<StopSignal> {};

TEST_P(Px730StopSignal, EndsTheProgramAsExitDoes) {
  TempFolder folder("px730_signal");
  folder.write("PX730.CFG", kDemoConfig);
  // Far longer than the 3 s before the signal, so the program is still running its script when the
  // signal arrives. This relies on --clock real below, which makes the wait last in real time.
  folder.write("run.script", "wait 60\n");
  const std::string px730 = std::string(PX730_BIN_DIR) + "/px730";
  // The program runs in the background so that the shell can signal it by $! and then collect its
  // exit status with wait. A program killed by the signal would show 128 plus its number, 143 for
  // TERM or 129 for HUP, so status=0 means that it ended by itself.
  const std::string cmd =
      "cd " + testing::shellQuote(folder.path().string()) + " && (" + testing::shellQuote(px730) +
      " --script run.script --clock real --log run.log & pid=$!; sleep 3; kill -" +
      GetParam().signal + " $pid; wait $pid; echo \"status=$?\") 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // The result of pclose is of no use here, since the shell's last command is echo; the program's
  // status is read from the output.
  pclose(pipe);
  // The two lines must be adjacent, so the farewell is the last thing the program prints.
  EXPECT_NE(output.find("End of PX730 Program\nstatus=0"), std::string::npos) << output;
}

// The generator makes the case name part of the test name, so each name must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Px730StopSignal,
                         ::testing::Values(StopSignal{"Term", "TERM"}, StopSignal{"Hangup", "HUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace px
