// The live CSV of the scan, as a user with a notebook meets it: scripted runs against the
// demonstration instrument with PX730_CSV (or --csv) set. Two scans with a Reset Scan between
// them leave two CSV files whose rows are, bit for bit, the samples of the two data files
// stored at their ends; a name taken already is passed over; a CSV that cannot be written is
// said once and the scan goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/lid_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::RunResult;
using testing::TempFolder;

// Past the title and the demonstration notice.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

std::string scanAndSave(double seconds, const std::string& name) {
  return "key F1\nwait " + std::to_string(seconds) +
         "\nkey F1\nwait 1\nkey F4\nwait 0.5\nkey F3\n" + "wait 0.3\ntype " + name +
         "\nkey Enter\nwait 1\nkey Esc\nwait 0.5\n";
}
const std::string kResetScan = "key F9\nwait 1\n";

std::vector<std::vector<std::string>> csvLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    lines.push_back(fields);
  }
  return lines;
}

uint32_t bitsOf(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

// The CSV's rows are the data file's samples: index, ticks, and each non-empty trace's value
// read back as the very float stored.
void expectCsvHoldsTheFile(const std::string& csv, const std::string& lid) {
  const testing::LidRead file = testing::readLid(lid);
  ASSERT_TRUE(file.ok) << "not a whole data file";
  ASSERT_GT(file.nextIndex, 1) << "the scan stored samples";
  const auto lines = csvLines(csv);
  ASSERT_FALSE(lines.empty());
  std::vector<size_t> traces;
  for (size_t k = 0; k < 3; ++k) {
    if (file.quantity[k] != 11) traces.push_back(k);
  }
  ASSERT_EQ(lines[0].size(), 3 + traces.size());
  EXPECT_EQ(std::vector<std::string>(lines[0].begin(), lines[0].begin() + 3),
            (std::vector<std::string>{"index", "ticks", "time_s"}));
  ASSERT_EQ(lines.size() - 1, static_cast<size_t>(file.nextIndex - 1));
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto& row = lines[i];
    ASSERT_EQ(row.size(), lines[0].size()) << "row " << i;
    EXPECT_EQ(std::atol(row[0].c_str()), static_cast<long>(i));
    EXPECT_EQ(std::atol(row[1].c_str()), file.ticks[i - 1]) << "row " << i;
    for (size_t c = 0; c < traces.size(); ++c) {
      const std::string& text = row[3 + c];
      EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
      EXPECT_EQ(bitsOf(std::strtof(text.c_str(), nullptr)), bitsOf(file.traces[traces[c]][i - 1]))
          << "row " << i << ": " << text;
    }
  }
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct CsvRun {
  const char* name;
  bool byOption;      // --csv, else PX730_CSV
  bool earlierFile;   // live.csv is there already
  const char* first;  // the files the two scans go to
  const char* second;
};

void PrintTo(const CsvRun& r, std::ostream* os) {
  *os << r.name;
}

class Px730Csv : public ::testing::TestWithParam<CsvRun> {};

TEST_P(Px730Csv, TwoScansWithAResetBetweenThemGiveTwoFilesWithTheStoredSamples) {
  const CsvRun& c = GetParam();
  TempFolder folder("px730_csv");
  folder.write("PX730.CFG", testing::demoConfig());
  if (c.earlierFile) folder.write("live.csv", "an earlier run's\n");
  folder.write("run.script",
               kPastTheNotice + scanAndSave(6, "RUN1") + kResetScan + scanAndSave(4, "RUN2"));
  std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
  if (c.byOption) args.insert(args.end(), {"--csv", "live.csv"});
  const RunResult r = testing::runProgram(
      "px730", args, folder.path(), c.byOption ? "PX730_CSV=other.csv" : "PX730_CSV=live.csv");
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  expectCsvHoldsTheFile(folder.read(c.first), folder.read("RUN1.lid"));
  expectCsvHoldsTheFile(folder.read(c.second), folder.read("RUN2.lid"));
  EXPECT_FALSE(folder.exists("other.csv")) << "the option wins over the setting";
  if (c.earlierFile) {
    EXPECT_EQ(folder.read("live.csv"), "an earlier run's\n");
  }

  // The console, and so the log, names each file once.
  for (const char* name : {c.first, c.second}) {
    const std::string line = std::string("PX730: the scan's samples go to ") + name + "\n";
    EXPECT_EQ(countOf(r.output, line), 1u) << r.output;
    EXPECT_EQ(countOf(folder.read("run.log"), std::string("console ") + line), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Px730Csv,
    ::testing::Values(CsvRun{"BySetting", false, false, "live.csv", "live-2.csv"},
                      CsvRun{"ByOptionPastAnEarlierFile", true, true, "live-2.csv", "live-3.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// Given a scan stored as RUN1, When Select Y adds X1 and the scan goes on (RUN2), and after a
// Reset Scan RUN1 is recalled and scanned on (RUN3), Then each change started the next file
// and each file holds what its data file holds: RUN3's begins with RUN1's samples.
TEST(Px730CsvFiles, ANewSelectYAndARecallEachStartTheNextFile) {
  TempFolder folder("px730_csv_renew");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script",
               kPastTheNotice + scanAndSave(3, "RUN1") +
                   "key F3\nkey Right x4\nkey Up\nkey Enter\nwait 1\n" + scanAndSave(3, "RUN2") +
                   kResetScan +
                   "key F4\nwait 0.5\nkey F1\nwait 0.3\ntype RUN1\nkey Enter\nwait 1\nkey "
                   "Esc\nwait 0.5\n" +
                   scanAndSave(2, "RUN3"));
  const RunResult r = testing::runProgram(
      "px730", {"--script", "run.script", "--log", "run.log", "--csv", "live.csv"}, folder.path());
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  expectCsvHoldsTheFile(folder.read("live.csv"), folder.read("RUN1.lid"));
  expectCsvHoldsTheFile(folder.read("live-2.csv"), folder.read("RUN2.lid"));
  expectCsvHoldsTheFile(folder.read("live-3.csv"), folder.read("RUN3.lid"));
  EXPECT_EQ(csvLines(folder.read("live-2.csv"))[0].back(), "X1_V");
  EXPECT_GT(testing::readLid(folder.read("RUN3.lid")).nextIndex,
            testing::readLid(folder.read("RUN1.lid")).nextIndex)
      << "the recalled memory was scanned on";
  EXPECT_FALSE(folder.exists("live-4.csv"));
}

TEST(Px730CsvTrouble, ACsvThatCannotBeWrittenIsSaidOnceAndTheScanGoesOn) {
  // Given a CSV in a folder that is a plain file, so that nothing can be made in it,
  TempFolder folder("px730_csv_trouble");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("notafolder", "");
  folder.write("run.script",
               kPastTheNotice + scanAndSave(3, "RUN1") + kResetScan + scanAndSave(3, "RUN2"));
  // when two scans run,
  const RunResult r = testing::runProgram("px730", {"--script", "run.script", "--log", "run.log"},
                                          folder.path(), "PX730_CSV=notafolder/live.csv");
  // then the program ends as usual, both scans stored their samples,
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);
  EXPECT_NE(r.output.find("End of PX730 Program"), std::string::npos) << r.output;
  for (const char* name : {"RUN1.lid", "RUN2.lid"}) {
    EXPECT_GT(testing::readLid(folder.read(name)).nextIndex, 10) << name;
  }
  // and the trouble was said once, naming the file and the reason.
  EXPECT_EQ(countOf(r.output, "live CSV"), 1u) << r.output;
  EXPECT_NE(r.output.find("notafolder/live.csv: Not a directory"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace px
