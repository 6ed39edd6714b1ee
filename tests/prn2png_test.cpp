// The built prn2png, run in a folder of its own: a printer file rendered dot for dot as whole
// pages; --help; a bad command line refused with exit status 2; a stream cut short or from
// another printer refused with 1, naming the offset and what was found, and no picture left.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::RunResult;
using testing::TempFolder;

constexpr uint32_t kInk = 0x000000, kPaper = 0xFFFFFF;

RunResult prn2png(const TempFolder& folder, const std::vector<std::string>& args) {
  RunResult r = testing::runProgram("prn2png", args, folder.path());
  testing::expectNoSanitizerReport(r);
  return r;
}

// A bit-image line of the given columns.
std::string imageLine(const std::string& columns) {
  std::string line = "\x1bK";
  line += static_cast<char>(columns.size() % 256);
  line += static_cast<char>(columns.size() / 256);
  return line + columns + "\r\n";
}

TEST(Prn2png, RendersTheDotsOfAPrinterFileOnWholePages) {
  TempFolder folder("prn2png");
  // Reset and form feed, 8-row lines, then three bit-image lines: a diagonal of 8 dots from
  // column 10, a full column at 479, and column 0 with pins 0 and 7.
  std::string diagonal(10, '\0');
  for (int pin = 7; pin >= 0; --pin) diagonal += static_cast<char>(1 << pin);
  std::string edge(480, '\0');
  edge[479] = '\xff';
  const std::string stream = std::string("\x1b@\x0c\x1b\x41\x08") + imageLine(diagonal) +
                             imageLine(edge) + imageLine(std::string(1, '\x81')) + "\x0c";
  folder.write("plot.prn", stream);

  const RunResult r = prn2png(folder, {"plot.prn", "plot.png"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");

  testing::Picture shot;
  ASSERT_TRUE(testing::readPicture((folder / "plot.png").string(), shot));
  EXPECT_EQ(shot.width, 480);
  EXPECT_EQ(shot.height, 792) << "one page of 11 inches at 72 rows an inch";
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < 8; ++i) expected.insert({10 + i, i});
  for (int y = 8; y < 16; ++y) expected.insert({479, y});
  expected.insert({0, 16});
  expected.insert({0, 23});
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool ink = expected.contains({x, y});
      ASSERT_EQ(shot.at(x, y), ink ? kInk : kPaper) << x << "," << y;
    }
  }
}

TEST(Prn2png, HelpAndBadCommandLines) {
  TempFolder folder("prn2png");
  const RunResult help = prn2png(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: prn2png IN.prn OUT.png"), std::string::npos) << help.output;

  folder.write("a.prn", "x");
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"a.prn"},
                                               {"a.prn", "a.png", "b.png"},
                                               {"--big", "a.prn", "a.png"},
                                               {"", "a.png"}}) {
    const RunResult r = prn2png(folder, args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("prn2png --help"), std::string::npos) << r.output;
  }
  EXPECT_FALSE(folder.exists("a.png"));
}

TEST(Prn2png, AStreamCutShortOrForAnotherPrinterIsRefusedAndNoPictureIsLeft) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string says;
  };
  const std::string start = std::string("\x1b@\x0c\x1b\x41\x08");
  const std::vector<Case> cases = {
      {"cut in a graphics line", start + "\x1bK\xe0\x01" + std::string(100, '\0'),
       "offset 6: ESC K with 480 columns ends after 100 of them"},
      {"another printer's reset",
       "\x1b"
       "E\x1b&l0O",
       "offset 0: ESC 0x45 ('E') is not a sequence"},
      {"missing file", "", "missing.prn: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("prn2png");
    const bool missing = c.bytes.empty();
    const std::string in = missing ? "missing.prn" : "in.prn";
    if (!missing) folder.write(in, c.bytes);
    folder.write("out.png", "an earlier picture");

    const RunResult r = prn2png(folder, {in, "out.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("prn2png: " + in + ": "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(folder.read("out.png"), "an earlier picture");
  }
}

}  // namespace
}  // namespace px
