// The configuration file's three records, written and read: field widths, order, the drive
// letter, CR LF; and damaged files, refused with a message naming the record, in order.
#include "formats/config_file.h"

#include <gtest/gtest.h>

#include <random>

namespace px {
namespace {

// One layout and the exact file text expected for it. The name becomes the suffix of the test's
// name, so it must be unique in the suite and hold only letters, digits or underscores.
struct RecordCase {
  const char* name;
  LinkConfig config;
  const char* bytes;
};

// Builds a configuration from the values that vary between cases. The card segment and the CEC
// port base are not set here, so they keep the defaults of LinkConfig, which the expected texts
// show as 49152 and 696.
LinkConfig make(int16_t sel, int16_t computer, int16_t gpib, char drive, int32_t niBase,
                int16_t niType, std::array<int16_t, 5> colors = {0, 15, 10, 11, 14}) {
  LinkConfig c;
  c.transportSelector = sel;
  c.computerAddress = computer;
  // Both lock-in addresses derive from one GPIB number: 7 gives talk 64 + 7 = 71 and listen 32 + 7
  // = 39. With 0 they keep their defaults, written as 0 in the Com1DriveC case.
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

// Numbers are right-aligned in fields of five columns. Record 1 has four of them, so the drive
// letter follows directly in column 21; record 2 has four numbers and record 3 five. Each record
// ends in CR LF, the last one too.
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

// Types 0 to 2 have a port base and the other numbers tried give 0. Since -1 is among them, a
// lookup by index has to check both ends of its range.
TEST(ConfigValues, NationalCardTypeGivesItsPortBaseAndOtherNumbersNone) {
  EXPECT_EQ(niPortBaseFor(0), 696);
  EXPECT_EQ(niPortBaseFor(1), 737);
  EXPECT_EQ(niPortBaseFor(2), 640);
  EXPECT_EQ(niPortBaseFor(3), 0);
  EXPECT_EQ(niPortBaseFor(5), 0);
  EXPECT_EQ(niPortBaseFor(-1), 0);
}

// Of the counts tried, only 1 gives the monochrome table. A count of 3 gives the same table as 15,
// so the colours are not cut down to the count.
TEST(ConfigValues, ColourTableFollowsTheDisplaysColourCount) {
  EXPECT_EQ(configColorTable(1), (std::array<int16_t, 5>{0, 1, 1, 1, 1}));
  EXPECT_EQ(configColorTable(15), (std::array<int16_t, 5>{0, 15, 10, 11, 14}));
  EXPECT_EQ(configColorTable(3), (std::array<int16_t, 5>{0, 15, 10, 11, 14}));
}

// --- reading ------------------------------------------------------------------------------

const std::string kGoodTail = "49152  696    0    0\r\n    0   15   10   11   14\r\n";

TEST(ConfigReading, ReadsTheRecordsPx7cfgWrites) {
  LinkConfig c;
  std::string error;
  ASSERT_TRUE(
      parseConfigFile("    3    5   71   39B\r\n49152  696    0    0\r\n"
                      "    0   15   10   11   14\r\n",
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

TEST(ConfigReading, ShortRecordsReadAsBlankPaddedAndLfAloneEndsALine) {
  LinkConfig c;
  std::string error;
  // The drive letter still has to stand in column 21, so blanks fill the fields before it. Record
  // 2 stops after its first field, and the last record has no line end at all.
  ASSERT_TRUE(parseConfigFile("    4               c\n49152\n    0    1    1    1    1", c, error))
      << error;
  EXPECT_EQ(c.transportSelector, 4);
  EXPECT_EQ(c.computerAddress, 0);
  EXPECT_EQ(c.dataDrive, 'c') << "a drive letter in either case";
  // A blank field reads as 0 and replaces the default of 696; it does not leave the old value in
  // place.
  EXPECT_EQ(c.cecPortBase, 0);
  EXPECT_EQ(c.colorTable[1], 1);
}

TEST(ConfigReading, WhatPx7cfgWritesReadsBackEqual) {
  // -9999 takes all five columns, so it touches the number before it: record 2 ends in "
  // 640-9999". Reading must therefore split by column and not at blanks.
  LinkConfig written = make(2, 0, 30, 'D', 640, -9999, {0, 1, 1, 1, 1});
  LinkConfig read;
  std::string error;
  ASSERT_TRUE(parseConfigFile(formatConfigRecords(written), read, error)) << error;
  // Comparing the two formatted texts covers every value the records hold, including those not
  // checked one by one below.
  EXPECT_EQ(formatConfigRecords(read), formatConfigRecords(written));
  EXPECT_EQ(read.niCardType, -9999);
  EXPECT_EQ(read.lockinTalkAddress, 94);
}

// The input is a std::string because one case contains a zero byte, which would end a C string
// early.
struct Damaged {
  std::string bytes;
  std::string message;
};

class DamagedConfig : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedConfig, IsRefusedWithARecordAndAReasonAndChangesNothing) {
  LinkConfig c;
  // A marker value that no case's record 1 holds. Where record 2 or 3 is the damaged one, record 1
  // has already read well as 4, so this shows that nothing is stored until all three records pass.
  c.transportSelector = 99;
  std::string error;
  EXPECT_FALSE(parseConfigFile(GetParam().bytes, c, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(c.transportSelector, 99) << "nothing may change";
}

// Messages count fields and columns from 1, so field n covers columns 5n - 4 to 5n. A record 1 of
// only 20 characters is padded, and its drive reads as a blank. The zero byte case gives its
// length, 20 + 1 + 2 = 23, since the literal would otherwise end at that byte. In the last case
// both records are damaged and the first is the one reported, so an overlong later record must not
// hide an earlier fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedConfig,
    ::testing::Values(
        Damaged{"    x    0    0    0C\r\n" + kGoodTail,
                "PX730.CFG record 1: field 1 (columns 1-5, \"    x\") is not a whole number"},
        Damaged{"    4    0    0    0C\r\n49152  6x6    0    0\r\n    0   15   10   11   14\r\n",
                "PX730.CFG record 2: field 2 (columns 6-10, \"  6x6\") is not a whole number"},
        Damaged{"    4    0    0    0C\r\n49152  696    0    0\r\n",
                "PX730.CFG record 3 is missing"},
        Damaged{"", "PX730.CFG record 1 is missing"},
        Damaged{"    4    0    0    0C\r\n49152  696    0    0\r\n    0   15   99   11   14\r\n",
                "PX730.CFG record 3: colour 99 is outside 0..15"},
        Damaged{"    4    0    0    0C\r\n49152  696    0    0\r\n   -1   15   10   11   14\r\n",
                "PX730.CFG record 3: colour -1 is outside 0..15"},
        Damaged{"99999    0    0    0C\r\n" + kGoodTail,
                "PX730.CFG record 1: field 1 (99999) is out of range"},
        // Bytes that are not printable are shown, never sent raw to the terminal.
        Damaged{"    4  \x1b 0    0    0C\r\n" + kGoodTail,
                "PX730.CFG record 1: field 2 (columns 6-10, \"  \\x1B 0\") is not a whole number"},
        Damaged{"    4    0    0    0\r\n" + kGoodTail,
                "PX730.CFG record 1: the data drive (column 21, \" \") is not a letter A-Z"},
        Damaged{"    4    0    0    0/\r\n" + kGoodTail,
                "PX730.CFG record 1: the data drive (column 21, \"/\") is not a letter A-Z"},
        Damaged{"    4    0    0    03\r\n" + kGoodTail,
                "PX730.CFG record 1: the data drive (column 21, \"3\") is not a letter A-Z"},
        Damaged{std::string("    4    0    0    0\0\r\n", 23) + kGoodTail,
                "PX730.CFG record 1: the data drive (column 21, \"\\x00\") is not a letter A-Z"},
        // A record is a line of sensible length; a longer one is damaged, in its turn.
        Damaged{std::string(256, ' ') + "\r\n" + kGoodTail,
                "PX730.CFG record 1 is longer than 255 characters"},
        Damaged{"    4    0    0    0C\r\n" + std::string(300, '7'),
                "PX730.CFG record 2 is longer than 255 characters"},
        Damaged{"    x    0    0    0C\r\n" + std::string(300, '7'),
                "PX730.CFG record 1: field 1 (columns 1-5, \"    x\") is not a whole number"}));

TEST(ConfigReading, ARecordOfExactly255CharactersIsStillARecord) {
  LinkConfig c;
  std::string error;
  // The 21 characters of the record and 234 blanks make 255; CR LF does not count towards the
  // limit. Blanks after the drive letter do no harm.
  EXPECT_TRUE(parseConfigFile("    4    0    0    0C" + std::string(234, ' ') + "\r\n" + kGoodTail,
                              c, error))
      << error;
}

TEST(ConfigReading, RandomBytesAreADamagedFirstRecord) {
  // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(730);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    // 300 bytes exceed the limit of 255 unless a line feed happens to come earlier. In either case
    // the fault must be found in record 1.
    std::string bytes(300, '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    LinkConfig c;
    std::string error;
    ASSERT_FALSE(parseConfigFile(bytes, c, error));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the reason after it varies with the bytes.
    EXPECT_EQ(error.rfind("PX730.CFG record 1", 0), 0u) << error;
    for (unsigned char ch : error) {
      // Only printable ASCII may appear, as other bytes are written as escapes such as \x1B.
      ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "a raw byte in the message: " << error;
    }
  }
}

}  // namespace
}  // namespace px
