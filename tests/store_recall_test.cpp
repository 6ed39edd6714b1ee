// Store/Recall on a headless screen, driven by keys typed while it waits: the saved file's
// bytes against a file built by hand from the layout, the entire and the single-trace
// recall, every message of the failure table with the state it leaves, damaged files
// refused with the memory as it was, failed saves that keep the old file, and names that
// stay in the drive's folder.
#include "files/store_recall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/message_table.h"
#include "core/program.h"
#include "display/time_window.h"
#include "support/files_session.h"
#include "support/lid_builder.h"
#include "support/lid_memory.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::buildLid;
using testing::FilesSession;
using testing::fillMemory;
using testing::LidFields;
using testing::twoTraceFile;

// A scan of the output alone in trace 1: n samples, 2 ticks apart, values 0.001 i.
LidFields outputScan(int n) {
  LidFields f = twoTraceFile(n);
  f.recordedCount = 1;
  f.quantity = {3, 11, 11, 11};
  f.quantityTrace = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  f.traces[1].clear();
  return f;
}

std::string twoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}
std::string dateField(const CivilTime& t) {
  return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + twoDigits(t.year) + "  ";
}
std::string timeField(const CivilTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + "  ";
}

// Every field of the memory, header and columns, the same in both.
::testing::AssertionResult sameMemory(const TraceStore& a, const TraceStore& b) {
  std::string differ;
  const auto check = [&](bool same, const char* name) {
    if (!same) differ += std::string(differ.empty() ? "" : ", ") + name;
  };
#define SAME(field) check(a.field == b.field, #field)
  SAME(nextIndex);
  SAME(recordedCount);
  SAME(scanStopped);
  SAME(quantity);
  SAME(shown);
  SAME(ticksPerSample);
  SAME(windowStart);
  SAME(windowEnd);
  SAME(windowLength);
  SAME(yOrigin);
  SAME(ySpan);
  SAME(elapsedTicks);
  SAME(freshClock);
  SAME(firstShown);
  SAME(lastShown);
  SAME(memoryFull);
  SAME(plottedUpTo);
  SAME(slotTrace);
  SAME(shownCount);
  SAME(quantityTrace);
  SAME(windowIndex);
  SAME(rateIndex);
  SAME(rampBlock.rampActive);
  SAME(rampBlock.rampStart);
  SAME(rampBlock.rampStop);
  SAME(rampBlock.rampLast);
  SAME(rampBlock.rampRate);
  SAME(rampBlock.rampOff);
#undef SAME
  for (int k = 0; k <= 3; ++k) {
    const auto ca = const_cast<TraceStore&>(a).column(k).bytes();
    const auto cb = const_cast<TraceStore&>(b).column(k).bytes();
    check(std::equal(ca.begin(), ca.end(), cb.begin()), k == 0 ? "sampleTicks" : "a trace column");
  }
  if (differ.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs: " << differ;
}

// The Store/Recall menu: its four texts.
bool showsMenu(const FilesSession& s, size_t j) {
  return s.shows(j, 370, 270, "F1  Recall File") && s.shows(j, 370, 290, "F3  Save File") &&
         s.shows(j, 550, 270, "F2  File Catalog") &&
         s.shows(j, 550, 290, "<Esc> to Exit", kStyleHighlight);
}

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// --- saving ---------------------------------------------------------------------------------

TEST(StoreRecallSave, WritesTheMemoryAsTheLayoutSaysAndShowsTheSavedName) {
  FilesSession s;
  // Given a scan of two traces with its ramp state and a poll divider of 6, and values past
  // the last sample that belong to no file.
  LidFields f = twoTraceFile(50);
  f.shown = {1, 1, 0, 0};
  f.slotTrace = {1, 2};
  f.shownCount = 2;
  f.yOrigin = {-1.5f, 2.0f, -0.02f, -0.02f};
  f.ySpan = {3.0f, 0.25f, 0.04f, 0.04f};
  f.windowStart = 24;
  f.windowEnd = f.windowStart + 277;
  f.windowLength = 277;
  f.firstShown = 12;
  f.rateIndex = 3;
  f.windowIndex = 2;
  fillMemory(s.p().store, f);
  s.p().store.trace[1][51] = 9.0f;
  s.p().store.sampleTicks[51] = 999;
  s.p().store.rampBlock.rampStart[1] = 400;
  s.p().store.rampBlock.rampRate[2] = 0.25f;
  s.p().scan.pollDivider = 6;
  s.p().memory.unsaved = true;
  f.setRampWord(4, 400);
  f.setRampFloat(40, 0.25f);
  f.setRampWord(44, 6);

  s.keys({"F3", "RUN1", "Enter", "Esc"});
  storeRecall(s.p());

  // Then the file holds the header, the two traces' first 50 values and their time stamps,
  // dated when the name was entered.
  f.date = dateField(s.pressedAt[5]);
  f.time = timeField(s.pressedAt[5]);
  EXPECT_EQ(s.c.read("RUN1.lid"), buildLid(f));
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"RUN1.lid"});
  EXPECT_FALSE(s.p().memory.unsaved);
  EXPECT_TRUE(s.messages.empty());

  // The menu, the name prompt with "F3" in inverse video, the saved name.
  EXPECT_TRUE(showsMenu(s, 0));
  EXPECT_TRUE(s.shows(1, 370, 290, "F3", kStyleHighlight));
  EXPECT_TRUE(s.shows(1, 370, 315, "Enter") && s.shows(1, 370, 330, "Filename") &&
              s.shows(1, 460, 322, "\x1A"));
  EXPECT_TRUE(s.shows(5, 470, 322, "RUN1"));
  EXPECT_TRUE(s.shows(6, 370, 325, "Saved File") && s.shows(6, 480, 325, "C:RUN1.lid    "));
  testing::expectNormalStyle(s.screen());
}

