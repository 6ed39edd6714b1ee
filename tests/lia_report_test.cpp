// A settings file in words: every setting of the record with its unit, the words taken from
// the instrument's front-panel tables (written out here from those tables, not from the
// code), and the date and time of saving.
#include "formats/lia_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/lia_file.h"
#include "support/lia_builder.h"

namespace px {
namespace {

using testing::buildLia;
using testing::LiaFields;

std::vector<std::string> infoOf(const LiaFields& f) {
  LiaRecord r;
  std::vector<std::string> faults;
  EXPECT_TRUE(decodeLia(buildLia(f), r, faults)) << (faults.empty() ? "" : faults[0]);
  return liaInfoLines(r);
}

TEST(LiaInfo, TheWholeRecordIsListedInWords) {
  // Given the builder's record: sensitivity 12, phase -45.5, TC1 7, TC2 2, bandpass and line
  // x2 in, reserve 3, expand and Rel on with an offset of 1.25 mV, S 5, O 1, M -3, R 42,
  LiaFields f;
  const std::vector<std::string> expected = {
      "saved        07-04-31 13:45:09",
      "sensitivity  50 \xC2\xB5V full scale",
      "phase        -45.5 deg",
      "TC1          1 s",
      "TC2          100 ms",
      "bandpass     in",
      "line         out",
      "line x2      in",
      "dyn. reserve high",
      "expand       on",
      "Rel          on, offset 0.00125 V",
      "S, O, M, R   5, 1, -3, 42",
      "offset text  \"1.250E-03 \" sent back",
  };
  EXPECT_EQ(infoOf(f), expected);
}

TEST(LiaInfo, EachCodeIsNamedAsTheFrontPanelNamesIt) {
  struct Case {
    std::function<void(LiaFields&)> set;
    std::string line;
  };
  const Case cases[] = {
      {[](LiaFields& f) { f.sensitivity = 1; }, "sensitivity  10 nV full scale"},
      {[](LiaFields& f) { f.sensitivity = 4; }, "sensitivity  100 nV full scale"},
      {[](LiaFields& f) { f.sensitivity = 7; }, "sensitivity  1 \xC2\xB5V full scale"},
      {[](LiaFields& f) { f.sensitivity = 15; }, "sensitivity  500 \xC2\xB5V full scale"},
      {[](LiaFields& f) { f.sensitivity = 16; }, "sensitivity  1 mV full scale"},
      {[](LiaFields& f) { f.sensitivity = 24; }, "sensitivity  500 mV full scale"},
      {[](LiaFields& f) { f.tc1 = 1; }, "TC1          1 ms"},
      {[](LiaFields& f) { f.tc1 = 2; }, "TC1          3 ms"},
      {[](LiaFields& f) { f.tc1 = 5; }, "TC1          100 ms"},
      {[](LiaFields& f) { f.tc1 = 6; }, "TC1          300 ms"},
      {[](LiaFields& f) { f.tc1 = 11; }, "TC1          100 s"},
      {[](LiaFields& f) { f.tc2 = 1; }, "TC2          none"},
      {[](LiaFields& f) { f.tc2 = 3; }, "TC2          1 s"},
      {[](LiaFields& f) { f.dynamicReserve = 1; }, "dyn. reserve low"},
      {[](LiaFields& f) { f.dynamicReserve = 2; }, "dyn. reserve normal"},
      {[](LiaFields& f) { f.bandpass = 0; }, "bandpass     out"},
      {[](LiaFields& f) { f.lineFilter = 1; }, "line         in"},
      {[](LiaFields& f) { f.expand = 1; }, "expand       off"},
      {[](LiaFields& f) { f.phase = 359.5f; }, "phase        359.5 deg"},
      // Rel off shows no offset; an offset text is only sent back while "O" answered 1.
      {[](LiaFields& f) { f.rel = 1; }, "Rel          off"},
      {[](LiaFields& f) { f.oValue = 0; }, "offset text  not in use"},
      {[](LiaFields& f) { f.saveDate = "12-30-26  "; }, "saved        12-30-26 13:45:09"},
  };
  for (const Case& c : cases) {
    LiaFields f;
    c.set(f);
    const std::vector<std::string> lines = infoOf(f);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.line << " is not among\n"
        << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace px
