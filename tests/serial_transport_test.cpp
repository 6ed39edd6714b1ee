// The RS-232 transport against an instrument on a real pseudo-terminal (the framing of a
// command is tested over every transport alike): what a reply leaves in replyBuffer, the time bound
// and the line that goes away, the ticks that go on while it waits (nested in a waiting tick
// handler), and the setting of the time bound.
#include "link/serial_transport.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"
#include "support/pty_instrument.h"
#include "support/thread_cpu.h"
#include "support/transport_exchange.h"

namespace px {
namespace {

using testing::threadCpuSeconds;

using Outcome = LinkOutcome;
using testing::CannedAnswers;
using testing::FarEnd;
using testing::PtyInstrument;

// Each test calls start() or startAnswering() first, which fill the two pointers; before that
// there is no instrument or transport to exchange with. The clock is the real one, so delays and
// time bounds here cost actual time.
class SerialTransportTest : public ::testing::Test {
 protected:
  SerialTransportTest() : platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {}

  // Takes over the far end and puts it behind a new pseudo-terminal, then opens a transport on
  // that terminal's device name. The order matters, as the path exists only once the instrument
  // does. The ASSERT macros return from the function they stand in, so this has to stay void.
  void start(std::unique_ptr<FarEnd> farEnd, int timeoutMs = 500) {
    instrument = std::make_unique<PtyInstrument>(std::move(farEnd));
    ASSERT_TRUE(instrument->ok());
    transport =
        std::make_unique<SerialTransport>(1, instrument->path(), timeoutMs, platform, reply);
    std::string error;
    ASSERT_TRUE(transport->open(error)) << error;
  }
  // Answers every line with the same bytes.
  void startAnswering(const std::string& bytes, int timeoutMs = 500, double delaySeconds = 0) {
    // The lambda keeps its own copy of the bytes, because the far end goes on answering after this
    // call has returned.
    start(std::make_unique<CannedAnswers>([bytes](const std::string&) { return bytes; },
                                          delaySeconds),
          timeoutMs);
  }
  Outcome exchange(std::string_view command, std::string* received = nullptr) {
    return testing::exchangeOver(*transport, command, received);
  }
  // Takes a pointer and a count, so NUL bytes in a garbled reply are kept. The caller keeps from +
  // count within the buffer.
  std::string replyText(size_t from, size_t count) const {
    return std::string(reply.text.data() + from, count);
  }

  // Members are destroyed in reverse order: the transport goes first, while the terminal, the
  // reply buffer and the platform it was given still exist. Keep the transport last.
  Platform platform;
  ReplyBuffer reply;
  std::unique_ptr<PtyInstrument> instrument;
  std::unique_ptr<SerialTransport> transport;
};

// --- the reply in replyBuffer -------------------------------------------------------------

struct ReplyCase {
  std::string bytes;   // what the instrument sends back, CR included
  std::string stored;  // what replyBuffer then starts with
  // Index of the first character that must still hold the fill. It is 14 for a shorter reply,
  // since blanks pad it up to there, and 19 for the reply of 19 characters, which runs past the
  // padding.
  size_t untouchedFrom;
};

class SerialReply : public SerialTransportTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SerialReply, FillsTheBufferUpToThe14thCharacterAndLeavesTheRest) {
  startAnswering(GetParam().bytes);
  // A fill that occurs in none of the replies, so any character written beyond the expected end
  // shows up.
  reply.text.fill('#');
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  const std::string& stored = GetParam().stored;
  EXPECT_EQ(replyText(0, stored.size()), stored);
  for (size_t i = GetParam().untouchedFrom; i < reply.text.size(); ++i) {
    ASSERT_EQ(reply.text[i], '#') << "character " << i + 1 << " was touched";
  }
  // The caller gets the reply without its padding: for "1.25E3" the last non-blank is at 5, so 6
  // characters are compared. For the bare CR nothing but blanks is stored, find_last_not_of gives
  // npos, npos + 1 wraps to 0 and the expected text is empty.
  EXPECT_EQ(received, stored.substr(0, stored.find_last_not_of(' ') + 1));
}

// The garbled case needs the explicit length 4, or the string would end at its leading NUL. Its LF
// also shows that only the CR ends a reply: the 7 after it is still stored, followed by ten
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialReply,
    ::testing::Values(ReplyCase{"1.25E3\r", "1.25E3        ", 14},
                      ReplyCase{"\r", std::string(14, ' '), 14},
                      ReplyCase{"12345678901234\r", "12345678901234", 14},
                      ReplyCase{"1234567890123456789\r", "1234567890123456789", 19},
                      // Garbled bytes are kept as they came.
                      ReplyCase{std::string("\x00\xff\n7", 4) + "\r",
                                std::string("\x00\xff\n7", 4) + "          ", 14}));