TEST(StoreRecallSave, WithNoSamplesStoresOneElementPerTraceAsItIsInMemory) {
  FilesSession s;
  LidFields f = twoTraceFile(0);
  f.freshClock = 1;
  f.elapsedTicks = 0;
  // Whatever sits at index 1 goes into the file as it is.
  f.traces[0] = {0.5f};
  f.traces[1] = {-2.0f};
  f.ticks = {7};
  fillMemory(s.p().store, f);
  f.setRampWord(44, 2);

  s.keys({"F3", "EMPTY", "Enter", "Esc"});
  storeRecall(s.p());

  f.date = dateField(s.pressedAt[6]);
  f.time = timeField(s.pressedAt[6]);
  const std::string bytes = s.c.read("EMPTY.lid");
  EXPECT_EQ(bytes.size(), 184u + 3 * 4);
  EXPECT_EQ(bytes, buildLid(f));
}

TEST(StoreRecallSave, ReplacesTheFileWhoseNameDiffersOnlyInCase) {
  FilesSession s;
  s.c.write("RUN1.LID", "old contents");
  fillMemory(s.p().store, outputScan(5));

  s.keys({"F3", "run1", "Enter", "Esc"});
  storeRecall(s.p());

  // One file remains, under its old name, with the new contents.
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"RUN1.LID"});
  EXPECT_EQ(s.c.read("RUN1.LID").size(), 184u + 2 * 4 * 5);
  EXPECT_TRUE(s.shows(6, 480, 325, "C:run1.lid    "));
}

TEST(StoreRecallSave, ATypedDriveSavesThereAndStaysTheDataDrive) {
  FilesSession s;
  fillMemory(s.p().store, outputScan(5));

  s.keys({"F3", "b:RUN1", "Enter", "Esc"});
  storeRecall(s.p());
  s.keys({"F3", "RUN2", "Enter", "Esc"});
  storeRecall(s.p());

  EXPECT_EQ(s.p().link.dataDrive, 'B');
  EXPECT_EQ(filesIn(s.b.path()), (std::set<std::string>{"RUN1.lid", "RUN2.lid"}));
  EXPECT_TRUE(filesIn(s.c.path()).empty());
  EXPECT_TRUE(s.shows(8, 480, 325, "B:RUN1.lid    "));
}

