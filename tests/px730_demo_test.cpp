// The demonstration the run command plays where there is no display (scripts/demo.script):
// it stores its scan, the stored file exports to CSV, and the plot recalled from the file
// after Reset Scan is the plot that was scanned.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/lid_reader.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::TempFolder;

TEST(Px730Demo, TheScriptedDemonstrationStoresRecallsAndExportsItsScan) {
  TempFolder folder("px730_demo");
  folder.write("PX730.CFG", testing::demoConfig());
  const std::string script = std::string(PX730_SOURCE_DIR) + "/scripts/demo.script";
  const testing::RunResult run =
      testing::runProgram("px730", {"--script", script, "--log", "run.log"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.output;
  const testing::RunResult csv =
      testing::runProgram("lidtool", {"csv", "DEMO.lid", "-o", "DEMO.csv"}, folder.path());
  ASSERT_EQ(csv.status, 0) << csv.output;

  const testing::RunResult check =
      testing::runProgram("lidtool", {"check", "DEMO.lid"}, folder.path());
  EXPECT_EQ(check.status, 0) << check.output;
  const testing::LidRead lid = testing::readLid(folder.read("DEMO.lid"));
  ASSERT_TRUE(lid.ok);
  EXPECT_GT(lid.ticks.size(), 250u) << "30 s at 10 samples a second";
  std::istringstream rows(folder.read("DEMO.csv"));
  std::string line;
  std::getline(rows, line);
  EXPECT_EQ(line, "index,ticks,time_s,output_V");
  size_t n = 0;
  while (std::getline(rows, line)) {
    ASSERT_EQ(line.substr(0, line.find(',')), std::to_string(n + 1));
    ++n;
  }
  EXPECT_EQ(n, lid.ticks.size());

  // The recalled plot shows the scanned window's samples again. (On this adaptor the live
  // plot's scrolling and a fresh redraw may put a dot a pixel apart, so the dots are counted.)
  const testing::Picture scan = testing::pictureOf(folder / "px730-demo-scan.png");
  const testing::Picture recalled = testing::pictureOf(folder / "px730-demo-recalled.png");
  ASSERT_EQ(scan.width, recalled.width);
  const auto dots = [](const testing::Picture& p) {
    int n = 0;
    for (int y = 46 * 350 / 348; y <= 214 * 350 / 348; ++y)
      for (int x = 48 * 640 / 720; x <= 671 * 640 / 720; ++x) n += p.at(x, y) != 0;
    return n;
  };
  EXPECT_GT(dots(scan), 100) << "the scan drew its trace";
  EXPECT_NEAR(dots(recalled), dots(scan), dots(scan) / 10) << "the recalled plot shows it again";
  EXPECT_TRUE(folder.exists("px730-demo-store.png"));
}

}  // namespace
}  // namespace px
