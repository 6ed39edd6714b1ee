// The event log: time-stamped lines, flushed as written, and the quoting of link traffic.
#include "platform/event_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
  log.send("w0;j13");
  clock->advanceTo(100);
  log.reply("1.25E3\x01");
  std::ifstream in(path);  // read while the log is still open: each line is flushed
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "12.346 key F3\n12.346 send \"w0;j13\"\n100.000 reply \"1.25E3\\x01\"\n");
  log.close();
  std::filesystem::remove(path);

  EXPECT_FALSE(log.open("/nonexistent/x.log", error));
  EXPECT_NE(error.find("/nonexistent/x.log"), std::string::npos);
}

}  // namespace
}  // namespace px
