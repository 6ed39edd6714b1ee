// The scan at the fastest rate that the end-to-end runs against la320sim make on every kind
// of line: the output, the reference frequency and X1 recorded, one sample every tick, with
// the status poll going on between the samples. The script that sets it up and runs it, and
// the checks of its log: every tick has its sample, each sample reads trace 3, 2, 1, and the
// poll runs through every setting every sixth tick.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/event_log.h"

namespace px::testing {

// Past the title (with the first poll round behind it), Select Y: the output stays in trace
// 1, frequency goes to trace 2, X1 to trace 3. Scale X: the window as it is, then the rate
// one up (20 Hz, one tick). Run for runSeconds, then Stop.
inline std::string fastScanScript(int runSeconds) {
  return "wait 3.5\n"
         "key F3\nkey Right x3\nkey Up\nkey Right\nkey Up\nkey Enter\nwait 0.5\n"
         "key F5\nkey Enter\nkey Up\nkey Enter\nwait 0.5\n"
         "key F1\nwait " +
         std::to_string(runSeconds) + "\nkey F1\nwait 1\n";
}

// The values each sample must hold, as the log writes them.
struct FastScanValues {
  std::string output, frequency, x1;
};

// Checks the log of a run of fastScanScript: at least minSeconds of samples, each on its
// tick from the second tick after Run, each with the values, each read as "x1", "f", "q";
// whatever else went out between two samples is the status poll, every sixth tick, through
// every setting, to the end.
inline void expectEveryTickSampled(const std::vector<LogEvent>& log, double minSeconds,
                                   const FastScanValues& values) {
  constexpr double kTicksPerSecond = 18.2065;  // the BIOS tick
  std::vector<LoggedSample> samples;
  // For each sample, the commands sent since the one before it.
  std::vector<std::vector<std::string>> sentBefore;
  std::vector<std::string> sent;
  int stops = 0;
  for (const LogEvent& e : log) {
    LoggedSample s;
    if (parseSample(e, s)) {
      EXPECT_EQ(stops, 0) << "a sample after Stop: " << e.text;
      samples.push_back(s);
      sentBefore.push_back(sent);
      sent.clear();
    } else if (const std::string c = sentCommand(e); !c.empty()) {
      sent.push_back(c);
    } else if (e.text == "key F1" && !samples.empty()) {
      ++stops;
    }
  }

  ASSERT_FALSE(samples.empty());
  EXPECT_GE(samples.back().time - samples.front().time, minSeconds);
  ASSERT_GE(samples.size(), static_cast<size_t>(minSeconds * kTicksPerSecond));
  for (size_t i = 0; i < samples.size(); ++i) {
    const LoggedSample& s = samples[i];
    SCOPED_TRACE(::testing::Message() << "sample " << i + 1 << " at " << s.time << " s");
    ASSERT_EQ(s.index, static_cast<int>(i) + 1);
    ASSERT_EQ(s.ticks, 2 + static_cast<long>(i)) << "a tick without its sample";
    EXPECT_EQ(s.v1, values.output);
    EXPECT_EQ(s.v2, values.frequency);
    EXPECT_EQ(s.v3, values.x1);
  }

  const std::vector<std::string> measurement = {"x1", "f", "q"};
  std::vector<size_t> polledAfter;  // the number of samples before each poll
  std::set<std::string> polled;
  for (size_t i = 0; i < samples.size(); ++i) {
    const std::vector<std::string>& c = sentBefore[i];
    ASSERT_GE(c.size(), 3u) << "sample " << i + 1;
    ASSERT_EQ(std::vector<std::string>(c.end() - 3, c.end()), measurement) << "sample " << i + 1;
    if (i == 0) continue;  // the polls before Run ran at the stopped rate
    for (size_t j = 0; j + 3 < c.size(); ++j) {
      polled.insert(c[j]);
      polledAfter.push_back(i);
    }
  }
  EXPECT_EQ(polled, (std::set<std::string>{"f", "p", "t1", "t2", "g", "b", "l1", "l2", "d", "e",
                                           "a", "y2", "y4"}));
  ASSERT_GE(polledAfter.size(), samples.size() / 6 - 2);
  EXPECT_LE(polledAfter.front(), 6u);
  for (size_t n = 1; n < polledAfter.size(); ++n) {
    ASSERT_EQ(polledAfter[n] - polledAfter[n - 1], 6u) << "poll " << n + 1;
  }
  EXPECT_GE(polledAfter.back() + 6, samples.size()) << "the poll went on to the end";
}

}  // namespace px::testing
