// Reading PX730.CFG from the working folder at start-up: CR LF and LF files, and a file of
// one huge line, which is refused as a damaged record 1 without being read into memory.
#include "app/configuration.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/dos_services.h"
#include "support/temp_folder.h"

namespace px {
namespace {

// Reads PX730.CFG from folder as start-up does.
bool readFrom(const std::filesystem::path& folder, LinkConfig& c, std::string& error) {
  auto clock = makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0});
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  DosServices dos(*clock);
  const bool ok = readConfigFile(dos, c, error);
  std::filesystem::current_path(cwd);
  return ok;
}

long maxResidentKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(Configuration, ReadsCrLfAndLfFiles) {
  testing::TempFolder folder("configuration");
  for (const char* ending : {"\r\n", "\n"}) {
    folder.write("PX730.CFG", std::string("    1    0    0    0C") + ending +
                                  "49152  696    0    0" + ending + "    0   15   10   11   14" +
                                  ending);
    LinkConfig c;
    std::string error;
    ASSERT_TRUE(readFrom(folder.path(), c, error)) << error;
    EXPECT_EQ(c.dataDrive, 'C');
    EXPECT_EQ(c.colorTable[4], 14);
  }
}

TEST(Configuration, AFileOfOneHugeLineIsADamagedRecordOneReadInBoundedMemory) {
  testing::TempFolder folder("configuration");
  // 100 MB without a line end (a sparse file: no disk is spent on it).
  const auto path = folder / "PX730.CFG";
  folder.write("PX730.CFG", "");
  std::filesystem::resize_file(path, 100u << 20);
  const long before = maxResidentKb();
  LinkConfig c;
  c.transportSelector = 99;
  std::string error;
  EXPECT_FALSE(readFrom(folder.path(), c, error));
  EXPECT_EQ(error, "PX730.CFG record 1 is longer than 255 characters");
  EXPECT_EQ(c.transportSelector, 99) << "nothing may change";
  EXPECT_LT(maxResidentKb() - before, 16 * 1024) << "the file was read into memory";
}

TEST(Configuration, AFolderInPlaceOfTheFileIsReported) {
  testing::TempFolder folder("configuration");
  std::filesystem::create_directory(folder / "PX730.CFG");
  LinkConfig c;
  std::string error;
  EXPECT_FALSE(readFrom(folder.path(), c, error));
  EXPECT_EQ(error.rfind("PX730.CFG: ", 0), 0u) << error;
}

}  // namespace
}  // namespace px
