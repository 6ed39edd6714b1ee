// The Other menu as a user meets it, in scripted runs against the demonstration instrument:
// Exit to DOS asks with "No" preselected, "No" goes back, "Yes" ends the program with its
// console line and no rescue file (the user gave the samples up); and a scan printed with
// F10 F2 is, byte for byte, the page the rules give for the samples of the run's log, which
// prn2png then shows with the trace and the time ticks where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/event_log.h"
#include "support/expected_printout.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

constexpr uint32_t kWhite = 0xFFFFFF;

// The title, then the demonstration notice, which any key ends.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

RunResult runScript(const TempFolder& folder, const std::string& script,
                    const std::vector<std::string>& options = {}, const std::string& env = "") {
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script", script);
  std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
  args.insert(args.end(), options.begin(), options.end());
  RunResult r = testing::runProgram("px730", args, folder.path(), env);
  testing::expectNoSanitizerReport(r);
  return r;
}

// Device column and row of a drawing-space position on the 640 x 350 default adaptor.
int devX(int x) {
  return x * 640 / 720;
}
int devY(int y) {
  return y * 350 / 348;
}

// The share of white pixels in the cells of a text of n characters at (x, y): some for any
// text drawn.
double whiteShare(const Picture& shot, int x, int y, int n) {
  int white = 0, all = 0;
  for (int py = devY(y) - 9; py <= devY(y); ++py) {
    for (int px = devX(x); px < devX(x + 9 * n); ++px) {
      white += shot.at(px, py) == kWhite;
      ++all;
    }
  }
  return static_cast<double>(white) / all;
}

// Whether the text cells at (x, y) stand on the pen colour (white): their top row, which the
// glyphs leave blank, shows the cell's ground (11 rows above the baseline in the 14-row font).
bool highlighted(const Picture& shot, int x, int y, int n) {
  for (int px = devX(x); px < devX(x + 9 * n); ++px) {
    if (shot.at(px, devY(y) - 11) != kWhite) return false;
  }
  return true;
}

