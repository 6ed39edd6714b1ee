// PX730 in a real window, as a user who started it from the desktop meets it: the title
// reads out a running scan; when the simulated lock-in is killed mid-scan the window keeps
// the lost-link text and the rescue file's line on a text screen until a key; and a start
// without PX730.CFG and without a terminal shows the error in a message box and ends with
// status 1. Skipped without an X display (run the suite under xvfb-run).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/background_program.h"
#include "support/la320sim_process.h"
#include "support/run_program.h"
#include "support/x_window.h"

namespace px {
namespace {

using testing::BackgroundProgram;
using testing::Clock;
using testing::secondsSince;
using testing::shellOutput;
using testing::TempFolder;

// Selector 1 (COM1), data drive C.
const char* const kSerialConfig =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

std::string windowName(const std::string& window) {
  std::string name = shellOutput("timeout 5 xdotool getwindowname " + window + " 2>/dev/null");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Waits until the window's title matches; the last title seen.
std::string waitForTitle(const std::string& window, const std::regex& wanted, double seconds) {
  const auto start = Clock::now();
  std::string name;
  while (secondsSince(start) < seconds) {
    name = windowName(window);
    if (std::regex_match(name, wanted)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return name;
}

// The rows of ink in the window's picture, one band for each of the text screen's 25 rows
// that holds ink: its top and bottom pixel row and its rightmost ink (a glyph such as "_"
// leaves a gap inside its row, so a row is found by its place, not by gaps). The picture
// is scaled smoothly, so ink is any grey brighter than the background's black; false when
// a pixel is no grey at most as light as the text's (AAAAAAh).
struct InkBand {
  int top, bottom, right;
};
bool inkBands(const std::vector<uint32_t>& pixels, int w, int h, std::vector<InkBand>& bands) {
  constexpr int kRows = 25;
  bands.clear();
  int bandRow = -1;
  for (int y = 0; y < h; ++y) {
    int right = -1;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = pixels[static_cast<size_t>(y) * w + x];
      const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r != g || g != b || r > 0xAA) return false;
      if (r > 0x20) right = x;
    }
    if (right < 0) continue;
    const int row = y * kRows / h;
    if (row != bandRow) bands.push_back({y, y, right});
    bandRow = row;
    bands.back().bottom = y;
    bands.back().right = std::max(bands.back().right, right);
  }
  return true;
}

// The console's lines after the lost-link text's first line (that line included).
std::vector<std::string> linesFrom(const std::string& output, const std::string& first) {
  std::vector<std::string> lines;
  const size_t at = output.find(first);
  if (at == std::string::npos) return lines;
  std::istringstream in(output.substr(at));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool skipWithoutDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display == nullptr || *display == 0;
}
constexpr const char* kNoDisplay =
    "no X display (DISPLAY is unset; Xvfb missing?): the window tests need one";

class Px730WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (skipWithoutDisplay()) GTEST_SKIP() << kNoDisplay;
  }
};

class Px730AdaptorWindowTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (skipWithoutDisplay()) GTEST_SKIP() << kNoDisplay;
  }
};

