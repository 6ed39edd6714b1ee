// The live CSV in process: a file that cannot be made is said once on the console and in the
// window's title, and a later file that can be made clears the title; a new memory that
// already holds samples (a recall) starts its file with all of them.
#include "files/live_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory_state.h"
#include "core/window_title.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class LiveCsvTest : public ::testing::Test {
 protected:
  LiveCsvTest() {
    csv_ = std::make_unique<LiveCsv>(folder_ / "sub" / "live.csv");
    attachLiveCsv(p(), *csv_);
  }
  Program& p() { return screen_.p; }
  // Samples up to n of the output in trace 1, three ticks apart, as the tick handler stores
  // them.
  void scan(int n, bool stored = true) {
    TraceStore& t = p().store;
    t.quantity[1] = kOutput;
    for (int i = t.nextIndex; i <= n; ++i) {
      t.sampleTicks[i] = 3 * i;
      t.trace[1][i] = -0.25f * static_cast<float>(i);
      t.nextIndex = static_cast<int16_t>(i + 1);
      if (stored) noteSampleStored(p(), i);
    }
  }
  // The CSV's rows as (ticks, value) and its line count.
  void expectRows(const fs::path& file, int n) {
    std::istringstream in(testing::readFile(file));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "index,ticks,time_s,output_V");
    int rows = 0;
    while (std::getline(in, line)) {
      ++rows;
      std::istringstream cells(line);
      std::vector<std::string> f;
      for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
      ASSERT_EQ(f.size(), 4u) << line;
      EXPECT_EQ(std::atoi(f[0].c_str()), rows);
      EXPECT_EQ(std::atoi(f[1].c_str()), 3 * rows);
      EXPECT_EQ(std::strtof(f[3].c_str(), nullptr), -0.25f * static_cast<float>(rows)) << line;
    }
    EXPECT_EQ(rows, n) << file;
  }

  TempFolder folder_{"live_csv"};
  testing::TestScreen screen_;
  std::unique_ptr<LiveCsv> csv_;
};

TEST_F(LiveCsvTest, AFileThatCannotBeMadeIsSaidOnceAndALaterOneThatCanClearsTheTitle) {
  // Given a CSV in a folder that is not there,
  ::testing::internal::CaptureStdout();
  scan(3);
  noteMemoryRenewed(p());
  scan(2);
  const std::string said = ::testing::internal::GetCapturedStdout();
  // then the trouble is said once, with the file's name, and the title keeps it.
  EXPECT_EQ(said.find("live CSV"), said.rfind("live CSV")) << said;
  EXPECT_NE(said.find((folder_ / "sub" / "live.csv").string()), std::string::npos) << said;
  EXPECT_NE(composeWindowTitle(p()).find("CSV"), std::string::npos) << composeWindowTitle(p());

  // When the folder is made and the memory starts anew, the next file is written and the
  // title no longer speaks of trouble.
  fs::create_directory(folder_ / "sub");
  p().store.nextIndex = 1;
  noteMemoryRenewed(p());
  scan(4);
  EXPECT_EQ(composeWindowTitle(p()).find("CSV"), std::string::npos) << composeWindowTitle(p());
  expectRows(folder_ / "sub" / "live.csv", 4);
}

TEST_F(LiveCsvTest, ANewMemoryThatHoldsSamplesStartsItsFileWithAllOfThem) {
  fs::create_directory(folder_ / "sub");
  scan(2);
  // A recall brings a memory of five samples; the scan goes on to seven.
  p().store.nextIndex = 1;
  scan(5, false);
  noteMemoryRenewed(p());
  scan(7);
  expectRows(folder_ / "sub" / "live.csv", 2);
  expectRows(folder_ / "sub" / "live-2.csv", 7);
}

}  // namespace
}  // namespace px
