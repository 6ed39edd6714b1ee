// Nothing recorded is lost: the rescue file takes the next free number on the data drive (or
// the working folder when the drive is not ready) and holds the memory as it is; the journal
// follows every stored sample and goes when the memory is clean; a journal a new start finds
// becomes a rescue file, unless a running program holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/memory_state.h"
#include "files/journal.h"
#include "files/rescue_file.h"
#include "formats/journal_format.h"
#include "platform/append_file.h"
#include "support/event_log.h"
#include "support/lid_reader.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Drive C in a folder of the test's own, the working folder another, for the test's life.
class RescueTest : public ::testing::Test {
 protected:
  RescueTest() : drive_("rescue_drive"), work_("rescue_work") {
    ::setenv("PX730_DRIVE_C", drive_.path().c_str(), 1);
    saved_ = fs::current_path();
    fs::current_path(work_.path());
    screen_ = std::make_unique<testing::TestScreen>();
    p().link.dataDrive = 'C';
  }
  ~RescueTest() override {
    screen_.reset();
    fs::current_path(saved_);
    ::unsetenv("PX730_DRIVE_C");
  }
  Program& p() { return screen_->p; }
  // n samples of the output in trace 1, two ticks apart, as the tick handler stores them.
  void scan(int n) {
    TraceStore& t = p().store;
    t.freshClock = 0;
    for (int i = t.nextIndex; i <= n; ++i) {
      t.sampleTicks[i] = 2 * i;
      t.trace[1][i] = 1e-3f * static_cast<float>(i);
      t.nextIndex = static_cast<int16_t>(i + 1);
      t.elapsedTicks = 2 * i;
      noteSampleStored(p(), i);
    }
  }
  void expectScanIn(const fs::path& file, int n) {
    const testing::LidRead r = testing::readLid(testing::readFile(file));
    ASSERT_TRUE(r.ok) << file;
    EXPECT_EQ(r.nextIndex, n + 1);
    ASSERT_EQ(r.ticks.size(), static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(r.ticks[static_cast<size_t>(i - 1)], 2 * i);
      ASSERT_EQ(r.traces[0][static_cast<size_t>(i - 1)], 1e-3f * static_cast<float>(i));
    }
  }
  std::vector<std::string> consoleLines() {
    std::vector<std::string> out;
    for (const auto& e : testing::readLogEvents(screen_->logPath()))
      if (e.text.rfind("console ", 0) == 0) out.push_back(e.text.substr(8));
    return out;
  }

  TempFolder drive_, work_;
  fs::path saved_;
  std::unique_ptr<testing::TestScreen> screen_;
};

TEST_F(RescueTest, UnsavedSamplesGoToTheNextFreeRescueFileOnTheDataDrive) {
  drive_.write("rescue01.LID", "taken, whatever the case of its name");
  scan(30);
  EXPECT_EQ(rescueUnsavedSamples(p()), "PX730: the unsaved samples were written to C:RESCUE02.LID");
  expectScanIn(drive_ / "RESCUE02.lid", 30);
  EXPECT_FALSE(p().memory.unsaved) << "the memory is clean now";
  EXPECT_EQ(rescueUnsavedSamples(p()), "") << "nothing more to rescue";
  EXPECT_FALSE(drive_.exists("RESCUE03.lid"));
  EXPECT_EQ(drive_.read("rescue01.LID"), "taken, whatever the case of its name");
}

TEST_F(RescueTest, AMemoryThatIsCleanOrEmptyWritesNoRescueFile) {
  EXPECT_EQ(rescueUnsavedSamples(p()), "");
  scan(5);
  noteMemoryClean(p());  // saved
  EXPECT_EQ(rescueUnsavedSamples(p()), "");
  EXPECT_TRUE(fs::is_empty(drive_.path()));
}

TEST_F(RescueTest, WhenTheDataDriveIsNotReadyTheWorkingFolderTakesIt) {
  ::setenv("PX730_DRIVE_C", "/nonexistent/drive", 1);
  scan(3);
  const std::string line = rescueUnsavedSamples(p());
  const fs::path written = fs::current_path() / "RESCUE01.lid";
  EXPECT_EQ(line, "PX730: the unsaved samples were written to " + written.string());
  expectScanIn(written, 3);
}

TEST_F(RescueTest, TheJournalFollowsEverySampleAndGoesWhenTheMemoryIsClean) {
  Journal journal;
  attachJournal(p(), journal);
  EXPECT_FALSE(drive_.exists("PX730.JNL")) << "nothing unsaved, no journal";
  scan(40);
  ASSERT_TRUE(drive_.exists("PX730.JNL"));
  LidContents replayed;
  int records = 0;
  ASSERT_TRUE(replayJournal(drive_.read("PX730.JNL"), replayed, records));
  EXPECT_EQ(records, 40) << "the start image, then a record per sample";
  EXPECT_EQ(replayed.store.nextIndex, 41);
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(replayed.store.trace[1][i], p().store.trace[1][i]);

  // A trace changed otherwise: the journal takes the memory's image.
  p().store.trace[1][3] = 7.5f;
  noteMemoryChanged(p());
  ASSERT_TRUE(replayJournal(drive_.read("PX730.JNL"), replayed, records));
  EXPECT_EQ(replayed.store.trace[1][3], 7.5f);

  noteMemoryClean(p());
  EXPECT_FALSE(drive_.exists("PX730.JNL"));
  scan(41);
  EXPECT_TRUE(drive_.exists("PX730.JNL")) << "a new journal for the next unsaved sample";
}

TEST_F(RescueTest, AJournalLeftByARunThatDiedBecomesARescueFileAtTheNextStart) {
  {
    Journal journal;
    attachJournal(p(), journal);
    scan(25);
    // The run dies here: the journal is neither removed nor closed properly.
    p().hooks = {};
  }
  recoverJournals(p());
  expectScanIn(drive_ / "RESCUE01.lid", 25);
  EXPECT_FALSE(drive_.exists("PX730.JNL"));
  EXPECT_EQ(consoleLines(),
            std::vector<std::string>{"PX730: the samples of a run that did not end were written to "
                                     "C:RESCUE01.LID"});
}

TEST_F(RescueTest, AJournalARunningProgramHoldsOrThatDoesNotReadIsLeftAlone) {
  AppendFile held;
  std::string error;
  bool lockedByOther = false;
  ASSERT_TRUE(held.create(drive_ / "PX730.JNL", error, lockedByOther)) << error;
  held.append(journalStart());
  work_.write("PX730_3.JNL", "not a journal");
  recoverJournals(p());
  EXPECT_TRUE(drive_.exists("PX730.JNL"));
  EXPECT_TRUE(work_.exists("PX730_3.JNL"));
  EXPECT_FALSE(drive_.exists("RESCUE01.lid"));
  const auto lines = consoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("PX730_3.JNL is not a journal PX730 can read; left as it is"),
            std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace px
