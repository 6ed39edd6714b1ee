// The command layer: what goes out for each kind of command, how replies are converted, the
// busy bracket around foreground exchanges, the greeting, the D/A value field, the choice of
// transport by selector, and the stop when the link is lost.
#include "link/lockin_link.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/scan_engine.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "run_program.h"
#include "shell/program.h"
#include "shell/screen_helpers.h"

namespace px {
namespace {

// Records what the layer sends and answers with scripted replies, filling replyBuffer as a
// GPIB line does (the reply, then blanks).
class FakeTransport : public Transport {
 public:
  std::deque<std::string> replies;
  std::vector<std::string> sent;
  std::vector<int> busyAtSend;
  std::vector<int> busyAtRead;

  bool open(Program&, std::string&) override { return true; }
  std::string sendLine(Program& p, std::string_view command) override {
    busyAtSend.push_back(p.scan.foregroundBusy);
    sent.push_back(framedCommand(command));
    return sent.back();
  }
  std::string readLine(Program& p) override {
    busyAtRead.push_back(p.scan.foregroundBusy);
    if (replies.empty()) {
      ADD_FAILURE() << "a reply was read that the test did not script";
      return "";
    }
    std::string r = replies.front();
    replies.pop_front();
    p.replyBuffer.text.fill(' ');
    r.copy(p.replyBuffer.text.data(), r.size());
    return r;
  }
};

std::unique_ptr<Platform> makeTestPlatform() {
  return std::make_unique<Platform>("px730", "",
                                    makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0}),
                                    makeHeadlessBackend(), nullptr);
}

// The log's lines without their time stamps.
std::vector<std::string> logEvents(const std::filesystem::path& path) {
  std::vector<std::string> events;
  std::ifstream f(path);
  for (std::string line; std::getline(f, line);) {
    const size_t space = line.find(' ');
    events.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return events;
}

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() : folder_("lockin_link"), platform_(makeTestPlatform()), p_(*platform_) {
    std::string error;
    EXPECT_TRUE(platform_->openLog((folder_ / "run.log").string(), error)) << error;
    auto t = std::make_unique<FakeTransport>();
    line_ = t.get();
    p_.transport = std::move(t);
  }
  std::vector<std::string> events() {
    platform_->log().close();
    return logEvents(folder_ / "run.log");
  }

  testing::TempFolder folder_;
  std::unique_ptr<Platform> platform_;
  Program p_;
  FakeTransport* line_;
};

TEST_F(LinkTest, SendCommandSendsOnlyTheFirstCommandWithoutBlanks) {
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
  EXPECT_EQ(line_->busyAtSend, std::vector<int>(cases.size(), 0)) << "SendCommand sets no flag";
}

TEST_F(LinkTest, ReadReplyLogsTheReplyAsReceived) {
  line_->replies = {"1.25E3", ""};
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
  for (const Case& c : {Case{"  g", 9, "g9"}, Case{"t1,", 11, "t1,11"}, Case{"t2,", 0, "t2,0"},
                        Case{"l1,", 1, "l1,1"}, Case{"  b", 24, "b24"}}) {
    line_->sent.clear();
    line_->busyAtSend.clear();
    SendSetting(p_, c.head, c.n);
    EXPECT_EQ(line_->sent, std::vector<std::string>{c.sent}) << c.head << c.n;
    EXPECT_EQ(line_->busyAtSend, std::vector<int>{1}) << "sent inside the busy bracket";
    EXPECT_EQ(p_.scan.foregroundBusy, 0);
  }
  EXPECT_TRUE(line_->busyAtRead.empty()) << "a setting has no reply";
}