// The far end tells the two commands apart by the line it receives, which no longer has the "$".
// If the part of the 300 characters that did not fit stayed in the line, the second exchange would
// return 7s instead of "9".
TEST_F(SerialTransportTest, ALongReplyIsCutAtTheBufferAndItsRestDoesNotBecomeTheNextReply) {
  const std::string longReply(300, '7');
  start(std::make_unique<CannedAnswers>([&](const std::string& line) {
    return (line == "q" ? longReply : std::string("9")) + "\r";
  }));
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  EXPECT_EQ(replyText(0, ReplyBuffer::kSize), std::string(ReplyBuffer::kSize, '7'));
  EXPECT_EQ(received.size(), static_cast<size_t>(ReplyBuffer::kSize));

  ASSERT_EQ(exchange("g$", &received), Outcome::kDone);
  EXPECT_EQ(received, "9");
  EXPECT_EQ(replyText(0, 14), "9             ");
  // A short reply rewrites only the first 14 characters, so the 7s of the reply before it remain
  // behind them.
  EXPECT_EQ(replyText(14, ReplyBuffer::kSize - 14), std::string(ReplyBuffer::kSize - 14, '7'));
}

TEST_F(SerialTransportTest, AReplyThatComesInPiecesIsReadWhole) {
  start(std::make_unique<CannedAnswers>([](const std::string&) { return "-1.234E-6\r"; }, 0.05,
                                        0.02));
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  EXPECT_EQ(received, "-1.234E-6");
}

// The simulated LA320 behind the terminal, served in real time.
class SimulatedLa320 : public FarEnd {
 public:
  explicit SimulatedLa320(const sim::SignalSettings& signal)
      : model_(signal), server_(model_, sim::ServeOptions{}) {}
  void received(const std::string& bytes, double now) override { server_.received(bytes, now); }
  std::string takeDue(double now) override { return server_.takeDue(now); }
  double nextDue() const override { return server_.nextDue(); }

 private:
  // Must be declared before server_, which is constructed from it; members are initialised in the
  // order of declaration.
  sim::La320Model model_;
  sim::LineServer server_;
};

TEST_F(SerialTransportTest, TalksToTheSimulatedLa320) {
  sim::SignalSettings signal;
  signal.portsV[1] = -1.234;
  start(std::make_unique<SimulatedLa320>(signal));
  std::string sent, received;
  // A setting with blanks in its text: the instrument must see "g9".
  ASSERT_EQ(transport->sendLine("  g 9$", sent), Outcome::kDone);
  // The setting went out with sendLine alone, without waiting for an answer; this query reads it
  // back and so proves that the blanks were dropped.
  ASSERT_EQ(exchange("g$", &received), Outcome::kDone);
  EXPECT_EQ(received, "9");
  ASSERT_EQ(exchange("x1$", &received), Outcome::kDone);
  EXPECT_EQ(received, "-1.234");
  EXPECT_EQ(replyText(0, 14), "-1.234        ");
}

// --- time bound and lost line --------------------------------------------------------------

