// Nothing recorded is lost: the rescue file takes the next free number on the data drive (or
// the working folder when the drive is not ready) and holds the memory as it is; the journal
// follows every stored sample and goes when the memory is clean; a journal a new start finds
// becomes a rescue file, unless a running program holds it. A journal that is there is
// never emptied; a drive that is full, read-only or without hard links sends the journal and
// the rescue file elsewhere, and loses nothing.
//
// This test program's file system has no hard links: link() below refuses them all, as FAT
// sticks and network shares do.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <thread>

#include "core/memory_state.h"
#include "core/window_title.h"
#include "files/journal.h"
#include "files/rescue_file.h"
#include "formats/journal_format.h"
#include "platform/append_file.h"
#include "support/event_log.h"
#include "support/lid_reader.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "support/tiny_drive.h"

extern "C" int link(const char*, const char*) {
  errno = EPERM;
  return -1;
}

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Drive C in a folder of the test's own, the working folder another, for the test's life.
class RescueTest : public ::testing::Test {
 protected:
  RescueTest() : drive_("rescue_drive"), work_("rescue_work"), home_("rescue_home") {
    ::setenv("PX730_DRIVE_C", drive_.path().c_str(), 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr) savedHome_ = home;
    ::setenv("HOME", home_.path().c_str(), 1);
    saved_ = fs::current_path();
    fs::current_path(work_.path());
    screen_ = std::make_unique<testing::TestScreen>();
    p().link.dataDrive = 'C';
  }
  ~RescueTest() override {
    screen_.reset();
    fs::current_path(saved_);
    for (const char* drive : {"PX730_DRIVE_A", "PX730_DRIVE_B", "PX730_DRIVE_C", "PX730_DRIVE_D"})
      ::unsetenv(drive);
    if (savedHome_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", savedHome_.c_str(), 1);
    }
  }
  // A run that dies after n samples on the data drive: its journal is left as it was.
  void deadRun(int n) {
    Journal journal;
    attachJournal(p(), journal);
    p().store.nextIndex = 1;
    scan(n);
    p().hooks = {};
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

  TempFolder drive_, work_, home_;
  fs::path saved_;
  std::string savedHome_;
  std::unique_ptr<testing::TestScreen> screen_;
};

TEST_F(RescueTest, UnsavedSamplesGoToTheNextFreeRescueFileOnTheDataDrive) {
  drive_.write("rescue01.LID", "taken, whatever the case of its name");
  scan(30);
  EXPECT_EQ(rescueUnsavedSamples(p()),
            "PX730: the unsaved samples were written to C:RESCUE02.LID (" +
                (drive_ / "RESCUE02.lid").string() + ")");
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
                                     "C:RESCUE01.LID (" +
                                     (drive_ / "RESCUE01.lid").string() + ")"});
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

TEST_F(RescueTest, AJournalThatIsThereIsNeverEmptiedANewRunTakesTheNextFreeName) {
  // Given the journal of a run that died (25 samples), a copy of it under a high number and
  // a journal that does not read.
  deadRun(25);
  const std::string dead = drive_.read("PX730.JNL");
  drive_.write("PX730_57.JNL", dead);
  drive_.write("PX730_1.JNL", "not a journal");
  // When another run scans 10 samples on the same drive,
  Journal live;
  attachJournal(p(), live);
  p().store.nextIndex = 1;
  scan(10);
  // then the journals there are as they were and the new one takes the next free name,
  EXPECT_EQ(drive_.read("PX730.JNL"), dead);
  EXPECT_EQ(drive_.read("PX730_1.JNL"), "not a journal");
  ASSERT_TRUE(live.active());
  EXPECT_EQ(live.file().path(), drive_ / "PX730_2.JNL");
  // and a start meanwhile finds both journals of the dead run, whatever their number, and
  // leaves the running one.
  recoverJournals(p());
  expectScanIn(drive_ / "RESCUE01.lid", 25);
  expectScanIn(drive_ / "RESCUE02.lid", 25);
  EXPECT_FALSE(drive_.exists("PX730.JNL"));
  EXPECT_FALSE(drive_.exists("PX730_57.JNL"));
  EXPECT_TRUE(drive_.exists("PX730_2.JNL")) << "held by the running program";
  EXPECT_TRUE(drive_.exists("PX730_1.JNL")) << "left as it is";
}

