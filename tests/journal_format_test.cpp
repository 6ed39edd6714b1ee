// The journal's records: a journal of an image and samples replays to the memory they were
// taken from; a record cut short at the end (a program that died while writing it) and
// anything that does not read after it are left out; without a start image nothing replays.
#include "formats/journal_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace px {
namespace {

// The output recorded into trace 1 and X2 into trace 3, n samples 3 ticks apart.
std::unique_ptr<TraceStore> scanOf(int n) {
  auto t = std::make_unique<TraceStore>();
  t->quantity = {0, kOutput, kEmpty, kPortX1 + 1, kEmpty};
  t->freshClock = 0;
  for (int i = 1; i <= n; ++i) {
    t->sampleTicks[i] = 3 * i;
    t->trace[1][i] = 0.25f * static_cast<float>(i);
    t->trace[3][i] = -1.0f * static_cast<float>(i);
  }
  t->nextIndex = static_cast<int16_t>(n + 1);
  t->elapsedTicks = 3 * n;
  return t;
}

// The journal of a scan whose first `image` samples are in the start image and whose
// samples up to n followed one by one.
std::string journalOf(int image, int n) {
  auto t = scanOf(image);
  std::string j = journalStart() + journalImage(*t, 4);
  for (int i = image + 1; i <= n; ++i) {
    auto now = scanOf(i);
    j += journalSample(*now, 6, i);
  }
  return j;
}

void expectScan(const TraceStore& t, int n) {
  EXPECT_EQ(t.nextIndex, n + 1);
  EXPECT_EQ(t.elapsedTicks, 3 * n);
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(t.sampleTicks[i], 3 * i) << i;
    ASSERT_EQ(t.trace[1][i], 0.25f * static_cast<float>(i)) << i;
    ASSERT_EQ(t.trace[3][i], -1.0f * static_cast<float>(i)) << i;
  }
  EXPECT_EQ(t.sampleTicks[n + 1], 0);
}

TEST(JournalFormat, AnImageAndItsSamplesReplayToTheMemory) {
  LidContents memory;
  int records = 0;
  ASSERT_TRUE(replayJournal(journalOf(1, 50), memory, records));
  EXPECT_EQ(records, 50);
  expectScan(memory.store, 50);
  EXPECT_EQ(memory.pollDivider, 6) << "the header of the last sample";
}

TEST(JournalFormat, ARecordCutShortAtTheEndIsLeftOut) {
  const std::string whole = journalOf(5, 20);
  for (size_t cut : {size_t{1}, kJournalSampleBytes / 2, kJournalSampleBytes - 1}) {
    LidContents memory;
    int records = 0;
    ASSERT_TRUE(replayJournal(whole.substr(0, whole.size() - cut), memory, records)) << cut;
    expectScan(memory.store, 19);
  }
  // A later image replaces the memory: a changed trace.
  auto changed = scanOf(20);
  changed->trace[1][7] = 99.0f;
  LidContents memory;
  int records = 0;
  ASSERT_TRUE(replayJournal(whole + journalImage(*changed, 2) + "S\x01", memory, records));
  EXPECT_EQ(memory.store.trace[1][7], 99.0f);
  EXPECT_EQ(memory.pollDivider, 2);
}

TEST(JournalFormat, WithoutItsMarkOrItsStartImageNothingReplays) {
  LidContents memory;
  memory.store.nextIndex = 77;
  int records = 0;
  const std::string j = journalOf(3, 4);
  EXPECT_FALSE(replayJournal("", memory, records));
  EXPECT_FALSE(replayJournal("PX730JNX" + j.substr(8), memory, records));
  EXPECT_FALSE(replayJournal(journalStart() + journalSample(*scanOf(1), 2, 1), memory, records))
      << "samples without an image to start from";
  EXPECT_FALSE(replayJournal(j.substr(0, 20), memory, records)) << "the image cut short";
  EXPECT_EQ(memory.store.nextIndex, 77) << "nothing changed";
}