bool anyFolderEntryStartsWith(const TempFolder& folder, const std::string& prefix) {
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
    if (e.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

TEST(Px730Other, ExitToDosOffersNoFirstAndYesEndsTheProgramWithoutARescueFile) {
  TempFolder folder("px730_exit");
  // A short scan leaves unsaved samples; F10 F8: the confirmation, "No"; F8 again, Left to
  // "Yes", <CR>.
  const RunResult r = runScript(
      folder, kPastTheNotice +
                  "key F1\nwait 3\nkey F1\nwait 1\nkey F10\nwait 1\n"
                  "key F8\nwait 1\nshot confirm.png\nkey Enter\nwait 1\nshot back.png\n"
                  "key F8\nwait 1\nkey Left\nwait 0.5\nshot yes.png\nkey Enter\nwait 2\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.ends_with("End of PX730 Program\n")) << r.output;
  EXPECT_EQ(r.output.find("unsaved"), std::string::npos) << r.output;
  EXPECT_FALSE(anyFolderEntryStartsWith(folder, "RESCUE"));
  EXPECT_FALSE(folder.exists("PX730.JNL")) << "the journal is gone";

  const std::vector<testing::LogEvent> log = testing::readLogEvents(folder / "run.log");
  ASSERT_FALSE(testing::loggedSamples(log).empty()) << "the scan took samples";
  EXPECT_EQ(log.back().text, "console End of PX730 Program");

  const Picture confirm = testing::pictureOf(folder / "confirm.png");
  EXPECT_GT(whiteShare(confirm, 450, 300, 3), 0.05) << "\"Yes\" drawn";
  EXPECT_FALSE(highlighted(confirm, 450, 300, 3)) << "\"Yes\" normal";
  EXPECT_TRUE(highlighted(confirm, 520, 300, 2)) << "\"No\" highlighted";
  EXPECT_GT(whiteShare(confirm, 370, 300, 8), 0.05) << "\"Confirm:\" drawn";
  const Picture back = testing::pictureOf(folder / "back.png");
  EXPECT_GT(whiteShare(back, 414, 343, 28), 0.05) << "the Other menu again";
  EXPECT_FALSE(highlighted(back, 520, 300, 2)) << "the confirmation gone";
  const Picture yes = testing::pictureOf(folder / "yes.png");
  EXPECT_TRUE(highlighted(yes, 450, 300, 3)) << "\"Yes\" highlighted after Left";
  EXPECT_FALSE(highlighted(yes, 520, 300, 2));
}

// The output of trace 1 as logged ("%.7g" of the stored float, which reads back exactly for
// the instrument's three-digit values).
float loggedValue(const std::string& text) {
  return std::strtof(text.c_str(), nullptr);
}

std::string twoDigits(long v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

TEST(Px730Other, APrintedScanIsThePageItsSamplesGiveAndPrn2pngShowsIt) {
  TempFolder folder("px730_print");
  // 20 s of scan at 9.1 Hz, stopped; F10 F2 prints it to the sink the test names.
  const RunResult r = runScript(folder,
                                kPastTheNotice +
                                    "key F1\nwait 20\nkey F1\nwait 1\nkey F10\nwait 1\nkey F2\n"
                                    "wait 1\nkey Esc\nwait 1\n",
                                {"--start", "2031-03-04T05:06:07"},
                                "PX730_PRN=" + testing::shellQuote((folder / "scan.prn").string()));
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(folder.exists("scan.prn"));

  // What the page must be, from the log: the samples and the moment F2 was taken.
  const std::vector<testing::LogEvent> log = testing::readLogEvents(folder / "run.log");
  testing::PrintedArray output;
  std::vector<int32_t> ticks;
  double printedAt = -1;
  for (const testing::LogEvent& e : log) {
    testing::LoggedSample s;
    if (testing::parseSample(e, s)) {
      ticks.push_back(static_cast<int32_t>(s.ticks));
      output.values.push_back(loggedValue(s.v1));
    }
    if (e.text == "key F2") printedAt = e.time;
  }
  ASSERT_GE(ticks.size(), 170u);
  ASSERT_GE(printedAt, 0);
  // The demonstration instrument's sensitivity is 5 uV (code 9): the output is scaled from
  // -5 uV over 10 uV, 1 uV a division.
  output.origin = -5.0e-6f;
  output.span = 2 * 5.0e-6f;
  output.perDivision = "  1.00E-06/div";
  output.yMin = "Y min =  -5.000E-06";
  testing::PrintoutInput in;
  in.windowLength = 277;  // display window 2 on this layout
  in.ticks = ticks;
  in.slot1 = &output;
  const float elapsed = static_cast<float>(ticks.back() - ticks.front()) / 18.2065f;
  ASSERT_EQ(testing::printoutDivision(elapsed), 2.0) << "about 20 s: 2 s a division";
  in.timeAxis = "Time Axis =    2.0    sec/div";
  const long second = 5 * 3600 + 6 * 60 + 7 + static_cast<long>(std::floor(printedAt));
  in.date = "03-04-31";
  in.time =
      twoDigits(second / 3600) + ":" + twoDigits(second / 60 % 60) + ":" + twoDigits(second % 60);
  const std::string page = folder.read("scan.prn");
  EXPECT_EQ(page, testing::expectedPrintout(in));

  // The picture: the page with the header starts it; ten line feeds of 12 rows lie above the
  // top border, whose rows are 120..127, and data line n takes rows 128 + 8 n ...
  const RunResult shown = testing::runProgram("prn2png", {"scan.prn", "scan.png"}, folder.path());
  ASSERT_EQ(shown.status, 0) << shown.output;
  const Picture paper = testing::pictureOf(folder / "scan.png");
  ASSERT_EQ(paper.width, 480);
  constexpr int kFirstDataRow = 128;
  const float ticksPerLine = 277.0f / 63.0f;
  std::set<std::pair<int, int>> dots;
  int lastRow = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const float position = static_cast<float>(ticks[i]) / ticksPerLine;
    const int n = static_cast<int>(position);
    const int row = kFirstDataRow + 8 * n + static_cast<int>(8.0f * (position - n));
    const int column = testing::printoutColumn(output.values[i], output.origin, output.span);
    dots.insert({99 + column, row});
    lastRow = std::max(lastRow, row);
  }
  ASSERT_LT(lastRow + 16, paper.height);
  // ... and inside the frame there is ink exactly at the samples' dots.
  const int lastDataRow = kFirstDataRow + 8 * (static_cast<int>(ticks.back() / ticksPerLine) + 1);
  int mismatches = 0;
  for (int y = kFirstDataRow; y < lastDataRow; ++y) {
    for (int x = 100; x <= 469; ++x) {
      const bool ink = paper.at(x, y) != kWhite;
      mismatches += ink != dots.contains({x, y});
    }
    EXPECT_NE(paper.at(99, y), kWhite) << "the left frame at row " << y;
    EXPECT_NE(paper.at(470, y), kWhite) << "the right frame at row " << y;
  }
  EXPECT_EQ(mismatches, 0);
  // The time ticks: 2 s are 36.4 ticks, 8.28 lines, 66 dot rows; one in the margin columns
  // 94..99 on every 66th row from the first data row, nothing else there.
  std::vector<int> tickRows;
  for (int y = kFirstDataRow; y < lastDataRow; ++y) {
    if (paper.at(93, y) != kWhite) tickRows.push_back(y - kFirstDataRow);
    for (int x = 93; x <= 98; ++x) {
      ASSERT_EQ(paper.at(x, y) != kWhite, paper.at(93, y) != kWhite) << x << "," << y;
    }
    ASSERT_EQ(paper.at(92, y), kWhite);
  }
  std::vector<int> expectedTicks;
  for (int dot = 0; dot < lastDataRow - kFirstDataRow - 8; dot += 66) expectedTicks.push_back(dot);
  EXPECT_EQ(tickRows, expectedTicks);
}

}  // namespace
}  // namespace px