// On each adaptor layout (the switch: none for 640 x 350, /E:9 for 640 x 200, /H for
// 720 x 348).
TEST_P(Px730AdaptorWindowTest, ALinkKilledMidScanLeavesItsEndingOnTheScreenUntilAKey) {
  TempFolder folder("px730_window_lost");
  folder.write("PX730.CFG", kSerialConfig);
  testing::La320simProcess sim(PX730_BIN_DIR, folder / "la320");
  ASSERT_TRUE(sim.ready());
  std::vector<std::string> args = {"--log", "run.log"};
  if (*GetParam() != 0) args.push_back(GetParam());
  BackgroundProgram px730("px730", args, folder.path(),
                          {"PX730_COM1=" + sim.setting(), "PX730_REPLY_TIMEOUT_MS=300"});
  ASSERT_TRUE(px730.started());
  const std::string mainWindow = testing::findWindow(px730.pid(), "PX730.*", 20);
  ASSERT_FALSE(mainWindow.empty()) << px730.output();
  ASSERT_TRUE(testing::XClient().releaseFocus());

  // The main screen is up once the title reads out the stopped scan.
  const std::string stopped = waitForTitle(mainWindow, std::regex(R"(PX730 - Stop - 0/4000)"), 20);
  ASSERT_EQ(stopped, "PX730 - Stop - 0/4000") << px730.output();
  ASSERT_TRUE(testing::sendKeys(mainWindow, "F1"));
  // The scan of the output: its state, its count and its latest value with the unit.
  const std::regex running(R"(PX730 - Run - ([0-9]+)/4000 - V -?[0-9.]+(e[-+][0-9]+)? V)");
  std::string title;
  for (const auto start = Clock::now(); secondsSince(start) < 20;) {
    title = waitForTitle(mainWindow, running, 20);
    std::smatch m;
    if (std::regex_match(title, m, running) && std::stoi(m[1]) >= 5) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::smatch count;
  ASSERT_TRUE(std::regex_match(title, count, running)) << title;
  EXPECT_GE(std::stoi(count[1]), 5) << title;

  sim.stop(SIGKILL);
  // The window of the text screen (on an adaptor of another size, a new one).
  const std::string window =
      testing::findWindow(px730.pid(), "PX730 - ended: press a key to close", 20);
  ASSERT_FALSE(window.empty()) << px730.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_FALSE(px730.hasEnded()) << "the ending waits for a key\n" << px730.output();

  // Its lines are on standard output as before, and the window shows them: one band of ink
  // for each line that is not blank, from the top, each as long as its line.
  const std::vector<std::string> lines =
      linesFrom(px730.output(), "Communication with the LA320 has been lost!");
  ASSERT_GE(lines.size(), 3u) << px730.output();
  // A line longer than the screen's 80 columns goes on in the next row.
  constexpr size_t kColumns = 80;
  std::vector<std::string> written;
  bool rescueLine = false;
  for (const std::string& line : lines) {
    rescueLine = rescueLine || line.find("RESCUE01.LID") != std::string::npos;
    for (size_t at = 0; at < line.size(); at += kColumns) {
      const std::string row = line.substr(at, kColumns);
      if (row.find_first_not_of(' ') != std::string::npos) written.push_back(row);
    }
  }
  EXPECT_TRUE(rescueLine) << px730.output();
  std::string files;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    files += " " + e.path().filename().string();
  EXPECT_NE(files.find("RESCUE01"), std::string::npos) << files;

  int w = 0, h = 0;
  ASSERT_TRUE(testing::windowSize(window, w, h));
  std::vector<InkBand> bands;
  const auto start = Clock::now();
  bool plain = false;
  do {
    plain = inkBands(testing::XClient().windowPixels(window, w, h), w, h, bands);
  } while ((!plain || bands.size() != written.size()) && secondsSince(start) < 5);
  if (!plain) {
    std::map<uint32_t, int> colours;
    for (uint32_t c : testing::XClient().windowPixels(window, w, h)) ++colours[c];
    std::string seen;
    for (auto [c, n] : colours) seen += " " + std::to_string(c) + "x" + std::to_string(n);
    ADD_FAILURE() << "colours:" << seen << "\n" << px730.output();
  }
  ASSERT_TRUE(plain) << "only the text's grey on black";
  ASSERT_EQ(bands.size(), written.size()) << px730.output();
  // Rows follow each other from the top; each band ends about where its line's last
  // character does, the longest line setting the scale.
  size_t longest = 0;
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i].size() > written[longest].size()) longest = i;
  const double perCharacter =
      (bands[longest].right + 1.0) / static_cast<double>(written[longest].size());
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i]);
    if (i > 0) {
      EXPECT_GT(bands[i].top, bands[i - 1].bottom);
    }
    EXPECT_NEAR(bands[i].right + 1.0, perCharacter * static_cast<double>(written[i].size()),
                perCharacter * 1.5);
  }
  EXPECT_LT(bands.back().bottom, h / 2) << "a few lines at the top of a 25-row screen";

  // The key ends it on its press: the window may be gone before xdotool sends the release,
  // which it then reports as a failure.
  testing::sendKeys(window, "space");
  EXPECT_EQ(px730.waitForExit(10), 1) << px730.output();
}

// The message box: a top-level window named PX730 that is no window of the main program.
std::string messageBoxWindow() {
  const std::string tree = shellOutput("timeout 5 xwininfo -root -tree 2>/dev/null");
  std::istringstream in(tree);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"PX730\": ()") != std::string::npos) {
      const size_t at = line.find("0x");
      return line.substr(at, line.find(' ', at) - at);
    }
  }
  return "";
}

TEST_F(Px730WindowTest, WithoutATerminalAStartUpErrorIsShownInAMessageBox) {
  TempFolder folder("px730_window_box");
  BackgroundProgram px730("px730", {}, folder.path());
  ASSERT_TRUE(px730.started());
  std::string box;
  for (const auto start = Clock::now(); box.empty() && secondsSince(start) < 20;) {
    if (px730.hasEnded()) break;
    box = messageBoxWindow();
    if (box.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(box.empty()) << "no message box\n" << px730.output();
  EXPECT_FALSE(px730.hasEnded()) << "it waits for the box";
  EXPECT_EQ(px730.output(),
            "Cannot Find PX730.CFG\nUse PX7CFG.EXE to Create a Configuration File\n"
            "Stop - Program terminated.\n");
  testing::sendKeys(box, "Return");  // the box may be gone before the key's release
  EXPECT_EQ(px730.waitForExit(10), 1) << px730.output();
}

INSTANTIATE_TEST_SUITE_P(Adaptors, Px730AdaptorWindowTest, ::testing::Values("", "/E:9", "/H"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string s = info.param;
                           return s.empty()   ? std::string("Default")
                                  : s == "/H" ? std::string("Monochrome")
                                              : std::string("Ega200");
                         });

}  // namespace
}  // namespace px
