// The lock-in behind a "++" controller: the simulated controller with the LA320 behind it on
// a pseudo-terminal, as la320sim --plus serves it. The version asked for and the set-up said
// once, the commands escaped, each reply read with "++read eoi" into the buffer as on the
// cards, the controller's read time-out taken from the reply bound (and a read asked again
// while a longer bound lasts), the bound itself, and a controller that does not answer.
#include "link/plus_gpib_transport.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "sim/la320_model.h"
#include "sim/plus_controller.h"
#include "support/pty_instrument.h"
#include "support/tcp_instrument.h"
#include "support/transport_exchange.h"

namespace px {
namespace {

using Outcome = LinkOutcome;
using testing::CannedAnswers;
using testing::FarEnd;
using testing::PtyInstrument;

// The simulated controller and LA320 behind the terminal, with the LA320's received lines.
class SimulatedController : public FarEnd {
 public:
  // The address is where the simulated lock-in sits on the bus. Data sent while the controller
  // addresses another one reaches nobody, which is how a test gets a silent lock-in.
  SimulatedController(int address, const sim::ServeOptions& options)
      : model_(sim::SignalSettings{}), server_(model_, options), controller_(server_, address) {}
  void received(const std::string& bytes, double now) override { controller_.received(bytes, now); }
  std::string takeDue(double now) override { return controller_.takeDue(now); }
  // The controller's own timers, such as a read running out, pass through here too, so they fall
  // due even when the host sends nothing.
  double nextDue() const override { return controller_.nextDue(); }

 private:
  // The order of these members matters: the server is built on the model and the controller on the
  // server, so each must exist before the next one.
  sim::La320Model model_;
  sim::LineServer server_;
  sim::PlusController controller_;
};

TEST(PlusControllerEscapes, TheBytesTheControllerReservesArePrecededByEsc) {
  EXPECT_EQ(escapedForPlusController("w0;j13"), "w0;j13");
  EXPECT_EQ(escapedForPlusController("p+45.0"), "p\x1b+45.0");
  EXPECT_EQ(escapedForPlusController("++ver"), "\x1b+\x1b+ver");
  // CR, LF and ESC each gain an ESC in front, so 6 bytes become 9. Unescaped, a CR or LF inside
  // the data would end the host line early.
  EXPECT_EQ(escapedForPlusController(std::string("a\rb\nc\x1b", 6)),
            std::string("a\x1b\rb\x1b\nc\x1b\x1b", 9));
}

// Runs the transport against the simulated controller on a pseudo-terminal. The clock is the real
// one, so the time-outs in these tests are waited out in full.
class PlusGpib : public ::testing::Test {
 protected:
  PlusGpib() : platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {}
  // The address is the one the transport asks the controller for. The lock-in itself stays at 7,
  // so any other value leaves the commands without a listener.
  void start(int timeoutMs = 500, sim::ServeOptions options = {}, int address = 7) {
    sim::ServeOptions logged = options;
    // The log callback and got() share lockinGot, so both take the mutex. Only entries starting
    // with "received " are kept, and substr(9) drops those nine characters.
    logged.log = [this](double, const std::string& e) {
      std::lock_guard<std::mutex> lock(mutex);
      if (e.starts_with("received ")) lockinGot.push_back(e.substr(9));
    };
    instrument = std::make_unique<PtyInstrument>(std::make_unique<SimulatedController>(7, logged));
    ASSERT_TRUE(instrument->ok());
    transport = std::make_unique<PlusGpibTransport>(instrument->path(), address, timeoutMs,
                                                    platform, reply);
    std::string error;
    ASSERT_TRUE(transport->open(error)) << error;
  }
  Outcome exchange(std::string_view command, std::string* received = nullptr) {
    return testing::exchangeOver(*transport, command, received);
  }
  std::vector<std::string> got() {
    std::lock_guard<std::mutex> lock(mutex);
    return lockinGot;
  }

