// The configuration file's three records: field widths, order, the drive letter, CR LF.
#include "config_tool/config_file.h"

#include <gtest/gtest.h>

namespace px {
namespace {

struct RecordCase {
  const char* name;
  LinkConfig config;
  const char* bytes;
};

LinkConfig make(int16_t sel, int16_t computer, int16_t gpib, char drive, int32_t niBase,
                int16_t niType, std::array<int16_t, 5> colors = {0, 15, 10, 11, 14}) {
  LinkConfig c;
  c.transportSelector = sel;
  c.computerAddress = computer;
  if (gpib != 0) {
    c.lockinTalkAddress = static_cast<int16_t>(64 + gpib);
    c.lockinListenAddress = static_cast<int16_t>(32 + gpib);
  }
  c.dataDrive = drive;
  c.niPortBase = niBase;
  c.niCardType = niType;
  c.colorTable = colors;
  return c;
}

class ConfigRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ConfigRecords, GivenALinkConfigWhenFormattedThenThreeFixedColumnLines) {
  EXPECT_EQ(formatConfigRecords(GetParam().config), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConfigRecords,
    ::testing::Values(
        RecordCase{
            "Com1DriveC", make(1, 0, 0, 'C', 0, 0),
            "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n"},
        RecordCase{
            "CecNecFullWidthAddresses", make(5, 30, 30, 'D', 0, 0),
            "    5   30   94   62D\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n"},
        RecordCase{
            "NationalPc2aMonochrome", make(2, 0, 7, 'A', 737, 1, {0, 1, 1, 1, 1}),
            "    2    0   71   39A\r\n49152  696  737    1\r\n    0    1    1    1    1\r\n"},
        RecordCase{
            "NegativeCardTypeKeepsItsSign", make(2, 0, 1, 'B', 0, -3),
            "    2    0   65   33B\r\n49152  696    0   -3\r\n    0   15   10   11   14\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigValues, NationalCardTypeGivesItsPortBaseAndOtherNumbersNone) {
  EXPECT_EQ(niPortBaseFor(0), 696);
  EXPECT_EQ(niPortBaseFor(1), 737);
  EXPECT_EQ(niPortBaseFor(2), 640);
  EXPECT_EQ(niPortBaseFor(3), 0);
  EXPECT_EQ(niPortBaseFor(5), 0);
  EXPECT_EQ(niPortBaseFor(-1), 0);
}

TEST(ConfigValues, ColourTableFollowsTheDisplaysColourCount) {
  EXPECT_EQ(configColorTable(1), (std::array<int16_t, 5>{0, 1, 1, 1, 1}));
  EXPECT_EQ(configColorTable(15), (std::array<int16_t, 5>{0, 15, 10, 11, 14}));
  EXPECT_EQ(configColorTable(3), (std::array<int16_t, 5>{0, 15, 10, 11, 14}));
}

}  // namespace
}  // namespace px