TEST_F(RescueTest, AStartFindsTheJournalsOfEveryDriveAndOfTheHomeFolder) {
  // Runs that died with their data drive moved to A, B and D ("B:RUN1" typed) and one that
  // kept its journal in the home folder.
  TempFolder a("drive_a"), b("drive_b"), d("drive_d");
  const std::vector<std::pair<char, const TempFolder*>> drives = {{'A', &a}, {'B', &b}, {'D', &d}};
  int n = 10;
  for (const auto& [letter, folder] : drives) {
    ::setenv((std::string("PX730_DRIVE_") + letter).c_str(), folder->path().c_str(), 1);
    p().link.dataDrive = letter;
    deadRun(n++);
    ASSERT_TRUE(folder->exists("PX730.JNL")) << letter;
  }
  p().link.dataDrive = 'C';
  deadRun(n);
  fs::rename(drive_ / "PX730.JNL", home_ / "PX730.JNL");
  recoverJournals(p());
  std::vector<int> found;
  for (int r = 1; r <= 4; ++r) {
    const auto lid =
        testing::readLid(testing::readFile(drive_ / ("RESCUE0" + std::to_string(r) + ".lid")));
    ASSERT_TRUE(lid.ok) << r;
    found.push_back(lid.nextIndex - 1);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int>{10, 11, 12, 13}));
  for (const auto& [letter, folder] : drives) {
    EXPECT_FALSE(folder->exists("PX730.JNL")) << letter;
  }
  EXPECT_FALSE(home_.exists("PX730.JNL"));
}

TEST_F(RescueTest, RescueFilesAreMadeWithoutHardLinks) {
  ASSERT_NE(::link((drive_ / "x").c_str(), (drive_ / "y").c_str()), 0)
      << "the stand-in above refuses hard links";
  deadRun(12);
  recoverJournals(p());
  expectScanIn(drive_ / "RESCUE01.lid", 12);
  scan(20);
  EXPECT_NE(rescueUnsavedSamples(p()).find("C:RESCUE02.LID"), std::string::npos);
  expectScanIn(drive_ / "RESCUE02.lid", 20);
}

// A data drive that cannot take the journal or the rescue file.
struct Refusing {
  const char* name;
  enum { kReadOnly, kFull, kNoPermission } kind;
};

class RefusingDrive : public RescueTest, public ::testing::WithParamInterface<Refusing> {};

