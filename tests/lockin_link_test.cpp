// The command layer: what goes out for each kind of command, how replies are converted, the
// busy bracket around foreground exchanges, the greeting, the D/A value field, the transport
// names by selector, the Rel offset's bracket, and the report of a lost link through the
// program's hook.
#include "link/lockin_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/program.h"
#include "link/lockin_queries.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "support/event_log.h"
#include "support/fake_transport.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"

namespace px {
namespace {

using testing::makeTestPlatform;

// Each test scripts replies in line_.replies, calls the command layer on p_, then checks two
// records: line_, which notes every command with the foregroundBusy value seen at that moment, and
// the run log, read back through events().
class LinkTest : public ::testing::Test {
 protected:
  LinkTest() : folder_("lockin_link"), platform_(makeTestPlatform()), p_(*platform_), line_(p_) {
    std::string error;
    // This is EXPECT and not ASSERT because gtest's ASSERT macros return from the function, which
    // a constructor does not allow.
    EXPECT_TRUE(platform_->openLog((folder_ / "run.log").string(), error)) << error;
    line_.failOnUnscriptedRead = true;
  }
  // The log's events without their time stamps.
  std::vector<std::string> events() {
    // The log is closed before the file is read back, so a test calls this after its last
    // exchange.
    platform_->log().close();
    return testing::eventTexts(testing::readLogEvents(folder_ / "run.log"));
  }
  std::vector<int> busyAtSend() const {
    std::vector<int> out;
    for (const auto& s : line_.sent) out.push_back(s.busy);
    return out;
  }