// The words (16 bits) in which two headers differ.
size_t wordsChanged(const TraceStore& a, const TraceStore& b) {
  const std::string x = encodeLidHeader(a, 4, CivilTime{}), y = encodeLidHeader(b, 4, CivilTime{});
  size_t n = 0;
  for (size_t k = 0; k < x.size(); k += 2) n += x.compare(k, 2, y, k, 2) != 0;
  return n;
}

TEST(JournalFormat, ASampleRecordHoldsOnlyTheHeaderWordsThatChangedAndEveryCutReplaysExactly) {
  JournalWriter writer;
  std::string j = writer.start(*scanOf(1), 4);
  std::vector<size_t> ends = {j.size()};  // where each whole record ends
  for (int i = 2; i <= 40; ++i) {
    const std::string record = writer.sample(*scanOf(i), 4, i);
    const size_t changed = wordsChanged(*scanOf(i - 1), *scanOf(i));
    ASSERT_GE(changed, 1u) << "nextIndex moves";
    EXPECT_EQ(record.size(), 1 + 2 + 4 + 12 + 1 + 3 * changed) << i;
    j += record;
    ends.push_back(j.size());
  }
  // A header that changed in more words than a short record holds is written whole.
  auto scaled = scanOf(41);
  for (size_t k = 1; k <= 4; ++k) {
    scaled->yOrigin[k] = -0.5f * static_cast<float>(k);
    scaled->ySpan[k] = 3.0f * static_cast<float>(k);
  }
  ASSERT_GT(wordsChanged(*scanOf(40), *scaled), kJournalMaxPatches);
  const std::string whole = writer.sample(*scaled, 4, 41);
  EXPECT_EQ(whole.size(), kJournalSampleBytes);
  j += whole;
  ends.push_back(j.size());
  j += writer.sample(*scanOf(42), 4, 42);
  ends.push_back(j.size());

  LidContents memory;
  int records = 0;
  ASSERT_TRUE(replayJournal(j, memory, records));
  EXPECT_EQ(records, 42);
  expectScan(memory.store, 42);
  EXPECT_EQ(memory.store.ySpan[4], scanOf(42)->ySpan[4]) << "the last record's header";
  // Cut anywhere after the image: every record that is whole, nothing else.
  for (size_t cut = ends.front(); cut <= j.size(); ++cut) {
    const size_t whole_records =
        static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
    LidContents m;
    ASSERT_TRUE(replayJournal(j.substr(0, cut), m, records)) << cut;
    ASSERT_EQ(records, static_cast<int>(whole_records)) << cut;
    ASSERT_EQ(m.store.nextIndex, static_cast<int>(whole_records) + 1) << cut;
    if (whole_records == 41) {
      ASSERT_EQ(m.store.ySpan[2], 6.0f) << "the header written whole";
    }
  }
}

TEST(JournalFormat, ASampleRecordWithAStampNoScanGivesIsNotTakenNorAnythingAfterIt) {
  // Stamps are 3 i and the clock of sample 11's header 33: one past it, before the start,
  // and earlier than sample 10's.
  for (int32_t stamp : {34, -1, 29}) {
    SCOPED_TRACE(stamp);
    auto damaged = scanOf(11);
    damaged->sampleTicks[11] = stamp;
    for (const bool patched : {false, true}) {
      JournalWriter writer;
      std::string j = writer.start(*scanOf(10), 4);
      j += patched ? writer.sample(*damaged, 4, 11) : journalSample(*damaged, 4, 11);
      j += writer.sample(*scanOf(12), 4, 12);
      LidContents memory;
      int records = 0;
      ASSERT_TRUE(replayJournal(j, memory, records));
      EXPECT_EQ(records, 1) << "the image alone";
      expectScan(memory.store, 10);
    }
  }
}

}  // namespace
}  // namespace px