TEST_P(RefusingDrive, TheJournalAndTheRescueFileGoToTheWorkingFolderWithEverySample) {
  const Refusing r = GetParam();
  testing::TinyDrive tiny("refusing_drive", 64 * 1024);
  if (r.kind == Refusing::kNoPermission) {
    if (::geteuid() == 0) {
      GTEST_SKIP() << "root writes through a folder's permissions";
    }
    fs::permissions(drive_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  } else {
    if (!tiny.mounted()) {
      GTEST_SKIP() << tiny.skipReason();
    }
    ::setenv("PX730_DRIVE_C", tiny.path().c_str(), 1);
    if (r.kind == Refusing::kReadOnly) {
      ASSERT_TRUE(tiny.makeReadOnly());
    }
    if (r.kind == Refusing::kFull) tiny.fill(8 * 1024);  // fills during the scan
  }
  Journal journal;
  attachJournal(p(), journal);
  scan(1500);
  ASSERT_TRUE(journal.active());
  EXPECT_EQ(journal.file().path().parent_path(), work_.path());
  EXPECT_FALSE(journal.stopped());
  const auto lines = consoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("PX730: the journal is kept in " + (work_ / "PX730.JNL").string()), 0u)
      << lines[0];
  LidContents replayed;
  int records = 0;
  ASSERT_TRUE(replayJournal(work_.read("PX730.JNL"), replayed, records));
  EXPECT_EQ(replayed.store.nextIndex, 1501);

  EXPECT_EQ(rescueUnsavedSamples(p()),
            "PX730: the unsaved samples were written to " + (work_ / "RESCUE01.lid").string());
  expectScanIn(work_ / "RESCUE01.lid", 1500);
  EXPECT_FALSE(work_.exists("PX730.JNL"));
  // A second start finds nothing left to recover.
  recoverJournals(p());
  EXPECT_EQ(consoleLines().size(), 1u);
  EXPECT_FALSE(work_.exists("RESCUE02.lid"));
  fs::permissions(drive_.path(), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Drives, RefusingDrive,
                         ::testing::Values(Refusing{"ReadOnly", Refusing::kReadOnly},
                                           Refusing{"Full", Refusing::kFull},
                                           Refusing{"NoWritePermission", Refusing::kNoPermission}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RescueTest, AJournalThatCannotBeWrittenAnywhereStopsWholeAndGoesOnWhenSpaceComesBack) {
  // Given one small drive that is the data drive, the working folder and the home folder,
  testing::TinyDrive tiny("full_drive", 64 * 1024);
  if (!tiny.mounted()) GTEST_SKIP() << tiny.skipReason();
  ::setenv("PX730_DRIVE_C", tiny.path().c_str(), 1);
  ::setenv("HOME", tiny.path().c_str(), 1);
  fs::current_path(tiny.path());
  tiny.fill(8 * 1024);
  auto journal = std::make_unique<Journal>();
  attachJournal(p(), *journal);
  // when the drive fills during the scan,
  int stoppedAt = 0;
  for (int i = 1; i <= 3000 && stoppedAt == 0; ++i) {
    scan(i);
    if (journal->stopped()) stoppedAt = i;
  }
  ASSERT_GT(stoppedAt, 1) << "the drive did not fill";
  // then the title and the console say so, naming the folder and the reason,
  EXPECT_NE(composeWindowTitle(p()).find("journal stopped: disk full"), std::string::npos)
      << composeWindowTitle(p());
  const auto lines = consoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("PX730: journal stopped: disk full (" + tiny.path().string() +
                          ": No space left on device)"),
            0u)
      << lines[0];
  // the journal holds every sample before the one that did not fit, each whole,
  LidContents replayed;
  int records = 0;
  ASSERT_TRUE(replayJournal(tiny.read("PX730.JNL"), replayed, records));
  EXPECT_EQ(replayed.store.nextIndex, stoppedAt);
  EXPECT_EQ(records, stoppedAt - 1);
  // and when space comes back it goes on with the whole memory.
  tiny.makeRoom();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  journal->flushIfDue(p());
  EXPECT_FALSE(journal->stopped());
  EXPECT_EQ(composeWindowTitle(p()).find("journal stopped"), std::string::npos);
  scan(stoppedAt + 50);
  journal.reset();  // the run dies
  p().hooks = {};
  recoverJournals(p());
  expectScanIn(tiny / "RESCUE01.lid", stoppedAt + 50);
  for (const auto& entry : fs::directory_iterator(tiny.path())) {
    EXPECT_NE(entry.path().extension(), ".JNL") << entry.path();
  }
}

TEST_F(RescueTest, TheJournalKeepsTheMemoryInTimeOrderWhileTheXYDisplayHasItSortedByX) {
  // Given 30 samples: the output in trace 1 (the Y array), X1 in trace 2 (the X array, its
  // values 7 i mod 31) and X2 in trace 3, which the sort leaves alone,
  TraceStore& t = p().store;
  t.quantity = {0, kOutput, kPortX1, kPortX1 + 1, kEmpty};
  auto journal = std::make_unique<Journal>();
  attachJournal(p(), *journal);
  scan(30);
  auto x = [](int i) { return static_cast<float>(7 * i % 31); };
  for (int i = 1; i <= 30; ++i) {
    t.trace[2][i] = x(i);
    t.trace[3][i] = 100.0f + static_cast<float>(i);
  }
  noteMemoryChanged(p());
  // when the X-Y display sorts the points by X (moving Y and the stamps along) and smoothing
  // then doubles Y,
  std::vector<int> byX(30);
  std::iota(byX.begin(), byX.end(), 1);
  std::sort(byX.begin(), byX.end(), [&](int i, int j) { return x(i) < x(j); });
  const auto was = std::make_unique<TraceStore>(t);
  for (int n = 1; n <= 30; ++n) {
    const int from = byX[static_cast<size_t>(n - 1)];
    t.sampleTicks[n] = was->sampleTicks[from];
    t.trace[1][n] = was->trace[1][from];
    t.trace[2][n] = was->trace[2][from];
  }
  p().analysis = {};
  p().analysis.first = 1;
  p().analysis.last = 30;
  p().analysis.sortedByX = true;
  p().scan.firstOperand = 2;
  p().scan.currentTrace = 1;
  for (int n = 1; n <= 30; ++n) t.trace[1][n] *= 2.0f;
  noteMemoryChanged(p());
  // and the run dies there, the rescue file of its journal holds the samples in time order,
  // each value with its own stamp.
  journal.reset();
  p().hooks = {};
  recoverJournals(p());
  const testing::LidRead r = testing::readLid(testing::readFile(drive_ / "RESCUE01.lid"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ticks.size(), 30u);
  for (int i = 1; i <= 30; ++i) {
    const size_t n = static_cast<size_t>(i - 1);
    ASSERT_EQ(r.ticks[n], 2 * i) << i;
    EXPECT_EQ(r.traces[0][n], 2.0f * 1e-3f * static_cast<float>(i)) << i;
    EXPECT_EQ(r.traces[1][n], x(i)) << i;
    EXPECT_EQ(r.traces[2][n], 100.0f + static_cast<float>(i)) << i;
  }
}

}  // namespace
}  // namespace px