TEST(StoreRecallSave, TypedPathsStayInTheDrivesFolder) {
  FilesSession s;
  fillMemory(s.p().store, outputScan(5));
  const std::set<std::string> around = filesIn(s.c.path().parent_path());

  // "C:../x" names nothing and is refused; "C:a/b" is the file a.lid.
  s.keys({"F3", "C:../x", "Enter", "Enter", "F3", "C:a/b", "Enter", "Esc"});
  storeRecall(s.p());

  EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotOpenFile});
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"a.lid"});
  EXPECT_EQ(filesIn(s.c.path().parent_path()), around);
}

TEST(StoreRecallSave, AFailedSaveShowsCannotOpenFileAndLeavesTheOldFileAsItWas) {
  struct Case {
    const char* name;
    bool readOnlyFolder;  // else the name is that of a folder
  };
  for (const Case& c : {Case{"a folder of that name", false}, Case{"a read-only folder", true}}) {
    SCOPED_TRACE(c.name);
    if (c.readOnlyFolder && ::geteuid() == 0) {
      // Root writes into a read-only folder; the ordinary user's run of the suite tests it.
      continue;
    }
    FilesSession s;
    fillMemory(s.p().store, outputScan(5));
    if (c.readOnlyFolder) {
      s.c.write("RUN1.lid", "the earlier file");
      ::chmod(s.c.path().c_str(), 0555);
    } else {
      fs::create_directory(s.c / "RUN1.lid");
      s.c.write("RUN1.lid/inside", "kept");
    }
    const std::set<std::string> before = filesIn(s.c.path());

    s.keys({"F3", "RUN1", "Enter", "Enter", "Esc"});
    storeRecall(s.p());
    ::chmod(s.c.path().c_str(), 0755);

    EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotOpenFile});
    EXPECT_EQ(filesIn(s.c.path()), before) << "no temporary file left behind";
    if (c.readOnlyFolder) {
      EXPECT_EQ(s.c.read("RUN1.lid"), "the earlier file");
    } else {
      EXPECT_EQ(s.c.read("RUN1.lid/inside"), "kept");
    }
    EXPECT_TRUE(showsMenu(s, 7)) << "the menu again after the message";
  }
}

// --- the failure table ------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  char dataDrive;
  std::vector<std::string> keys;  // up to the message's <CR>; then <Esc> leaves the menu
  int message;
  char driveAfter;
};

class StoreRecallFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StoreRecallFailure, ShowsItsMessageRedrawsTheMenuAndChangesNothing) {
  const FailureCase& c = GetParam();
  FilesSession s;
  s.p().link.dataDrive = c.dataDrive;
  s.c.write("OTHER.lid", buildLid(twoTraceFile(3)));
  fillMemory(s.p().store, outputScan(8));
  s.p().store.freshClock = 1;  // the entire file is recalled without asking
  auto before = std::make_unique<TraceStore>(s.p().store);

  std::vector<std::string> keys = c.keys;
  keys.push_back("Enter");
  keys.push_back("Esc");
  s.keys(keys);
  storeRecall(s.p());