  Platform platform;
  // The transport writes replies into this buffer and the tests look at it directly, so it is
  // declared before the transport and outlives it.
  ReplyBuffer reply;
  std::unique_ptr<PtyInstrument> instrument;
  std::unique_ptr<PlusGpibTransport> transport;
  std::mutex mutex;
  std::vector<std::string> lockinGot;
};

TEST_F(PlusGpib, TheControllerIsSetUpOnceThenTakesOnlyCommandsAndReads) {
  start();
  EXPECT_EQ(transport->version(), sim::PlusController::kVersion);
  std::string received;
  ASSERT_EQ(exchange("f$", &received), Outcome::kDone);
  EXPECT_EQ(received, "1.0000E3");
  std::string sent;
  // The first '$' ends the command: "b" after it is never sent. A lone '$' sends an empty line,
  // which the lock-in still receives as one.
  ASSERT_EQ(transport->sendLine("w0;j13$b$", sent), Outcome::kDone);
  ASSERT_EQ(transport->sendLine("$", sent), Outcome::kDone);
  ASSERT_EQ(exchange("x2$", &received), Outcome::kDone);
  EXPECT_EQ(received, "0.000");
  // The question and the set-up lines appear once, ahead of all commands. "++read eoi" follows
  // only the commands whose reply is read, so sendLine alone adds none.
  EXPECT_EQ(instrument->received(),
            "++ver\n++mode 1\n++addr 7\n++auto 0\n++eos 1\n++eoi 1\n++eot_enable 0\n"
            "++read_tmo_ms 500\n"
            "f\n++read eoi\nw0;j13\n\nx2\n++read eoi\n");
  EXPECT_EQ(got(), (std::vector<std::string>{"\"f\"", "\"w0;j13\"", "\"\"", "\"x2\""}));
}

TEST_F(PlusGpib, AReplyFillsTheBufferAsOnTheCardsAndTheLfAfterItIsTaken) {
  start();
  // The filler shows how far a reply writes into the buffer.
  reply.text.fill('#');
  std::string received;
  ASSERT_EQ(exchange("f$", &received), Outcome::kDone);
  // Eight characters of reply and ten blanks fill positions 0 to 17; the '#' at position 18 is
  // untouched.
  EXPECT_EQ(std::string(reply.text.data(), 19), "1.0000E3          #");
  ASSERT_EQ(exchange("b$", &received), Outcome::kDone);
  EXPECT_EQ(received, "0") << "no LF left over at the start of the next reply";
  // The shorter reply blanks out what was left of "1.0000E3", so no old digits follow the 0.
  EXPECT_EQ(std::string(reply.text.data(), 14), "0             ");
}

struct ReadTimeout {
  int boundMs, controllerMs;
};

class PlusGpibReadTimeout : public PlusGpib, public ::testing::WithParamInterface<ReadTimeout> {};

TEST_P(PlusGpibReadTimeout, IsTheReplyBoundAsFarAsTheControllerTakesIt) {
  start(GetParam().boundMs);
  EXPECT_EQ(transport->controllerReadMs(), GetParam().controllerMs);
  const std::string last = "++read_tmo_ms " + std::to_string(GetParam().controllerMs) + "\n";
  // The lines from "++ver" to "++eot_enable 0" are 64 bytes with their LFs: 6+9+9+9+8+8+15. For a
  // bound of 500 the last line adds 18, so the wait is for 82.
  ASSERT_TRUE(instrument->waitReceived(64 + last.size()));  // the set-up up to that line
  EXPECT_TRUE(instrument->received().ends_with(last)) << instrument->received();
}

// 3000 is the longest read the controller is given: a bound of 3000 still passes unchanged, while
// 8000 is cut to 3000.
INSTANTIATE_TEST_SUITE_P(Cases, PlusGpibReadTimeout,
                         ::testing::Values(ReadTimeout{200, 200}, ReadTimeout{500, 500},
                                           ReadTimeout{3000, 3000}, ReadTimeout{8000, 3000}));

// The LA320 answers 3.4 s late, after the controller's longest read (3 s) has given up: with a
// reply bound of 5 s the read is asked for again and the reply comes.
TEST_F(PlusGpib, ABoundLongerThanTheControllersReadAsksForTheReadAgain) {
  sim::ServeOptions late;
  late.fault.kind = sim::Fault::kLate;
  late.fault.lateMs = 3400;
  // The first read gives up at about 3 s with some 2 s of the bound left. The second is then
  // waiting when the reply comes at 3.4 s.
  start(5000, late);
  std::string received;
  ASSERT_EQ(exchange("f$", &received), Outcome::kDone);
  EXPECT_EQ(received, "1.0000E3");
  const std::string host = instrument->received();
  EXPECT_TRUE(host.ends_with("f\n++read eoi\n++read eoi\n")) << host;
}

TEST_F(PlusGpib, ALockinThatDoesNotAnswerRunsOutAtTheBound) {
  start(300, {}, 9);  // the controller addresses 9; the lock-in is at 7
  const double before = Platform::monotonicSeconds();
  EXPECT_EQ(exchange("f$"), Outcome::kTimedOut);
  // The lower limit shows that the whole 300 ms bound was waited; the upper one leaves half a
  // second for scheduling.
  const double waited = Platform::monotonicSeconds() - before;
  EXPECT_GE(waited, 0.3);
  EXPECT_LT(waited, 0.8);
  EXPECT_TRUE(got().empty());
}

TEST(PlusGpibOpen, AControllerThatCannotBeReachedOrDoesNotAnswerIsReportedWithItsDevice) {
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  ReplyBuffer reply;
  // A line whose far end never answers (a plain serial instrument, say).
  PtyInstrument silent(std::make_unique<CannedAnswers>([](const std::string&) { return ""; }));
  const std::string device = silent.path();
  struct Case {
    std::string device, error;
  };
  // Each text is compared as a prefix, because what follows "cannot find the host" comes from the
  // system's resolver and varies.
  const Case cases[] = {
      {"/nonexistent/ttyUSB0",
       "GPIB through the \"++\" controller on /nonexistent/ttyUSB0: cannot open "
       "/nonexistent/ttyUSB0: No such file or directory"},
      {"tcp:nohost.invalid:1234",
       "GPIB through the \"++\" controller on tcp:nohost.invalid:1234: cannot find the host "
       "nohost.invalid: "},
      {device, "GPIB through the \"++\" controller on " + device +
                   ": the controller does not answer ++ver within 2 s"},
  };
  for (const Case& c : cases) {
    PlusGpibTransport transport(c.device, 7, 500, platform, reply);
    std::string error;
    const double before = Platform::monotonicSeconds();
    EXPECT_FALSE(transport.open(error));
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_LT(Platform::monotonicSeconds() - before, 3.0);
  }
  // The set-up is held back until the version has been answered, so a device that is no controller
  // gets a single line.
  EXPECT_EQ(silent.received(), "++ver\n") << "nothing more than the question";
}

TEST(PlusGpibOpen, AControllerOnATcpPortIsReachedThroughTheNetworkLine) {
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  ReplyBuffer reply;
  testing::TcpInstrument server(std::make_unique<SimulatedController>(7, sim::ServeOptions{}));
  ASSERT_TRUE(server.ok());
  // The server's setting takes the place of a device path; the transport picks the kind of line
  // from that text, and the exchange is the same as on a terminal.
  PlusGpibTransport transport(server.setting(), 7, 500, platform, reply);
  std::string error, sent, received;
  ASSERT_TRUE(transport.open(error)) << error;
  ASSERT_EQ(transport.sendLine("f$", sent), Outcome::kDone);
  ASSERT_EQ(transport.readLine(received), Outcome::kDone);
  EXPECT_EQ(received, "1.0000E3");
}

}  // namespace
}  // namespace px