TEST_F(LinkTest, SendPhaseCutsTheTwoDecimalFieldToOneDecimal) {
  struct Case {
    float phase;
    const char* sent;
  };
  for (const Case& c : {Case{-179.95f, "p-179.9"}, Case{0.0f, "p0.0"}, Case{45.0f, "p45.0"},
                        Case{12.36f, "p12.3"}, Case{359.99f, "p359.9"}}) {
    line_->sent.clear();
    SendPhase(p_, c.phase, false);
    EXPECT_EQ(line_->sent, std::vector<std::string>{c.sent}) << c.phase;
  }
  EXPECT_EQ(line_->busyAtSend, std::vector<int>(5, 1));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, SendPhaseShownDrawsTheFirstSixCharactersAtThePanelsPhaseValue) {
  // The same screen, once drawn by SendPhase and once by hand at the panel's phase value.
  auto otherPlatform = makeTestPlatform();
  Program other(*otherPlatform);
  for (Program* q : {&p_, &other}) {
    q->platform.kit().StartGraphics(-560);
    q->platform.kit().SetPenColor(15);
  }
  const uint64_t before = platform_->kit().changeCount();
  SendPhase(p_, 12.5f, false);
  EXPECT_EQ(platform_->kit().changeCount(), before) << "nothing drawn when not shown";

  SendPhase(p_, -179.95f, true);
  DrawText(other, 222, 294, 6, "-179.9");
  EXPECT_EQ(platform_->kit().framebuffer().pixels, otherPlatform->kit().framebuffer().pixels);
  EXPECT_NE(platform_->kit().changeCount(), before);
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
    line_->replies = {c.reply};
    float v = -99;
    QueryReal(p_, "q$", v);
    EXPECT_FLOAT_EQ(v, c.value) << '"' << c.reply << '"';
  }
  EXPECT_EQ(line_->sent, std::vector<std::string>(std::size(cases), "q"));
  EXPECT_EQ(line_->busyAtSend, std::vector<int>(std::size(cases), 1));
  EXPECT_EQ(line_->busyAtRead, std::vector<int>(std::size(cases), 1));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, QueryIntegerReadsTheFirstTwoCharacters) {
  struct Case {
    const char* reply;
    int16_t value;
  };
  const Case cases[] = {{"1", 1}, {"0", 0}, {"9 ", 9}, {"12", 12}, {"123", 12}, {" 7", 7}};
  for (const Case& c : cases) {
    line_->replies = {c.reply};
    int16_t v = -99;
    QueryInteger(p_, "y1$", v);
    EXPECT_EQ(v, c.value) << '"' << c.reply << '"';
  }
  EXPECT_EQ(line_->sent, std::vector<std::string>(std::size(cases), "y1"));
  EXPECT_EQ(line_->busyAtRead, std::vector<int>(std::size(cases), 1));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, ConvertReplyStoresTheValueOverTheFirstFourCharacters) {
  line_->replies = {"1.2E-2"};
  ReadReply(p_);
  ConvertReply(p_);
  EXPECT_FLOAT_EQ(convertedReply(p_), 0.012f);
  EXPECT_EQ(std::string(p_.replyBuffer.text.data() + 4, 2), "-2") << "characters 5 on stay";
}

TEST(FormatDacValueTest, FillsSignVoltsHundredthsAndThousandths) {
  struct Case {
    int16_t v;
    const char* text;
  };
  const Case cases[] = {
      {0, "X5,   .000$"},     {4, "X5,   .010$"},  {-4001, "X5,-10.003$"}, {4095, "X5, 10.238$"},
      {-4095, "X5,-10.238$"}, {1, "X5,   .003$"},  {2, "X5,   .005$"},     {3, "X5,   .008$"},
      {400, "X5,  1.000$"},   {-1, "X5,-  .003$"}, {495, "X5,  1.238$"},   {-32768, "X5,-81.920$"},
  };
  for (const Case& c : cases) {
    DacCommand text;
    std::string("X5,???????$").copy(text.data(), text.size());
    FormatDacValue(c.v, text);
    EXPECT_EQ(std::string(text.data(), text.size()), c.text) << c.v;
  }
}

TEST_F(LinkTest, DacCommandGoesOutWithoutItsBlanks) {
  DacCommand text;
  std::string("X6,   .   $").copy(text.data(), text.size());
  for (int16_t v : {-4001, 4, -1}) {
    FormatDacValue(v, text);
    SendCommand(p_, std::string_view(text.data(), text.size()));
  }
  EXPECT_EQ(line_->sent, (std::vector<std::string>{"X6,-10.003", "X6,.010", "X6,-.003"}));
}