// A far end that never stops sending and never sends a CR, as fast as a line at 115200
// baud carries it. (A pseudo-terminal fed faster than any line, with no end of line in
// sight, keeps the kernel's own reading of it busy and holds up everyone who polls it.)
class Flood : public FarEnd {
 public:
  void received(const std::string&, double) override {}
  // The first call only starts the clock and sends nothing. After that it sends the whole bytes
  // that fit the time passed and moves sentUpTo_ by just their duration, so fractions are not
  // lost: 2 ms later 23.04 bytes are due, 23 go out and the 0.04 counts towards the next call.
  std::string takeDue(double now) override {
    if (sentUpTo_ < 0) sentUpTo_ = now;
    const auto bytes = static_cast<size_t>((now - sentUpTo_) * kBytesPerSecond);
    sentUpTo_ += static_cast<double>(bytes) / kBytesPerSecond;
    return std::string(bytes, 'x');
  }
  // Due at once until the first takeDue has set the start, then every 2 ms.
  double nextDue() const override { return sentUpTo_ < 0 ? 0 : sentUpTo_ + 0.002; }

 private:
  // 115200 baud divided by the ten bits a byte takes with its start and stop bit.
  static constexpr double kBytesPerSecond = 11520;
  double sentUpTo_ = -1;
};

struct Stall {
  const char* what;
  // A factory and not the far end itself: test parameters have to be copyable, which a unique_ptr
  // is not, and each run needs a fresh far end to give away.
  std::function<std::unique_ptr<FarEnd>()> farEnd;
};

class SerialStall : public SerialTransportTest, public ::testing::WithParamInterface<Stall> {};

TEST_P(SerialStall, RunsOutAtTheTimeBoundWithoutSpinning) {
  constexpr int kBoundMs = 300;
  start(GetParam().farEnd(), kBoundMs);
  const double cpuBefore = threadCpuSeconds();
  const double before = Platform::monotonicSeconds();
  EXPECT_EQ(exchange("q$"), Outcome::kTimedOut);
  const double waited = Platform::monotonicSeconds() - before;
  EXPECT_GE(waited, kBoundMs / 1000.0);
  EXPECT_LT(waited, kBoundMs / 1000.0 + 1.0);
  EXPECT_LT(threadCpuSeconds() - cpuBefore, 0.3 * waited) << "the wait spun the processor";
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialStall,
                         ::testing::Values(Stall{"silent",
                                                 [] {
                                                   return std::make_unique<CannedAnswers>(
                                                       [](const std::string&) { return ""; });
                                                 }},
                                           Stall{"no CR",
                                                 [] {
                                                   return std::make_unique<CannedAnswers>(
                                                       [](const std::string&) { return "1.25E3"; });
                                                 }},
                                           Stall{"flood",
                                                 [] { return std::make_unique<Flood>(); }}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "no CR"
                           // becomes "no_CR".
                           std::string n = info.param.what;
                           for (char& c : n)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// The bound of 5 s lies far above the 2 s allowed, so a line found lost only at the time bound
// fails the test.
TEST_F(SerialTransportTest, ALineThatGoesAwayWhileWeWaitIsLostAtOnceNotAtTheTimeBound) {
  startAnswering("", 5000);
  std::thread killer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    instrument->hangUp();
  });
  const double before = Platform::monotonicSeconds();
  // The test's side must let go of the device before the hang-up at 150 ms, since an open
  // descriptor of it would keep the line up.
  instrument->closeSlave();
  const Outcome o = exchange("q$");
  const double waited = Platform::monotonicSeconds() - before;
  // Nothing before this may leave the test early: destroying a thread that has not been joined
  // ends the whole program.
  killer.join();
  EXPECT_EQ(o, Outcome::kLineGone);
  EXPECT_LT(waited, 2.0);
  std::string sent;
  // The loss lasts: a later command reports it too, without any exchange in between.
  EXPECT_EQ(transport->sendLine("q$", sent), Outcome::kLineGone);
}

