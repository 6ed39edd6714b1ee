// The simulated instrument's line: CR framing, the wire-rate times of paced characters,
// each fault mode, the log events, and what a hang-up drops.
#include "sim/line_server.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace px::sim {
namespace {

constexpr double kChar = LineServer::kCharSeconds;

// A server on a fresh model, with its log kept.
struct Line {
  explicit Line(ServeOptions options = {}) : server(model, withLog(std::move(options))) {}
  ServeOptions withLog(ServeOptions options) {
    options.log = [this](double t, const std::string& event) {
      events.push_back(event);
      times.push_back(t);
    };
    return options;
  }
  // Sends the bytes at time t and takes everything the line will ever send back.
  std::string exchange(const std::string& bytes, double t = 1.0) {
    server.received(bytes, t);
    return server.takeDue(1e9);
  }

  La320Model model{SignalSettings{}};
  std::vector<std::string> events;
  std::vector<double> times;
  LineServer server;
};

TEST(LineServer, GivenBytesThenLinesEndAtCrAndEachReplyEndsWithCr) {
  const std::pair<std::string, std::string> cases[] = {
      {"f\r", "1.0000E3\r"},
      {"f\r\n", "1.0000E3\r"},  // the LF after a CR starts no line
      {"\nf\n\r", "1.0000E3\r"},
      {"f\rg\r", "1.0000E3\r19\r"},
      {"g9\rg\r", "9\r"},  // a setting answers nothing
      {"\r\r", ""},
      {"f", ""},  // no CR yet
      {"w0;j13\rb\r", "0\r"},
  };
  for (const auto& [in, out] : cases) {
    Line line;
    EXPECT_EQ(line.exchange(in), out) << in;
  }
  // A line may come in pieces; it is handled at its CR.
  Line line;
  EXPECT_EQ(line.exchange("t"), "");
  EXPECT_EQ(line.exchange("1"), "");
  EXPECT_EQ(line.exchange("\r"), "5\r");
  EXPECT_EQ(line.events, (std::vector<std::string>{"received \"t1\"", "reply \"5\""}));
}

TEST(LineServer, GivenNoPaceThenTheReplyIsDueAtOnce) {
  Line line;
  line.server.received("q\r", 2.0);
  EXPECT_EQ(line.server.nextDue(), 2.0);
  EXPECT_EQ(line.server.takeDue(2.0), "8.660E-04\r");
  EXPECT_EQ(line.server.nextDue(), std::numeric_limits<double>::infinity());
}

TEST(LineServer, GivenPaceThenEachCharacterTakesElevenBitsAt19200Baud) {
  ServeOptions options;
  options.pace = true;
  Line line(options);
  // "q" and CR cross the wire first; the reply's characters follow one by one.
  line.server.received("q\r", 2.0);
  const double replyStart = 2.0 + 2 * kChar;
  EXPECT_DOUBLE_EQ(line.times.at(0), replyStart);  // received, when its CR arrived
  EXPECT_DOUBLE_EQ(line.times.at(1), replyStart);  // the reply starts at once
  const std::string reply = "8.660E-04\r";
  for (size_t i = 0; i < reply.size(); ++i) {
    const double due = replyStart + (i + 1) * kChar;
    EXPECT_NEAR(line.server.nextDue(), due, 1e-12) << i;
    EXPECT_EQ(line.server.takeDue(due - 1e-6), "") << i;
    EXPECT_EQ(line.server.queuedBytes(), reply.size() - i) << "not yet due, still queued";
    EXPECT_EQ(line.server.takeDue(due + 1e-9), std::string(1, reply[i])) << i;
  }
  EXPECT_EQ(line.server.queuedBytes(), 0u);
  EXPECT_NEAR(kChar * 1000, 0.573, 0.001);
  // A second line sent while the first reply is still going out queues behind it.
  line.server.received("f\r", 2.0);
  line.server.received("g\r", 2.0);
  line.server.takeDue(1e9);
  EXPECT_NEAR(line.times.at(3), replyStart + 10 * kChar, 1e-12);  // reply "1.0000E3"
  EXPECT_NEAR(line.times.at(5), replyStart + 19 * kChar, 1e-12);  // reply "19"
}

TEST(LineServer, GivenSilentAfterTwoThenTheThirdReplyNeverComes) {
  ServeOptions options;
  ASSERT_TRUE(parseFault("silent-after=2", options.fault));
  Line line(options);
  EXPECT_EQ(line.exchange("\r\rw0;j13\rb\r"), "0\r");  // lines without a reply do not count
  EXPECT_FALSE(line.server.silent());
  EXPECT_EQ(line.exchange("f\r"), "1.0000E3\r");
  EXPECT_TRUE(line.server.silent());
  EXPECT_EQ(line.exchange("f\rq\r"), "");
  EXPECT_EQ(line.events.back(), "received \"q\"");  // still seen, never answered
}

TEST(LineServer, GivenLateThenEachReplyLeavesThatMuchLater) {
  ServeOptions options;
  ASSERT_TRUE(parseFault("late=250", options.fault));
  Line line(options);
  line.server.received("f\r", 3.0);
  EXPECT_EQ(line.server.takeDue(3.249), "");
  EXPECT_EQ(line.server.takeDue(3.25), "1.0000E3\r");
  EXPECT_DOUBLE_EQ(line.times.at(1), 3.25);
}

TEST(LineServer, GivenAReplyFaultThenTheBytesAreChangedAsItSays) {
  const std::string clean = "8.660E-04";
  ServeOptions options;
  ASSERT_TRUE(parseFault("no-cr", options.fault));
  EXPECT_EQ(Line(options).exchange("q\r"), clean);

  ASSERT_TRUE(parseFault("long-reply", options.fault));
  const std::string longReply = Line(options).exchange("q\r");
  ASSERT_EQ(longReply.size(), LineServer::kLongReplyLength + 1);
  EXPECT_EQ(longReply.substr(0, clean.size()), clean);
  EXPECT_EQ(longReply.find('\r'), LineServer::kLongReplyLength);

  ASSERT_TRUE(parseFault("garble", options.fault));
  Line garbled(options);
  const std::string junk = garbled.exchange("q\r");
  ASSERT_EQ(junk.size(), clean.size() + 1);
  EXPECT_EQ(junk.back(), '\r');
  EXPECT_EQ(junk.find_first_of("\r\n"), clean.size());
  EXPECT_NE(junk.substr(0, clean.size()), clean);
  // Over many replies the junk holds both printable and other bytes.
  std::string many;
  for (int i = 0; i < 50; ++i) many += garbled.exchange("q\r");
  bool printable = false, binary = false;
  for (unsigned char c : many) (c >= 0x20 && c < 0x7F ? printable : binary) = true;
  EXPECT_TRUE(printable);
  EXPECT_TRUE(binary);
}

TEST(LineServer, GivenTheLogThenLinesAndRepliesReadAsPx730WritesThem) {
  Line plain;
  plain.exchange("q\"\\\x01\r");  // an unknown command: seen, not answered
  EXPECT_EQ(plain.events, (std::vector<std::string>{"received \"q\\x22\\x5C\\x01\""}));

  ServeOptions options;
  options.fault.kind = Fault::kGarble;
  Line garbled(options);
  for (int i = 0; i < 20; ++i) garbled.exchange("f\r");
  for (size_t i = 1; i < garbled.events.size(); i += 2) {
    const std::string& event = garbled.events[i];
    ASSERT_EQ(event.substr(0, 7), "reply \"");
    for (char c : event) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "escaped as \\xNN: " << event;
  }
}

TEST(LineServer, GivenAHangUpThenTheHalfLineAndThePendingReplyAreDropped) {
  ServeOptions options;
  ASSERT_TRUE(parseFault("silent-after=1", options.fault));
  options.pace = true;
  Line line(options);
  line.server.received("f\rg", 1.0);
  ASSERT_EQ(line.server.queuedBytes(), 9u);  // "1.0000E3" CR
  line.server.reset();
  EXPECT_EQ(line.server.queuedBytes(), 0u);
  EXPECT_EQ(line.server.takeDue(1e9), "");
  EXPECT_EQ(line.server.nextDue(), std::numeric_limits<double>::infinity());
  line.server.received("\r", 5.0);  // the "g" before the reset is gone: an empty line
  EXPECT_EQ(line.events.back(), "received \"\"");
  EXPECT_TRUE(line.server.silent()) << "the count of answered lines stays";
}

TEST(LineServer, FaultTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"silent-after=0", true},
      {"silent-after=12", true},
      {"late=0", true},
      {"late=1500", true},
      {"garble", true},
      {"no-cr", true},
      {"long-reply", true},
      {"silent-after=", false},
      {"silent-after=-1", false},
      {"late=5x", false},
      {"late", false},
      {"garbles", false},
      {"", false},
      {"NO-CR", false},
  };
  for (const auto& [text, valid] : cases) {
    Fault fault;
    EXPECT_EQ(parseFault(text, fault), valid) << text;
  }
  Fault fault;
  ASSERT_TRUE(parseFault("silent-after=12", fault));
  EXPECT_EQ(fault.kind, Fault::kSilentAfter);
  EXPECT_EQ(fault.count, 12);
  ASSERT_TRUE(parseFault("late=1500", fault));
  EXPECT_EQ(fault.kind, Fault::kLate);
  EXPECT_EQ(fault.lateMs, 1500);
  EXPECT_FALSE(parseFault("bogus", fault));
  EXPECT_EQ(fault.kind, Fault::kLate) << "a bad text leaves the fault as it was";
}

}  // namespace
}  // namespace px::sim