TEST_F(LinkTest, GreetingSkipsRepliesUntilOneBeginsWithZeroOrOne) {
  line_->replies = {"5.503", "0"};
  greetLockin(p_);
  EXPECT_EQ(events(), (std::vector<std::string>{"send \"\"", "send \"\"", "send \"w0;j13\"",
                                                "send \"b\"", "reply \"5.503\"", "reply \"0\""}));
  EXPECT_EQ(p_.scan.foregroundBusy, 0);
}

TEST_F(LinkTest, GreetingTakesAOneAndSkipsBlankReplies) {
  for (const auto& replies :
       {std::deque<std::string>{"1"}, std::deque<std::string>{"", "x", " 0", "-1", "5.503", "1"}}) {
    line_->replies = replies;
    line_->busyAtRead.clear();
    greetLockin(p_);
    EXPECT_TRUE(line_->replies.empty()) << "stopped after " << replies.back();
    EXPECT_EQ(line_->busyAtRead.size(), replies.size());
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

TEST(TransportChoiceTest, EverySelectorHasItsLine) {
  const std::pair<int, TransportKind> cases[] = {
      {0, TransportKind::kCom2},     {1, TransportKind::kCom1},     {2, TransportKind::kNiGpib},
      {3, TransportKind::kCec9914},  {4, TransportKind::kDemo},     {5, TransportKind::kCec7210},
      {6, TransportKind::kCom2},     {7, TransportKind::kCom2},     {-1, TransportKind::kCom2},
  };
  for (const auto& [selector, kind] : cases) {
    EXPECT_EQ(transportKindFor(selector), kind) << selector;
    std::string error;
    EXPECT_NE(makeTransport(selector, error), nullptr) << selector << ": " << error;
  }
}

TEST(TransportChoiceTest, StartTransportOpensTheDemonstrationOrReportsWhy) {
  auto platform = makeTestPlatform();
  Program p(*platform);
  std::string error;
  p.link.transportSelector = 4;
  EXPECT_TRUE(startTransport(p, error)) << error;
  EXPECT_NE(p.transport, nullptr);

  // Selector 0 is COM2; a device that is not there is refused with its name.
  const char* saved = std::getenv("PX730_COM2");
  std::string savedValue = saved ? saved : "";
  ::setenv("PX730_COM2", "/nonexistent/ttyS9", 1);
  p.transport.reset();
  p.link.transportSelector = 0;
  error.clear();
  EXPECT_FALSE(startTransport(p, error));
  EXPECT_NE(error.find("COM2"), std::string::npos) << error;
  EXPECT_NE(error.find("/nonexistent/ttyS9"), std::string::npos) << error;
  if (saved) ::setenv("PX730_COM2", savedValue.c_str(), 1); else ::unsetenv("PX730_COM2");
}

TEST(LinkLostDeathTest, BeepsFiveTimesTellsTheUserAndEndsWithStatusOne) {
  testing::TempFolder folder("link_lost");
  const auto logPath = folder / "run.log";
  EXPECT_EXIT(
      {
        auto platform = makeTestPlatform();
        Program p(*platform);
        std::string error;
        platform->openLog(logPath.string(), error);
        platform->kit().StartGraphics(-560);
        installTimerHooks(p);
        LinkLost(p);
      },
      ::testing::ExitedWithCode(1), "");
  int beeps = 0;
  double firstBeep = -1, firstConsole = -1;
  std::vector<std::string> console;
  std::ifstream f(logPath);
  for (std::string line; std::getline(f, line);) {
    const size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    const double t = std::stod(line.substr(0, space));
    const std::string e = line.substr(space + 1);
    if (e == "beep" && beeps++ == 0) firstBeep = t;
    if (e.rfind("console ", 0) == 0) {
      if (console.empty()) firstConsole = t;
      console.push_back(e.substr(8));
    }
  }
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(console, (std::vector<std::string>{"Communication with the LA320 has been lost!", "",
                                               " Please check the connection and try again"}));
  // A pause of 0.2 s behind each of the five beeps.
  EXPECT_GE(firstConsole - firstBeep, 1.0);
}

}  // namespace
}  // namespace px
