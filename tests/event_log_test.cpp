// The event log: time-stamped lines, flushed as written (the link's traffic a little later),
// and the quoting of link traffic.
#include "platform/event_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"

namespace px {
namespace {

TEST(EventLogTest, QuotesNonPrintablesAsHex) {
  EXPECT_EQ(EventLog::quoted("w0;j13"), "\"w0;j13\"");
  EXPECT_EQ(EventLog::quoted(std::string("1.25E3\r\n\0\xff", 10)),
            "\"1.25E3\\x0D\\x0A\\x00\\xFF\"");
  EXPECT_EQ(EventLog::quoted("a\"b\\c"), "\"a\\x22b\\x5Cc\"");
  EXPECT_EQ(EventLog::quoted(""), "\"\"");
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EventLogTest, WritesProgramTimeWithThreeDecimalsAndFlushesEachLine) {
  testing::TempFolder folder("event_log");
  const auto path = folder / "run.log";
  const auto clock = makeVirtualClock({2026, 12, 30, 9, 0, 0, 0});
  EventLog log(*clock);
  log.write("beep");  // not open: nothing, no crash
  std::string error;
  ASSERT_TRUE(log.open(path.string(), error)) << error;
  clock->advanceTo(12.3456);
  log.write("key F3");
  // Read while the log is still open: each line is in the file as soon as it is written.
  EXPECT_EQ(fileText(path), "12.346 key F3\n");
  log.write("beep");
  EXPECT_EQ(fileText(path), "12.346 key F3\n12.346 beep\n");
  log.close();
  std::filesystem::remove(path);

  EXPECT_FALSE(log.open("/nonexistent/x.log", error));
  EXPECT_NE(error.find("/nonexistent/x.log"), std::string::npos);
}

// Given PX730_LOG_MICROSECONDS, when the log opens, then its stamps have six decimals for
// "1" and the usual three for anything else.
TEST(EventLogTest, StampsHaveSixDecimalsOnlyWhenMicrosecondsAreAskedFor) {
  testing::TempFolder folder("event_log");
  const auto path = folder / "run.log";
  struct Case {
    const char* setting;  // null: unset
    const char* line;
  };
  const Case cases[] = {{nullptr, "12.346 beep\n"},
                        {"1", "12.345601 beep\n"},
                        {"0", "12.346 beep\n"},
                        {"yes", "12.346 beep\n"}};
  for (const Case& c : cases) {
    if (c.setting != nullptr) {
      ::setenv("PX730_LOG_MICROSECONDS", c.setting, 1);
    } else {
      ::unsetenv("PX730_LOG_MICROSECONDS");
    }
    const auto clock = makeVirtualClock({2026, 12, 30, 9, 0, 0, 0});
    clock->advanceTo(12.3456006);
    EventLog log(*clock);
    std::string error;
    ASSERT_TRUE(log.open(path.string(), error)) << error;
    log.write("beep");
    EXPECT_EQ(fileText(path), c.line) << (c.setting ? c.setting : "unset");
    log.close();
  }
  ::unsetenv("PX730_LOG_MICROSECONDS");
}

TEST(EventLogTest, TrafficLinesWaitForTheNextOtherLineAnIdleOrAFifthOfASecond) {
  testing::TempFolder folder("event_log");
  const auto path = folder / "run.log";
  const auto clock = makeVirtualClock({2026, 12, 30, 9, 0, 0, 0});
  EventLog log(*clock);
  std::string error;
  ASSERT_TRUE(log.open(path.string(), error)) << error;

  // Held until another line is written, and then in the order they came.
  log.send("w0;j13");
  clock->advanceTo(100);
  log.reply("1.25E3\x01");
  EXPECT_EQ(fileText(path), "");
  log.write("sample 1 2 1.25 - -");
  EXPECT_EQ(fileText(path),
            "0.000 send \"w0;j13\"\n100.000 reply \"1.25E3\\x01\"\n100.000 sample 1 2 1.25 - -\n");

  // Written out when the program goes idle.
  log.send("q");
  const std::string before = fileText(path);
  log.flushHeld();
  EXPECT_EQ(fileText(path), before + "100.000 send \"q\"\n");

  // A line held longer than a fifth of a second of real time goes out at the next check.
  log.send("g");
  log.flushStale();
  EXPECT_EQ(fileText(path).find("send \"g\""), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  log.flushStale();
  EXPECT_NE(fileText(path).find("100.000 send \"g\"\n"), std::string::npos);

  // And whatever is held is in the file once the log is closed.
  log.reply("9");
  log.close();
  EXPECT_NE(fileText(path).find("100.000 reply \"9\"\n"), std::string::npos);
}

}  // namespace
}  // namespace px
