// Reading PX730.CFG: the records as PX7CFG writes them, CR LF or LF line ends, short
// records, and damaged files that must be refused with a message naming the record.
#include "shell/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/dos_services.h"

namespace px {
namespace {

TEST(Configuration, ReadsTheRecordsPx7cfgWrites) {
  LinkConfig c;
  std::string error;
  ASSERT_TRUE(parseConfigRecords({"    3    5   71   39B", "49152  696    0    0",
                                  "    0   15   10   11   14"},
                                 c, error))
      << error;
  EXPECT_EQ(c.transportSelector, 3);
  EXPECT_EQ(c.computerAddress, 5);
  EXPECT_EQ(c.lockinTalkAddress, 71);
  EXPECT_EQ(c.lockinListenAddress, 39);
  EXPECT_EQ(c.dataDrive, 'B');
  EXPECT_EQ(c.cardSegment, 49152);
  EXPECT_EQ(c.cecPortBase, 696);
  EXPECT_EQ(c.niPortBase, 0);
  EXPECT_EQ(c.niCardType, 0);
  EXPECT_EQ(c.colorTable, (std::array<int16_t, 5>{0, 15, 10, 11, 14}));
}

TEST(Configuration, ShortRecordsReadAsBlankPadded) {
  LinkConfig c;
  std::string error;
  ASSERT_TRUE(parseConfigRecords({"    4", "49152", "    0    1    1    1    1"}, c, error)) << error;
  EXPECT_EQ(c.transportSelector, 4);
  EXPECT_EQ(c.computerAddress, 0);
  EXPECT_EQ(c.dataDrive, ' ');
  EXPECT_EQ(c.cecPortBase, 0);
}

struct Damaged {
  std::vector<std::string> lines;
  std::string message;
};

class DamagedConfiguration : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedConfiguration, IsRefusedWithARecordAndAReason) {
  LinkConfig c;
  c.transportSelector = 99;
  std::string error;
  EXPECT_FALSE(parseConfigRecords(GetParam().lines, c, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(c.transportSelector, 99) << "nothing may change";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedConfiguration,
    ::testing::Values(
        Damaged{{"    x    0    0    0C", "49152  696    0    0", "    0   15   10   11   14"},
                "PX730.CFG record 1: field 1 (columns 1-5, \"    x\") is not a whole number"},
        Damaged{{"    4    0    0    0C", "49152  6x6    0    0", "    0   15   10   11   14"},
                "PX730.CFG record 2: field 2 (columns 6-10, \"  6x6\") is not a whole number"},
        Damaged{{"    4    0    0    0C", "49152  696    0    0"}, "PX730.CFG record 3 is missing"},
        Damaged{{}, "PX730.CFG record 1 is missing"},
        Damaged{{"    4    0    0    0C", "49152  696    0    0", "    0   15   99   11   14"},
                "PX730.CFG record 3: colour 99 is outside 0..15"},
        Damaged{{"    4    0    0    0C", "49152  696    0    0", "   -1   15   10   11   14"},
                "PX730.CFG record 3: colour -1 is outside 0..15"},
        Damaged{{"99999    0    0    0C", "49152  696    0    0", "    0   15   10   11   14"},
                "PX730.CFG record 1: field 1 (99999) is out of range"}));

TEST(Configuration, ReadsCrLfAndLfFiles) {
  auto dir = std::filesystem::temp_directory_path() / "px730_configuration_test";
  std::filesystem::create_directories(dir);
  auto clock = makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0});
  for (const char* ending : {"\r\n", "\n"}) {
    {
      std::ofstream f(dir / "PX730.CFG", std::ios::binary);
      f << "    1    0    0    0C" << ending << "49152  696    0    0" << ending
        << "    0   15   10   11   14" << ending;
    }
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    DosServices dos(*clock);
    LinkConfig c;
    std::string error;
    bool ok = readConfigFile(dos, c, error);
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(c.dataDrive, 'C');
    EXPECT_EQ(c.colorTable[4], 14);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace px
