// The simulated "++" controller with the LA320 behind it: host lines and their ends, commands
// and data, escaped bytes, the end-of-string bytes, reads until EOI, until a byte or until the
// time-out, the reply bytes held for the next read, the address and ++auto, the settings'
// answers, and what a hang-up leaves.
#include "sim/plus_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace px::sim {
namespace {

// The controller on a fresh model at address 8, with the instrument's and its own log.
struct Controller {
  explicit Controller(ServeOptions options = {})
      : server(model, withLog(std::move(options))),
        controller(server, 8, [this](double, const std::string& e) { events.push_back(e); }) {}
  ServeOptions withLog(ServeOptions options) {
    options.log = [this](double, const std::string& e) { events.push_back(e); };
    return options;
  }
  // The host's bytes at time t; what the controller has sent back by time t + after.
  std::string host(const std::string& bytes, double t, double after = 0) {
    controller.received(bytes, t);
    return controller.takeDue(t + after);
  }
  // The instrument's received lines, in order.
  std::vector<std::string> instrumentGot() const {
    std::vector<std::string> got;
    for (const auto& e : events)
      if (e.starts_with("received ")) got.push_back(e.substr(9));
    return got;
  }

  La320Model model{SignalSettings{}};
  std::vector<std::string> events;
  LineServer server;
  PlusController controller;
};

const std::string kSetUp = "++addr 8\n++auto 0\n++eos 1\n";

TEST(PlusController, GivenTheSetUpThenADataLineReachesTheLa320AndAReadUntilEoiBringsTheReply) {
  Controller c;
  EXPECT_EQ(c.host("++ver\n", 1.0), std::string(PlusController::kVersion) + "\r\n");
  EXPECT_EQ(c.host(kSetUp + "f\n", 1.0), "") << "nothing without a read";
  EXPECT_EQ(c.host("++read eoi\n", 1.1), "1.0000E3\r\n");
  EXPECT_EQ(c.instrumentGot(), std::vector<std::string>{"\"f\""});
  EXPECT_NE(std::find(c.events.begin(), c.events.end(), "controller \"++addr 8\""), c.events.end());
  // The settings answer their values.
  EXPECT_EQ(c.host("++addr\n++auto\n++eos\n++read_tmo_ms\n", 1.2), "8\r\n0\r\n1\r\n500\r\n");
}

TEST(PlusController, GivenLineEndsAndEscapesThenEachLineAndEachByteIsAsTheHostMeantIt) {
  Controller c;
  c.host(kSetUp, 1.0);
  // A CR LF pair is one end; a lone LF after it is an empty line; an escaped '+' at the start
  // makes data of what would be a command; escaped CR and ESC are data bytes.
  c.host("g\r\n\n\x1b+\x1b+p\n", 1.0);
  c.host(std::string("x\x1b\x1b") + "y\n", 1.0);
  EXPECT_EQ(c.instrumentGot(),
            (std::vector<std::string>{"\"g\"", "\"\"", "\"++p\"", "\"x\\x1By\""}));
  // An escaped CR inside data ends the instrument's line there (its end-of-string CR comes
  // behind it as an empty line).
  c.events.clear();
  c.host("b\x1b\r\n", 1.0);
  EXPECT_EQ(c.instrumentGot(), (std::vector<std::string>{"\"b\"", "\"\""}));
}

TEST(PlusController, GivenAnEndOfStringThatIsNotCrThenTheLa320NeverSeesALineEnd) {
  Controller c;
  c.host("++addr 8\n++auto 0\n++eos 2\nf\n++read eoi\n", 1.0);
  EXPECT_EQ(c.host("", 2.0), "") << "LF alone ends no line for the LA320";
  EXPECT_TRUE(c.instrumentGot().empty());
  c.host("++eos 0\nf\n", 2.0);
  EXPECT_EQ(c.instrumentGot(), std::vector<std::string>{"\"ff\""});
}

TEST(PlusController, GivenAReadThatHasNoByteForItsTimeOutThenItEndsAndTheReplyWaitsForTheNext) {
  ServeOptions late;
  late.fault.kind = Fault::kLate;
  late.fault.lateMs = 800;  // past the 500 ms read time-out
  Controller c(late);
  c.host(kSetUp + "f\n++read eoi\n", 1.0);
  EXPECT_EQ(c.controller.nextDue(), 1.5) << "the read's time-out is due";
  EXPECT_EQ(c.host("", 1.49), "");
  // Lines that came during the read waited for it; this one is a read again.
  EXPECT_EQ(c.host("++read eoi\n", 1.6), "") << "the first read ended with nothing";
  EXPECT_EQ(c.host("", 1.85), "1.0000E3\r\n") << "the second read took the late reply";
}

TEST(PlusController, GivenAReadUntilAByteThenItStopsThereAndTheRestWaits) {
  Controller c;
  EXPECT_EQ(c.host(kSetUp + "f\n++read 13\n", 1.0), "1.0000E3\r");
  EXPECT_EQ(c.host("++read eoi\n", 1.1), "\n") << "the LF with EOI was still there";
}

TEST(PlusController, GivenAnotherAddressThenNobodyTakesTheDataAndAReadTimesOutEmpty) {
  Controller c;
  c.host("++addr 5\n++auto 0\n++eos 1\nf\n++read eoi\n", 1.0);
  EXPECT_EQ(c.host("", 2.0), "");
  EXPECT_TRUE(c.instrumentGot().empty());
  EXPECT_NE(std::find(c.events.begin(), c.events.end(), "no listener at 5 for \"f\\x0D\""),
            c.events.end());
  // Back at the right address, the instrument answers.
  EXPECT_EQ(c.host("++addr 8\nf\n++read eoi\n", 3.0), "1.0000E3\r\n");
}

TEST(PlusController, GivenAutoReadThenEveryDataLineIsFollowedByARead) {
  Controller c;
  c.host("++addr 8\n++eos 1\n", 1.0);  // ++auto stays 1
  EXPECT_EQ(c.host("x2\n", 1.0), "0.000\r\n");
  EXPECT_EQ(c.host("++eot_enable 1\n++eot_char 64\nf\n", 1.1), "1.0000E3\r\n@")
      << "the end-of-transmission byte after EOI";
}

TEST(PlusController, GivenAHangUpThenWhatWasUnderWayIsDroppedAndTheSettingsStay) {
  Controller c;
  c.host(kSetUp + "f\n++read eoi\nhalf a li", 1.0);
  c.controller.reset();
  EXPECT_EQ(c.controller.queuedBytes(), 0u);
  EXPECT_EQ(c.host("\n++read eoi\n", 2.0, 1.0), "") << "the reply to f went with the hang-up";
  EXPECT_EQ(c.instrumentGot(), (std::vector<std::string>{"\"f\"", "\"\""}))
      << "the half line went with it too";
  EXPECT_EQ(c.controller.address(), 8);
  EXPECT_FALSE(c.controller.autoRead());
}

}  // namespace
}  // namespace px::sim