TEST(SerialTransport, ACommandThatCannotGoOutWithinTheTimeBoundRunsOut) {
  // Nobody reads the far end: the terminal fills up and the write cannot finish.
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  ReplyBuffer reply;
  SerialTransport transport(2, name, 200, platform, reply);
  std::string error, sent;
  ASSERT_TRUE(transport.open(error)) << error;
  // 256 KiB is far more than a pseudo-terminal buffers, so the write stops partway and the bound
  // of 200 ms has to end it.
  const std::string command = std::string(256 * 1024, 'x') + "$";
  EXPECT_EQ(transport.sendLine(command, sent), LinkOutcome::kTimedOut);
  ::close(master);
  ::close(slave);
}

// --- ticks while waiting -------------------------------------------------------------------

TEST_F(SerialTransportTest, TicksAreDeliveredWhileTheForegroundWaitsForAReply) {
  // The answer comes after 0.4 s, well inside the bound of 2 s, so the ticks counted all fall into
  // a wait that ends normally.
  startAnswering("5.503\r", 2000, 0.4);
  int ticks = 0;
  platform.ticks().install([&] { ++ticks; });
  std::string received;
  ASSERT_EQ(exchange("x1$", &received), Outcome::kDone);
  EXPECT_EQ(received, "5.503");
  // 0.4 s is about seven ticks.
  EXPECT_GE(ticks, 5);
}

// The first tick starts an exchange from inside the handler. Ticks that arrive during that wait
// enter the handler again, find busy set and are only counted. Once done is set, later ticks do
// nothing.
TEST_F(SerialTransportTest, ATickHandlerThatWaitsForAReplyGetsNestedTicks) {
  startAnswering("1\r", 2000, 0.4);
  int nested = 0;
  bool busy = false, done = false;
  Outcome outcome = Outcome::kTimedOut;
  platform.ticks().install([&] {
    // Has to come before the exchange: without it each nested tick would start another exchange
    // inside the one still waiting.
    if (busy) {
      ++nested;
      return;
    }
    if (done) return;
    busy = true;
    outcome = exchange("y3$");
    busy = false;
    done = true;
  });
  // A limit of 5 s, so that the loop ends even if no tick arrives.
  const double end = Platform::monotonicSeconds() + 5;
  while (!done && Platform::monotonicSeconds() < end) platform.idle();
  ASSERT_TRUE(done);
  EXPECT_EQ(outcome, Outcome::kDone);
  EXPECT_EQ(reply.text[0], '1');
  EXPECT_GE(nested, 5);
}

// --- selectors and settings ----------------------------------------------------------------

TEST(SerialTransport, AnOpenThatFailsSaysWhichPortAndDevice) {
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  ReplyBuffer reply;
  SerialTransport transport(2, "/nonexistent/ttyS1", 500, platform, reply);
  std::string error;
  EXPECT_FALSE(transport.open(error));
  // The transport puts the port in front, number 2 as COM2, and the device name and the system's
  // reason follow.
  EXPECT_EQ(error, "RS-232 on COM2: cannot open /nonexistent/ttyS1: No such file or directory");
}

struct TimeoutSetting {
  const char* text;
  int ms;
};

class ReplyTimeout : public ::testing::TestWithParam<TimeoutSetting> {};

TEST_P(ReplyTimeout, IsAWholeNumberAboveZeroOrTheDefault) {
  EXPECT_EQ(replyTimeoutMsFrom(GetParam().text), GetParam().ms);
}

// Text that is not wholly a number is refused as a whole: "12ms" gives 500, not 12. Null, empty,
// zero and negative text fall back to the same 500, while "200" and "2000" show that values on
// either side of the default are taken as they are.
INSTANTIATE_TEST_SUITE_P(Cases, ReplyTimeout,
                         ::testing::Values(TimeoutSetting{nullptr, 500}, TimeoutSetting{"", 500},
                                           TimeoutSetting{"200", 200}, TimeoutSetting{"2000", 2000},
                                           TimeoutSetting{"0", 500}, TimeoutSetting{"-5", 500},
                                           TimeoutSetting{"12ms", 500},
                                           TimeoutSetting{"abc", 500}));

}  // namespace
}  // namespace px
