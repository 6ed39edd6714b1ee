// The catalogue of data files: its entry line (the year modulo 100), stepping through the
// data drive's files with Up and Down and the wrap-around after the last, F1 taking an
// entry (and Store/Recall recalling it), and the catalogue with no files or no drive.
#include "files/catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "files/store_recall.h"
#include "support/files_session.h"
#include "support/lid_builder.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::FilesSession;

TEST(CatalogueEntry, NameDateAndTimeInTheirColumns) {
  struct Case {
    const char* name;
    CivilTime modified;
    const char* entry;
  } cases[] = {
      {"RUN1.LID", {2026, 12, 30, 9, 5, 59, 0}, "RUN1.LID      12/30/26     09:05"},
      {"ABCDEFGH.lid", {1999, 7, 4, 23, 59, 0, 0}, "ABCDEFGH.lid  07/04/99     23:59"},
      {"a.lid", {2000, 1, 1, 0, 0, 0, 0}, "a.lid         01/01/00     00:00"},
      {"LONGERNAME12.lid", {2105, 3, 9, 12, 30, 0, 0}, "LONGERNAME12. 03/09/05     12:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FindEntry e;
    e.name = c.name;
    e.modified = c.modified;
    const std::string line = catalogueEntry(e);
    EXPECT_EQ(line, c.entry);
    EXPECT_EQ(line.size(), 32u);
  }
  // NULs of a DOS name are shown as blanks.
  FindEntry e;
  e.name = std::string("N\0L.LID", 7);
  e.modified = {2026, 1, 2, 3, 4, 0, 0};
  EXPECT_EQ(catalogueEntry(e), "N L.LID       01/02/26     03:04");
}

// Files with a modification time of the given local date and time.
void writeDated(const fs::path& path, const std::string& bytes, const CivilTime& when) {
  testing::writeFile(path, bytes);
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_isdst = -1;
  fs::last_write_time(path, std::chrono::file_clock::from_sys(
                                std::chrono::system_clock::from_time_t(std::mktime(&local))));
}

struct Catalogued {
  const char* name;
  CivilTime when;
  const char* entry;
};
// In the order the search finds them (by name, with or without regard to case).
const Catalogued kFiles[] = {
    {"ALPHA.LID", {2026, 12, 30, 9, 0, 0, 0}, "ALPHA.LID     12/30/26     09:00"},
    {"Beta.lid", {1999, 12, 31, 23, 59, 0, 0}, "Beta.lid      12/31/99     23:59"},
    {"gamma.Lid", {2031, 2, 3, 4, 5, 0, 0}, "gamma.Lid     02/03/31     04:05"},
};

// A data drive holding the three data files, and what is no data file: another extension,
// and a folder with a data file's name.
void fillDrive(FilesSession& s) {
  for (const Catalogued& f : kFiles) writeDated(s.c / f.name, "x", f.when);
  s.c.write("NOTES.TXT", "not a data file");
  fs::create_directory(s.c / "FOLDER.LID");
}

TEST(Catalogue, UpAndDownBothStepForwardAndWrapAfterTheLast) {
  FilesSession s;
  fillDrive(s);

  s.keys({"Down", "Up", "Down", "Up", "Esc"});
  EXPECT_FALSE(catalogue(s.p()).has_value());

  // The entries in turn, the first again after the last.
  const char* expected[] = {kFiles[0].entry, kFiles[1].entry, kFiles[2].entry, kFiles[0].entry,
                            kFiles[1].entry};
  for (size_t j = 0; j < 5; ++j) {
    SCOPED_TRACE(::testing::Message() << "before key " << j);
    EXPECT_TRUE(s.shows(j, 390, 330, expected[j]));
  }
  EXPECT_TRUE(s.shows(0, 390, 315, "  File          Date       Time "));
  EXPECT_TRUE(s.shows(0, 370, 330, "\x12", kStyleHighlight));
  EXPECT_TRUE(s.messages.empty());
}

TEST(Catalogue, F1TakesTheEntryOnTheDataDrive) {
  FilesSession s;
  fillDrive(s);
  s.p().link.dataDrive = 'C';

  s.keys({"Down", "F1"});
  const std::optional<FileName> chosen = catalogue(s.p());

  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->dosName, "C:Beta.lid");
  EXPECT_EQ(chosen->drive, 'C');
  EXPECT_TRUE(chosen->usable());
  EXPECT_TRUE(s.showsNow(370, 270, "F1", kStyleHighlight));
}

TEST(Catalogue, WithoutDataFilesSaysSoForThreeSeconds) {
  FilesSession s;
  s.c.write("NOTES.TXT", "not a data file");
  bool shown = false;
  s.screen().when(20, [&] { shown = s.showsNow(390, 330, "No Data Files Found"); });
  const int start = s.screen().ticks();

  EXPECT_FALSE(catalogue(s.p()).has_value());

  EXPECT_TRUE(shown);
  // 3 s of 0.0549 s ticks: 54 ticks and one more.
  EXPECT_GE(s.screen().ticks() - start, 55);
  EXPECT_LE(s.screen().ticks() - start, 60);
}

TEST(Catalogue, OnADriveNotReadyShowsDriveNotReady) {
  FilesSession s;
  s.p().link.dataDrive = 'D';
  s.keys({"Enter"});
  EXPECT_FALSE(catalogue(s.p()).has_value());
  EXPECT_EQ(s.messages, std::vector<int>{msg::kDriveNotReady});
}

TEST(Catalogue, TheTakenEntryIsRecalledByStoreRecall) {
  FilesSession s;
  testing::LidFields f = testing::twoTraceFile(12);
  s.b.write("SCAN7.LID", testing::buildLid(f));
  s.p().link.dataDrive = 'B';

  // F2, F1 on the only entry, and the recall's "Saved On" screen left with <Esc>.
  s.keys({"F2", "F1", "Esc"});
  storeRecall(s.p());

  EXPECT_EQ(s.p().store.nextIndex, 13);
  EXPECT_EQ(s.p().store.trace[2][12], -6.0f);
  EXPECT_TRUE(s.shows(2, 370, 315, "File "));
  EXPECT_TRUE(s.shows(2, 415, 315, "B:SCAN7.LID   "));
}

TEST(Catalogue, LeftWithEscStoreRecallShowsItsMenuAgain) {
  FilesSession s;
  fillDrive(s);
  s.keys({"F2", "Esc", "Esc"});
  storeRecall(s.p());
  EXPECT_TRUE(s.shows(2, 550, 270, "F2  File Catalog"));
  EXPECT_TRUE(s.shows(2, 370, 270, "F1  Recall File"));
}

}  // namespace
}  // namespace px
