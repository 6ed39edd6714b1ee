// The window's title: the program's name, the live readout of the scan (state, samples
// stored, the latest values while a scan runs) and the notices raised by the parts of the
// program.
#include "core/window_title.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program.h"
#include "support/test_platform.h"

namespace px {
namespace {

// Checks the window title as the platform receives it, by driving a Program on a test platform and
// comparing whole strings. Notices reach the title as soon as they are set, while the scan readout
// joins it only after startTitleReadout. From then on updateWindowTitle refreshes the readout from
// the sample store, no sooner than half a second after the last refresh. The tests write the
// store's fields directly, so no scan has to run.
TEST(WindowTitle, NamesTheProgramAndEveryNoticeUntilItIsCleared) {
  auto platform = testing::makeTestPlatform();
  Program p(*platform);
  EXPECT_EQ(composeWindowTitle(p), "PX730");

  setTitleNotice(p, "journal", "journal stopped: disk full");
  EXPECT_EQ(platform->windowTitle(), "PX730 - journal stopped: disk full");

  // The notice raised second is expected first; "csv" also sorts before "journal", so this string
  // fits either ordering.
  setTitleNotice(p, "csv", "cannot write RUN.csv");
  EXPECT_EQ(platform->windowTitle(), "PX730 - cannot write RUN.csv; journal stopped: disk full");

  // An empty text removes that key's notice along with its separator and leaves the other one
  // standing.
  setTitleNotice(p, "journal", "");
  EXPECT_EQ(platform->windowTitle(), "PX730 - cannot write RUN.csv");
  setTitleNotice(p, "csv", "");
  EXPECT_EQ(platform->windowTitle(), "PX730");
}

struct ReadoutCase {
  const char* given;
  bool running;
  bool demonstration;
  std::vector<int16_t> quantities;  // traces 1..3
  std::vector<float> lastValues;    // the newest sample of each trace
  int stored;
  const char* notice;  // the journal's, or null
  const char* title;
};

// Between them the rows fix which values appear: none while stopped or before the first sample,
// and none for an empty trace or for the copy in trace 2, whose 7 must not show up.
const ReadoutCase kReadoutCases[] = {
    {"a fresh memory",
     false,
     false,
     {kOutput, kEmpty, kEmpty},
     {0, 0, 0},
     0,
     nullptr,
     "PX730 - Stop - 0/4000"},
    {"a scan before its first sample",
     true,
     false,
     {kOutput, kEmpty, kEmpty},
     {0, 0, 0},
     0,
     nullptr,
     "PX730 - Run - 0/4000"},
    {"a scan of the output",
     true,
     false,
     {kOutput, kEmpty, kEmpty},
     {0.00125f, 0, 0},
     3,
     nullptr,
     "PX730 - Run - 3/4000 - V 0.00125 V"},
    {"a scan of three quantities",
     true,
     false,
     {kMagnitude, kPhase, kPortX1},
     {2.5e-6f, -45.5f, 1.25f},
     1234,
     nullptr,
     "PX730 - Run - 1234/4000 - |V| 2.5e-06 V, phase -45.5 deg, X1 1.25 V"},
    {"a copy in trace 2, which is not recorded",
     true,
     false,
     {kFrequency, kTemp1, kPortX6},
     {1000, 7, -0.5f},
     10,
     nullptr,
     "PX730 - Run - 10/4000 - freq. 1000 Hz, X6 -0.5 V"},
    {"a stopped scan keeps its count, not its values",
     false,
     false,
     {kOutput, kEmpty, kEmpty},
     {0.5f, 0, 0},
     4000,
     nullptr,
     "PX730 - Stop - 4000/4000"},
    {"the demonstration with a notice",
     true,
     true,
     {kOutput, kEmpty, kEmpty},
     {-0.5f, 0, 0},
     1,
     "journal stopped: disk full",
     "PX730 (demonstration) - Run - 1/4000 - V -0.5 V - journal stopped: disk full"},
};

TEST(WindowTitle, ReadsOutTheStateTheCountAndTheLatestValues) {
  for (const ReadoutCase& c : kReadoutCases) {
    SCOPED_TRACE(c.given);
    // A new platform and Program for each row keep notices and readout timing from carrying over.
    auto platform = testing::makeTestPlatform();
    Program p(*platform);
    if (c.demonstration) p.link.transportSelector = selector::kDemonstration;
    p.store.scanStopped = c.running ? 0 : 1;
    // Samples count from 1 and nextIndex is the next free slot, so 3 stored samples mean nextIndex
    // 4 with the newest at index 3.
    p.store.nextIndex = static_cast<int16_t>(c.stored + 1);
    for (size_t k = 1; k <= 3; ++k) {
      p.store.quantity[k] = c.quantities[k - 1];
      // An earlier sample that the readout must not take for the latest.
      if (c.stored > 1) p.store.trace[k][c.stored - 1] = 99;
      if (c.stored > 0) p.store.trace[k][c.stored] = c.lastValues[k - 1];
    }
    // Raised before the readout starts, yet expected after it at the end of the title.
    if (c.notice != nullptr) setTitleNotice(p, "journal", c.notice);
    startTitleReadout(p);
    EXPECT_EQ(platform->windowTitle(), c.title);
  }
}

TEST(WindowTitle, TheIdleUpdateFollowsTheScanAtMostTwiceASecond) {
  auto platform = testing::makeTestPlatform();
  Program p(*platform);
  startTitleReadout(p);
  ASSERT_EQ(platform->windowTitle(), "PX730 - Stop - 0/4000");

  // When a scan starts and stores samples, the title follows half a second after the last
  // update, not before.
  p.store.scanStopped = 0;
  // Two samples stored, the newest at index 2.
  p.store.nextIndex = 3;
  p.store.trace[1][2] = 0.25f;
  updateWindowTitle(p);
  EXPECT_EQ(platform->windowTitle(), "PX730 - Stop - 0/4000");
  platform->sleepFor(0.3);
  updateWindowTitle(p);
  EXPECT_EQ(platform->windowTitle(), "PX730 - Stop - 0/4000");
  // Now 0.55 s after the start. The refused call at 0.3 s must not restart the interval, or this
  // one would come only 0.25 s later and be refused too.
  platform->sleepFor(0.25);
  updateWindowTitle(p);
  EXPECT_EQ(platform->windowTitle(), "PX730 - Run - 2/4000 - V 0.25 V");

  p.store.nextIndex = 4;
  p.store.trace[1][3] = 0.5f;
  platform->sleepFor(0.1);
  updateWindowTitle(p);
  EXPECT_EQ(platform->windowTitle(), "PX730 - Run - 2/4000 - V 0.25 V");
  // 0.1 + 0.45 s since the last refresh: the interval counts from that refresh, not from the start
  // of the readout.
  platform->sleepFor(0.45);
  updateWindowTitle(p);
  EXPECT_EQ(platform->windowTitle(), "PX730 - Run - 3/4000 - V 0.5 V");
}

}  // namespace
}  // namespace px