  // The order of these members matters: p_ is built from *platform_ and line_ from p_, and
  // destruction runs the other way round, so the transport goes before the program it refers to.
  testing::TempFolder folder_;
  std::unique_ptr<Platform> platform_;
  Program p_;
  testing::FakeTransport line_;
};

TEST_F(LinkTest, SendCommandSendsOnlyTheFirstCommandWithoutBlanks) {
  // The first $ ends the command, so "s1$q$s0$" sends just s1, while semicolons stay inside it.
  // Blanks drop out anywhere, as in "  g 9$", and a command with nothing before its $ still goes
  // out as an empty one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"s1$q$s0$", "s1"}, {"q$s0$", "q"}, {"w0;j13$b$", "w0;j13"}, {"S1;q;S0$", "S1;q;S0"},
      {" $", ""},         {"$", ""},      {"  g 9$", "g9"},
  };
  std::vector<std::string> expected;
  for (const auto& [command, out] : cases) {
    SendCommand(p_, command);
    expected.push_back("send \"" + out + "\"");
  }
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(busyAtSend(), std::vector<int>(cases.size(), 0)) << "SendCommand sets no flag";
}

TEST_F(LinkTest, ReadReplyLogsTheReplyAsReceived) {
  line_.replies = {"1.25E3", ""};
  ReadReply(p_);
  ReadReply(p_);
  EXPECT_EQ(events(), (std::vector<std::string>{"reply \"1.25E3\"", "reply \"\""}));
}

TEST_F(LinkTest, SendSettingWritesTheNumberInTwoColumnsBehindTheHead) {
  struct Case {
    const char* head;
    int n;
    const char* sent;
  };
  // A one-digit number leaves a blank in its two columns, and that blank drops out on the way: "
  // g" with 9 goes out as g9, "t1," with 11 as t1,11.
  for (const Case& c : {Case{"  g", 9, "g9"}, Case{"t1,", 11, "t1,11"}, Case{"t2,", 0, "t2,0"},
                        Case{"l1,", 1, "l1,1"}, Case{"  b", 24, "b24"}}) {
    line_.sent.clear();
    SendSetting(p_, c.head, c.n);
    EXPECT_EQ(line_.commands(), std::vector<std::string>{c.sent}) << c.head << c.n;
    EXPECT_EQ(busyAtSend(), std::vector<int>{1}) << "sent inside the busy bracket";
    EXPECT_EQ(p_.scan.foregroundBusy, 0);
  }
  EXPECT_TRUE(line_.busyAtRead.empty()) << "a setting has no reply";
}

TEST_F(LinkTest, APhaseGoesOutWithOneDecimalCutFromTheTwoDecimalField) {
  struct Case {
    float phase;
    const char* field;
    const char* sent;
  };
  // The last decimal is cut, not rounded: 12.36 goes out as p12.3. Rounding would turn 359.99 into
  // 360.0 and so change the angle's leading digits. The field itself is seven characters wide,
  // right-aligned.
  for (const Case& c : {Case{-179.95f, "-179.95", "p-179.9"}, Case{0.0f, "   0.00", "p0.0"},
                        Case{45.0f, "  45.00", "p45.0"}, Case{12.36f, "  12.36", "p12.3"},
                        Case{359.99f, " 359.99", "p359.9"}}) {
    line_.sent.clear();
    const std::string field = phaseField(p_, c.phase);
    EXPECT_EQ(field, c.field);
    SendPhaseField(p_, field);
    EXPECT_EQ(line_.commands(), std::vector<std::string>{c.sent}) << c.phase;
    EXPECT_EQ(busyAtSend(), std::vector<int>{1}) << "sent inside the busy bracket";
  }
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, QueryRealReadsTheFirstFourteenCharacters) {
  struct Case {
    const char* reply;
    float value;
  };
  const Case cases[] = {
      {"1.25E3", 1250.0f},
      {"45.0", 45.0f},
      {"9", 9.0f},
      {"1.2E-2", 0.012f},
      {"-0.233E-06", -0.233e-6f},
      {"", 0.0f},
      {"  5.503", 5.503f},
      {"1.5           7", 1.5f},  // the 15th character lies outside the field
  };
  for (const Case& c : cases) {
    line_.replies = {c.reply};
    // No case expects -99, so a query that left v untouched would show. This matters most for the
    // empty reply, which must store 0.
    float v = -99;
    QueryReal(p_, "q$", v);
    EXPECT_FLOAT_EQ(v, c.value) << '"' << c.reply << '"';
  }
  EXPECT_EQ(line_.commands(), std::vector<std::string>(std::size(cases), "q"));
  EXPECT_EQ(busyAtSend(), std::vector<int>(std::size(cases), 1));
  // The flag is 1 at the send and again at the read, so the bracket spans the whole exchange and
  // not just the command.
  EXPECT_EQ(line_.busyAtRead, std::vector<int>(std::size(cases), 1));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, QueryIntegerReadsTheFirstTwoCharacters) {
  struct Case {
    const char* reply;
    int16_t value;
  };
  // A trailing blank does not count as a zero, so "9 " is 9 and not 90; a third character is
  // ignored, so "123" gives 12.
  const Case cases[] = {{"1", 1}, {"0", 0}, {"9 ", 9}, {"12", 12}, {"123", 12}, {" 7", 7}};
  for (const Case& c : cases) {
    line_.replies = {c.reply};
    int16_t v = -99;
    QueryInteger(p_, "y1$", v);
    EXPECT_EQ(v, c.value) << '"' << c.reply << '"';
  }
  EXPECT_EQ(line_.commands(), std::vector<std::string>(std::size(cases), "y1"));
  EXPECT_EQ(line_.busyAtRead, std::vector<int>(std::size(cases), 1));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, TheRelOffsetIsReadBetweenS1AndS0InOneBracket) {
  // One reply is enough, because q is the only one of the three commands that is answered.
  line_.replies = {"-1.5E-3"};
  ReadRelOffset(p_);
  EXPECT_EQ(line_.commands(), (std::vector<std::string>{"s1", "q", "s0"}));
  EXPECT_EQ(busyAtSend(), (std::vector<int>{1, 1, 1}));
  EXPECT_FLOAT_EQ(p_.lockin.offset, -1.5e-3f);
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, ConvertReplyStoresTheValueOverTheFirstFourCharacters) {
  line_.replies = {"1.2E-2"};
  ReadReply(p_);
  ConvertReply(p_);
  EXPECT_FLOAT_EQ(convertedReply(p_), 0.012f);
  // The four bytes of the float replace "1.2E", so after the conversion the buffer no longer holds
  // the reply as text.
  EXPECT_EQ(std::string(p_.replyBuffer.text.data() + 4, 2), "-2") << "characters 5 on stay";
}

TEST(FormatDacValueTest, FillsSignVoltsHundredthsAndThousandths) {
  struct Case {
    int16_t v;
    const char* text;
  };
  // One count is 0.0025 V, and a half thousandth rounds away from zero: 1 gives .0025, shown as
  // .003, and 495 gives 1.2375, shown as 1.238. Below one volt the volts stay blank, while the
  // sign keeps its own column. -32768 has no positive counterpart in int16_t, yet must still come
  // out as 81.920.
  const Case cases[] = {
      {0, "X5,   .000$"},     {4, "X5,   .010$"},  {-4001, "X5,-10.003$"}, {4095, "X5, 10.238$"},
      {-4095, "X5,-10.238$"}, {1, "X5,   .003$"},  {2, "X5,   .005$"},     {3, "X5,   .008$"},
      {400, "X5,  1.000$"},   {-1, "X5,-  .003$"}, {495, "X5,  1.238$"},   {-32768, "X5,-81.920$"},
  };
  for (const Case& c : cases) {
    DacCommand text;
    // The question marks show that all seven places are written, the decimal point and the blanks
    // included.
    std::string("X5,???????$").copy(text.data(), text.size());
    FormatDacValue(c.v, text);
    EXPECT_EQ(std::string(text.data(), text.size()), c.text) << c.v;
  }
}

TEST_F(LinkTest, DacCommandGoesOutWithoutItsBlanks) {
  DacCommand text;
  std::string("X6,   .   $").copy(text.data(), text.size());
  // The same text is filled again for each value, so 4 must blank the sign and the volts that
  // -4001 left behind; otherwise X6,-10.010 would go out.
  for (int16_t v : {-4001, 4, -1}) {
    FormatDacValue(v, text);
    SendCommand(p_, std::string_view(text.data(), text.size()));
  }
  EXPECT_EQ(line_.commands(), (std::vector<std::string>{"X6,-10.003", "X6,.010", "X6,-.003"}));
}

TEST_F(LinkTest, GreetingSkipsRepliesUntilOneBeginsWithZeroOrOne) {
  line_.replies = {"5.503", "0"};
  greetLockin(p_);
  EXPECT_EQ(events(), (std::vector<std::string>{"send \"\"", "send \"\"", "send \"w0;j13\"",
                                                "send \"b\"", "reply \"5.503\"", "reply \"0\""}));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, GreetingTakesAOneAndSkipsBlankReplies) {
  for (const auto& replies :
       {std::deque<std::string>{"1"}, std::deque<std::string>{"", "x", " 0", "-1", "5.503", "1"}}) {
    line_.replies = replies;
    // busyAtRead grows by one entry a read, so it is cleared to count the reads of this greeting
    // alone.
    line_.busyAtRead.clear();
    greetLockin(p_);
    EXPECT_TRUE(line_.replies.empty()) << "stopped after " << replies.back();
    EXPECT_EQ(line_.busyAtRead.size(), replies.size());
  }
}

TEST(TransportChoiceTest, SelectorsOutsideOneToSixAreComTwo) {
  const std::pair<int, TransportKind> cases[] = {
      {1, TransportKind::kCom1},     {2, TransportKind::kNiGpib},  {3, TransportKind::kCec9914},
      {4, TransportKind::kDemo},     {5, TransportKind::kCec7210}, {6, TransportKind::kCom2},
      {0, TransportKind::kCom2},     {7, TransportKind::kCom2},    {-1, TransportKind::kCom2},
      {32767, TransportKind::kCom2},
  };
  for (const auto& [selector, kind] : cases) {
    EXPECT_EQ(transportKindFor(selector), kind) << selector;
  }
}

// --- a lost link --------------------------------------------------------------------------

// The link-lost hook of a test: it counts its calls and returns, so the layer must carry on
// without the link.
struct LostLinkTest : LinkTest {
  // linkGone is already set when the hook runs, and the number of sends is noted then, to show
  // what had gone out before the report.
  LostLinkTest() {
    p_.hooks.linkLost = [this](Program& p) {
      ++reports;
      sentWhenReported = line_.sent.size();
      EXPECT_TRUE(p.linkGone);
    };
  }
  int reports = 0;
  size_t sentWhenReported = 0;
};

TEST_F(LostLinkTest, ASendThatFailsIsReportedOnceAndNothingIsSentAfterIt) {
  line_.loseAt = "g9";
  line_.replies = {"1"};
  SendCommand(p_, "q$");
  ReadReply(p_);
  SendSetting(p_, "  g", 9);
  EXPECT_EQ(reports, 1);
  // The q had gone out; the g9 that failed is not counted as sent, nor does it appear in the log
  // below.
  EXPECT_EQ(sentWhenReported, 1u);
  // Whatever comes after the loss goes nowhere, and every reply reads blank.
  line_.lost = false;  // even a line that would take it again gets nothing
  float v = -1;
  QueryReal(p_, "f$", v);
  SendCommand(p_, "s1$");
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(std::string(p_.replyBuffer.text.data(), 14), std::string(14, ' '));
  EXPECT_EQ(line_.commands(), std::vector<std::string>{"q"});
  EXPECT_EQ(reports, 1) << "reported once";
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"send \"q\"", "reply \"1\""}));
}

TEST_F(LostLinkTest, AReadThatFailsBlanksTheReplyAndTheGreetingGivesUp) {
  line_.loseAt = "b";
  // Here b itself goes out and the loss shows at the read after it. The greeting normally skips
  // blank replies and reads on, so it has to notice the lost link to leave its loop.
  line_.loseAtRead = true;
  greetLockin(p_);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(line_.commands(), (std::vector<std::string>{"", "", "w0;j13", "b"}));
  EXPECT_EQ(p_.replyBuffer.text[0], ' ');
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

}  // namespace
}  // namespace px