  EXPECT_EQ(s.messages, std::vector<int>{c.message});
  EXPECT_TRUE(showsMenu(s, keys.size() - 1)) << "the menu redrawn";
  EXPECT_TRUE(sameMemory(s.p().store, *before));
  EXPECT_EQ(s.p().link.dataDrive, c.driveAfter);
  EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"OTHER.lid"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreRecallFailure,
    ::testing::Values(
        FailureCase{"SaveOnADriveNotReady", 'D', testing::keyList({"F3", "RUN1", "Enter"}),
                    msg::kDriveNotReady, 'D'},
        FailureCase{"SaveToATypedDriveNotReady", 'C', testing::keyList({"F3", "D:RUN1", "Enter"}),
                    msg::kDriveNotReady, 'D'},
        FailureCase{"SaveWithoutAName", 'C', testing::keyList({"F3", "Enter"}),
                    msg::kCannotOpenFile, 'C'},
        FailureCase{"SaveUnderADriveAlone", 'C', testing::keyList({"F3", "C:", "Enter"}),
                    msg::kCannotOpenFile, 'C'},
        FailureCase{"RecallOnADriveNotReady", 'D', testing::keyList({"F1", "OTHER", "Enter"}),
                    msg::kDriveNotReady, 'D'},
        FailureCase{"RecallAMissingFile", 'C', testing::keyList({"F1", "RUN9", "Enter"}),
                    msg::kCannotFindFile, 'C'},
        FailureCase{"RecallWithoutAName", 'C', testing::keyList({"F1", ".lid", "Enter"}),
                    msg::kCannotFindFile, 'C'},
        FailureCase{"RecallFromAnotherDrive", 'C', testing::keyList({"F1", "B:OTHER", "Enter"}),
                    msg::kCannotFindFile, 'B'}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// --- recalling the entire file ------------------------------------------------------------------

// A file saved on the 720-pixel display (20 s are 311 ticks there), recording magnitude and
// X1, with its window started at tick 30 and a poll divider of 6.
LidFields magnitudeFile(int n) {
  LidFields f = twoTraceFile(n);
  f.quantity = {1, 5, 11, 11};
  f.quantityTrace = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  f.shown = {1, 1, 0, 0};
  f.slotTrace = {2, 1};
  f.shownCount = 2;
  f.yOrigin = {0.0f, -10.4f, -0.02f, -0.02f};
  f.ySpan = {0.1f, 20.8f, 0.04f, 0.04f};
  f.windowStart = 30;
  f.windowEnd = 341;
  f.windowLength = 311;
  f.firstShown = 16;
  f.date = "07-04-99  ";
  f.time = "23:59:58  ";
  f.setRampWord(44, 6);
  f.setRampWord(4, -120);
  return f;
}

TEST(StoreRecallEntire, ReplacesTheMemoryAndPlacesTheWindowForThisDisplay) {
  FilesSession s;
  const LidFields f = magnitudeFile(40);
  s.c.write("MAG.lid", buildLid(f));
  // Given a memory that has just been reset, with something left in trace 3's column.
  s.p().store.trace[3][5] = 4.0f;
  s.p().memory.unsaved = true;

  s.keys({"F1", "mag", "Enter", "Esc"});
  storeRecall(s.p());

  const TraceStore& t = s.p().store;
  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(t.nextIndex, 41);
  EXPECT_EQ(t.recordedCount, 2);
  EXPECT_EQ(t.quantity, (std::array<int16_t, 5>{0, 1, 5, 11, 11}));
  EXPECT_EQ(t.shown, (std::array<int16_t, 5>{0, 1, 1, 0, 0}));
  EXPECT_EQ(t.slotTrace, (std::array<int16_t, 3>{0, 2, 1}));
  EXPECT_EQ(t.quantityTrace[1], 1);
  EXPECT_EQ(t.quantityTrace[5], 2);
  EXPECT_EQ(t.yOrigin[2], -10.4f);
  EXPECT_EQ(t.ySpan[1], 0.1f);
  EXPECT_EQ(t.freshClock, 0);
  EXPECT_EQ(t.scanStopped, 1);
  EXPECT_EQ(t.rampBlock.rampStart[1], -120);
  // The window keeps its start; its length and end are this display's (277 ticks).
  EXPECT_EQ(t.windowStart, 30);
  EXPECT_EQ(t.windowLength, windowTicks(s.p(), 2));
  EXPECT_EQ(t.windowLength, 277);
  EXPECT_EQ(t.windowEnd, 307);
  // Samples 15 (tick 30) to 40 (tick 80) lie in that window.
  EXPECT_EQ(t.firstShown, 15);
  EXPECT_EQ(t.lastShown, 40);
  EXPECT_EQ(t.elapsedTicks, f.elapsedTicks);
  EXPECT_EQ(s.p().scan.pollDivider, 6);
  EXPECT_EQ(s.p().scan.quadratureScan, 1) << "magnitude is recorded";
  for (int i = 1; i <= 40; ++i) {
    ASSERT_EQ(t.trace[1][i], 0.001f * static_cast<float>(i)) << i;
    ASSERT_EQ(t.trace[2][i], -0.5f * static_cast<float>(i)) << i;
    ASSERT_EQ(t.sampleTicks[i], 2 * i) << i;
  }
  EXPECT_EQ(t.trace[1][41], 0.0f);
  EXPECT_EQ(t.trace[3][5], 0.0f) << "the empty trace's column is emptied too";
  EXPECT_FALSE(s.p().memory.unsaved);

  // The file's name and its stored date and time, under the menu's line.
  // ("File                Saved On:" at 370, the name written over its blanks.)
  EXPECT_TRUE(s.shows(5, 370, 315, "File ") && s.shows(5, 550, 315, "Saved On:"));
  EXPECT_TRUE(s.shows(5, 415, 315, "C:mag.lid     "));
  EXPECT_TRUE(s.shows(5, 430, 330, "07-04-99  ") && s.shows(5, 550, 330, "23:59:58  "));
}

TEST(StoreRecallEntire, WithAScanInMemoryCRChoosesTheEntireFile) {
  FilesSession s;
  s.c.write("MAG.lid", buildLid(magnitudeFile(40)));
  fillMemory(s.p().store, outputScan(100));

  s.keys({"F1", "MAG", "Enter", "Enter", "Esc"});
  storeRecall(s.p());

  EXPECT_TRUE(s.shows(5, 370, 315, "<CR> to Recall Entire File"));
  EXPECT_TRUE(s.shows(5, 370, 335, "F1   to Recall Single Array"));
  EXPECT_EQ(s.p().store.nextIndex, 41);
  EXPECT_EQ(s.p().store.quantity[1], kMagnitude);
}

// --- damaged files ----------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::string (*damage)(std::string);
};

std::string truncated(std::string b) {
  b.pop_back();
  return b;
}
std::string oneByteMore(std::string b) {
  return b + '\0';
}
std::string nextIndex5000(std::string) {
  LidFields f = twoTraceFile(40);
  f.nextIndex = 5000;
  return buildLid(f);
}
std::string code40(std::string) {
  LidFields f = twoTraceFile(40);
  f.quantity[0] = 40;
  return buildLid(f);
}
std::string headerOnly(std::string b) {
  return b.substr(0, 100);
}
// A scan clock near the end of int32 (F1 would overflow it), and stamps beyond the clock.
std::string clockNearInt32Max(std::string) {
  LidFields f = twoTraceFile(40);
  f.elapsedTicks = 2147483600;
  return buildLid(f);
}
std::string stampsPastTheClock(std::string) {
  LidFields f = twoTraceFile(40);
  f.ticks[39] = f.elapsedTicks + 1;
  return buildLid(f);
}

class StoreRecallDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreRecallDamaged, IsRefusedWithCannotOpenFileWhicheverRecallAndTheMemoryStaysAsItWas) {
  const DamageCase& c = GetParam();
  struct Way {
    const char* name;
    bool scanInMemory;
    std::vector<std::string> keys;
  };
  const Way ways[] = {
      {"entire, memory reset", false, testing::keyList({"F1", "BAD", "Enter", "Enter", "Esc"})},
      {"single trace", true, testing::keyList({"F1", "BAD", "Enter", "F1", "Enter", "Esc"})},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    FilesSession s;
    s.c.write("BAD.lid", c.damage(buildLid(twoTraceFile(40))));
    if (w.scanInMemory) fillMemory(s.p().store, outputScan(30));
    auto before = std::make_unique<TraceStore>(s.p().store);
    const int16_t divider = s.p().scan.pollDivider;

    s.keys(w.keys);
    storeRecall(s.p());

    EXPECT_EQ(s.messages, std::vector<int>{msg::kCannotOpenFile});
    EXPECT_TRUE(sameMemory(s.p().store, *before));
    EXPECT_EQ(s.p().scan.pollDivider, divider);
    EXPECT_TRUE(showsMenu(s, w.keys.size() - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, StoreRecallDamaged,
    ::testing::Values(DamageCase{"Truncated", truncated}, DamageCase{"OneByteMore", oneByteMore},
                      DamageCase{"NextIndex5000", nextIndex5000}, DamageCase{"Code40", code40},
                      DamageCase{"ShorterThanTheHeader", headerOnly},
                      DamageCase{"ClockNearInt32Max", clockNearInt32Max},
                      DamageCase{"StampsPastTheClock", stampsPastTheClock}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// --- single-trace recall ------------------------------------------------------------------------

// A file of n samples: trace 1 the output (0.001 i), trace 2 X1 (-0.5 i), trace 3 X2 (i),
// each with a scale of its own.
LidFields threeTraceFile(int n) {
  LidFields f = twoTraceFile(n);
  f.recordedCount = 3;
  f.quantity = {3, 5, 6, 11};
  f.quantityTrace = {0, 0, 1, 0, 2, 3, 0, 0, 0, 0, 0};
  f.yOrigin = {-0.02f, -10.4f, 1.0f, -0.02f};
  f.ySpan = {0.04f, 20.8f, 2.5f, 0.04f};
  for (int i = 1; i <= n; ++i) f.traces[2].push_back(static_cast<float>(i));
  return f;
}

TEST(StoreRecallSingle, TheChosenTraceGoesIntoTheLowestEmptyTraceAsTemp1ThenTemp2) {
  FilesSession s;
  s.c.write("THREE.lid", buildLid(threeTraceFile(40)));
  fillMemory(s.p().store, outputScan(20));
  TraceStore& t = s.p().store;
  for (int i = 1; i <= TraceStore::kCapacity; ++i) t.trace[2][i] = t.trace[3][i] = 7.0f;

  // X1 (Right once) into trace 2, then X2 (Left once, wrapping) into trace 3.
  s.keys({"F1", "THREE", "Enter", "F1", "Right", "Enter"});
  storeRecall(s.p());
  s.keys({"F1", "THREE", "Enter", "F1", "Left", "Enter"});
  storeRecall(s.p());

  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(t.quantity, (std::array<int16_t, 5>{0, kOutput, kTemp1, kTemp2, kEmpty}));
  EXPECT_EQ(t.shown, (std::array<int16_t, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(t.yOrigin[2], -10.4f);
  EXPECT_EQ(t.ySpan[2], 20.8f);
  EXPECT_EQ(t.yOrigin[3], 1.0f);
  EXPECT_EQ(t.ySpan[3], 2.5f);
  for (int i = 1; i <= 20; ++i) {
    ASSERT_EQ(t.trace[2][i], -0.5f * static_cast<float>(i)) << i;
    ASSERT_EQ(t.trace[3][i], static_cast<float>(i)) << i;
    ASSERT_EQ(t.trace[1][i], 0.001f * static_cast<float>(i)) << "trace 1 kept, " << i;
  }
  EXPECT_TRUE(s.p().memory.unsaved);
  EXPECT_EQ(t.nextIndex, 21) << "the memory's samples stay its own";

  // The prompt, the file's labels with the first in inverse video, the choice moved.
  EXPECT_TRUE(s.shows(8, 370, 315, "Select Array to Recall From File:"));
  EXPECT_TRUE(s.shows(8, 380, 340, " V ", kStyleHighlight));
  EXPECT_TRUE(s.shows(8, 480, 340, "X1") && s.shows(8, 580, 340, "X2"));
  EXPECT_TRUE(s.shows(9, 380, 340, " V ") && s.shows(9, 480, 340, "X1", kStyleHighlight));
  EXPECT_TRUE(s.shows(19, 580, 340, "X2", kStyleHighlight));
  // After it, the status header names the new traces in their colours, not shown.
  EXPECT_TRUE(s.showsNow(340, 30, "Temp1", kStyleNormal, s.p().screen.traceColor(2)));
  EXPECT_TRUE(s.showsNow(440, 30, "Temp2", kStyleNormal, s.p().screen.traceColor(3)));
}

TEST(StoreRecallSingle, ReadsOnlyAsManyValuesAsTheMemoryHoldsTheRestZero) {
  struct Case {
    int memorySamples, fileSamples, copied;
  };
  for (const Case& c :
       {Case{10, 40, 10}, Case{60, 40, 40}, Case{0, 40, 0}, Case{4000, 4000, 4000}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.memorySamples << " in memory, " << c.fileSamples << " in the file");
    FilesSession s;
    s.c.write("TWO.lid", buildLid(twoTraceFile(c.fileSamples)));
    LidFields m = outputScan(c.memorySamples);
    m.freshClock = 0;
    fillMemory(s.p().store, m);
    TraceStore& t = s.p().store;
    for (int i = 1; i <= TraceStore::kCapacity; ++i) t.trace[2][i] = 7.0f;

    s.keys({"F1", "TWO", "Enter", "F1", "Right", "Enter"});
    storeRecall(s.p());

    ASSERT_EQ(t.quantity[2], kTemp1);
    int wrong = 0;
    for (int i = 1; i <= TraceStore::kCapacity; ++i) {
      const float expected = i <= c.copied ? -0.5f * static_cast<float>(i) : 0.0f;
      wrong += t.trace[2][i] != expected;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(StoreRecallSingle, AFileWithOneTraceGivesItWithoutAsking) {
  FilesSession s;
  s.c.write("ONE.lid", buildLid(outputScan(40)));
  fillMemory(s.p().store, outputScan(20));

  // An <Esc> in a chooser would leave without recalling.
  s.keys({"F1", "ONE", "Enter", "F1", "Esc"});
  storeRecall(s.p());

  EXPECT_EQ(s.p().store.quantity[2], kTemp1);
  EXPECT_EQ(s.p().store.trace[2][20], 0.001f * 20);
}

TEST(StoreRecallSingle, WithoutAnEmptyTraceShowsMessage14AndLeavesTheMenu) {
  FilesSession s;
  s.c.write("THREE.lid", buildLid(threeTraceFile(40)));
  fillMemory(s.p().store, threeTraceFile(20));
  auto before = std::make_unique<TraceStore>(s.p().store);

  s.keys({"F1", "THREE", "Enter", "F1", "Enter"});
  storeRecall(s.p());  // returns: the menu is left after the message

  EXPECT_EQ(s.messages, std::vector<int>{msg::kNoEmptyArrays});
  EXPECT_TRUE(sameMemory(s.p().store, *before));
}

TEST(StoreRecallSingle, AFileWithoutSamplesShowsTheEmptyMessageAndLeavesTheMenu) {
  FilesSession s;
  s.c.write("NONE.lid", buildLid(twoTraceFile(0)));
  fillMemory(s.p().store, outputScan(20));
  auto before = std::make_unique<TraceStore>(s.p().store);

  s.keys({"F1", "NONE", "Enter", "F1", "Enter"});
  storeRecall(s.p());

  EXPECT_EQ(s.messages, std::vector<int>{15});
  EXPECT_TRUE(sameMemory(s.p().store, *before));
}

// --- leaving ------------------------------------------------------------------------------------

TEST(StoreRecall, EscLeavesFromEveryWaitWithNothingChanged) {
  const std::vector<std::vector<std::string>> ways = {
      testing::keyList({"Esc"}),
      testing::keyList({"F3", "RUN1", "Esc"}),
      testing::keyList({"F1", "TWO", "Esc"}),
      testing::keyList({"F1", "TWO", "Enter", "Esc"}),        // the entire/single choice
      testing::keyList({"F1", "TWO", "Enter", "F1", "Esc"}),  // the file's traces
      testing::keyList({"F2", "Esc", "Esc"}),                 // the catalogue, the menu
  };
  for (const auto& keys : ways) {
    SCOPED_TRACE(::testing::Message() << keys.size() << " keys");
    FilesSession s;
    s.c.write("TWO.lid", buildLid(twoTraceFile(40)));
    fillMemory(s.p().store, outputScan(20));
    auto before = std::make_unique<TraceStore>(s.p().store);

    s.keys(keys);
    storeRecall(s.p());

    EXPECT_TRUE(sameMemory(s.p().store, *before));
    EXPECT_EQ(filesIn(s.c.path()), std::set<std::string>{"TWO.lid"});
    EXPECT_TRUE(s.messages.empty());
    testing::expectNormalStyle(s.screen());
  }
}

}  // namespace
}  // namespace px
