// The demonstration instrument: it remembers the command in replyBuffer, answers by the
// command's first character, and answers "q" with a sine of the scan clock.
#include "link/demo_instrument.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "link/lockin_link.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace px {
namespace {

// The fixture puts a program on a virtual clock and a headless backend and makes the demonstration
// instrument its transport. A command goes out through SendCommand and its answer comes back
// through ReadReply, and both land in the one replyBuffer that the program and the instrument
// share. The tests therefore read that buffer directly, and steer the instrument by setting the
// scan clock or the busy flag in the program.
class DemoInstrumentTest : public ::testing::Test {
 protected:
  DemoInstrumentTest()
      : platform_("px730", "", makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0}),
                  makeHeadlessBackend(), nullptr),
        p_(platform_),
        demo_(p_.replyBuffer, p_.store, p_.scan) {
    p_.link.transportSelector = selector::kDemonstration;
    std::string error;
    EXPECT_TRUE(demo_.open(error)) << error;
    p_.transport = &demo_;
  }
  // The first 20 characters of replyBuffer after the command and its read.
  std::string ask(const std::string& command) {
    SendCommand(p_, command);
    ReadReply(p_);
    return std::string(p_.replyBuffer.text.data(), DemoInstrument::kCommandLength);
  }
  // The answer must not be longer than kCommandLength: the subtraction is unsigned and would wrap
  // to a huge count of blanks. "45.0" gets 16 blanks to make 20 characters.
  static std::string padded(const std::string& answer) {
    return answer + std::string(DemoInstrument::kCommandLength - answer.size(), ' ');
  }

  // Members are built in this order: the program needs the platform, and the instrument is given
  // parts of the program.
  Platform platform_;
  Program p_;
  DemoInstrument demo_;
};

TEST_F(DemoInstrumentTest, AnswersByTheFirstCharacterOfTheCommand) {
  const std::pair<const char*, const char*> cases[] = {
      {"a$", "0"},      {"b$", "0"},  {"d$", "1"},      {"e$", "1"},      {"f$", "1.25E3"},
      {"g$", "9"},      {"l1$", "0"}, {"l2$", "0"},     {"o$", "1.2E-2"}, {"p$", "45.0"},
      {"t1$", "1"},     {"t2$", "1"}, {"x3$", "5.503"}, {"x6$", "5.503"}, {"y3$", "0"},
      {"y1$", "0"},     {"k19$", ""}, {"k20$", ""},     {"S$", ""},       {"O$", ""},
      {"S1;q;S0$", ""}, {"Q$", ""},   {"$", ""},        {" q$", ""},
  };
  for (const auto& [command, answer] : cases) {
    EXPECT_EQ(ask(command), padded(answer)) << command;
  }
}

TEST_F(DemoInstrumentTest, SendKeepsTheCommandAndTheReadLeavesCharactersBeyondTwentyAlone) {
  p_.replyBuffer.text[20] = '#';
  p_.replyBuffer.text[126] = '#';
  SendCommand(p_, "s1$q$s0$");
  EXPECT_EQ(std::string(p_.replyBuffer.text.data(), 20), padded("s1$q$s0$"));
  // Of these 27 characters the first twenty, up to j, are kept; the k would fall on index 20,
  // where the marker still stands.
  SendCommand(p_, "0123456789abcdefghijklmnop$");
  EXPECT_EQ(std::string(p_.replyBuffer.text.data(), 21), "0123456789abcdefghij#");
  SendCommand(p_, "f$");
  ReadReply(p_);
  EXPECT_EQ(p_.replyBuffer.text[20], '#');
  EXPECT_EQ(p_.replyBuffer.text[126], '#');
}

TEST_F(DemoInstrumentTest, QIsASineOfTheScanClockInTenCharacters) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, " 0.000E+00"},  {10, " 0.400E-05"},   {20, "-0.233E-06"},
      {50, " 0.396E-05"}, {1000, " 0.878E-06"},
  };
  for (const auto& [ticks, answer] : cases) {
    p_.store.elapsedTicks = ticks;
    EXPECT_EQ(ask("q$"), padded(answer)) << ticks;
    float v = 0;
    QueryReal(p_, "q$", v);
    // The answers have steps of 1E-9 or more in their last digit, so this tolerance lets no wrong
    // digit pass.
    EXPECT_NEAR(v, std::stof(answer), 1e-12) << "the reply reads back as a number";
  }
}

TEST_F(DemoInstrumentTest, QRestoresTheBusyFlagItFound) {
  // Starting from 1 as well as 0 catches an answer that simply clears the flag when it is done.
  for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
    p_.scan.foregroundBusy = before;
    ask("q$");
    EXPECT_EQ(p_.scan.foregroundBusy, before);
  }
}

TEST_F(DemoInstrumentTest, GreetingIsAnsweredAtOnce) {
  greetLockin(p_);
  EXPECT_EQ(p_.replyBuffer.text[0], '0');
}

}  // namespace
}  // namespace px
