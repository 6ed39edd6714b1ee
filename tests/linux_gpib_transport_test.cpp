// The lock-in on a linux-gpib board, through the stand-in library loaded as px730 loads the
// real one, with an instrument on a pseudo-terminal behind it: the bytes each command puts on
// the bus (its CR, EOI), the reply in the buffer (to its CR, the LF after it taken, blanks
// behind), the reply bound without spinning and with ticks going on, an instrument that
// vanishes, and the boards, instruments and libraries that are not there.
#include "link/linux_gpib_transport.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "support/pty_instrument.h"
#include "support/temp_folder.h"
#include "support/thread_cpu.h"
#include "support/transport_exchange.h"

namespace px {
namespace {

using testing::threadCpuSeconds;

using Outcome = LinkOutcome;
using testing::CannedAnswers;
using testing::PtyInstrument;
using testing::TempFolder;

class LinuxGpib : public ::testing::Test {
 protected:
  LinuxGpib()
      : folder("linux_gpib"),
        platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {
    ::setenv("STAND_IN_GPIB_ADDRESS", "7", 1);
    ::setenv("STAND_IN_GPIB_LOG", (folder / "calls.log").c_str(), 1);
  }
  // The transport goes first, while the variables and the instrument behind it are still there.
  // The variables belong to the whole process, so they are removed or a later test would inherit
  // them.
  ~LinuxGpib() override {
    transport.reset();
    for (const char* v : {"STAND_IN_GPIB_LINE", "STAND_IN_GPIB_ADDRESS", "STAND_IN_GPIB_LOG"})
      ::unsetenv(v);
  }
  void start(std::function<std::string(const std::string&)> answer, int timeoutMs = 500,
             double delaySeconds = 0, int address = 7) {
    instrument = std::make_unique<PtyInstrument>(
        std::make_unique<CannedAnswers>(std::move(answer), delaySeconds));
    ASSERT_TRUE(instrument->ok());
    ::setenv("STAND_IN_GPIB_LINE", instrument->path().c_str(), 1);
    transport = std::make_unique<LinuxGpibTransport>(PX730_STAND_IN_GPIB, 0, address, timeoutMs,
                                                     platform, reply);
    std::string error;
    ASSERT_TRUE(transport->open(error)) << error;
  }
  // A test that cares only about the outcome leaves received null.
  Outcome exchange(std::string_view command, std::string* received = nullptr) {
    return testing::exchangeOver(*transport, command, received);
  }
  std::string calls() const { return folder.read("calls.log"); }

  TempFolder folder;
  Platform platform;
  // Declared ahead of the transport, which is given a reference to it, so it is destroyed later.
  // Tests also read it directly to see the blanks and the bytes left untouched.
  ReplyBuffer reply;
  std::unique_ptr<PtyInstrument> instrument;
  std::unique_ptr<LinuxGpibTransport> transport;
};

TEST_F(LinuxGpib, CommandsGoOutWithTheirCrAndEoiAndRepliesFillTheBufferAsOnTheCards) {
  const std::string longReply(200, '7');
  start([&](const std::string& line) {
    if (line == "q") return std::string("1.25E3\r");
    if (line == "x1") return longReply + "\r";
    if (line == "g") return std::string("9\r");
    return std::string();
  });
  std::string sent;
  // The command ends at its first "$", which goes out as CR: the log checked below has "w0;j13\r"
  // followed directly by the "\r" of the next call, so neither the "b" nor the leading blank of "
  // $" reaches the bus.
  ASSERT_EQ(transport->sendLine("w0;j13$b$", sent), Outcome::kDone);
  ASSERT_EQ(transport->sendLine(" $", sent), Outcome::kDone);

  // The "#" marks make visible how far a reply writes: "1.25E3" is 6 characters, ten blanks bring
  // it to 16, and the 17th must still be "#".
  reply.text.fill('#');
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  EXPECT_EQ(received, "1.25E3");
  // Ten blanks behind the reply; nothing further is touched.
  EXPECT_EQ(std::string(reply.text.data(), 17), "1.25E3          #");
  // A reply of 200 characters fills the buffer to its end with no room for blanks. What does not
  // fit must still be taken off the line, or the next exchange would read it as its own reply.
  ASSERT_EQ(exchange("x1$", &received), Outcome::kDone);
  EXPECT_EQ(std::string(reply.text.data(), ReplyBuffer::kSize),
            std::string(ReplyBuffer::kSize, '7'));
  ASSERT_EQ(exchange("g$", &received), Outcome::kDone);
  EXPECT_EQ(received, "9") << "neither the long reply's rest nor its LF came as a reply";
  // Ten blanks behind "9" would reach only the 11th character, and the buffer still holds sevens
  // from the long reply, so blanks up to the 14th prove the minimum length.
  EXPECT_EQ(std::string(reply.text.data(), 14), "9             ")
      << "blanks at least to the 14th character";

  const std::string log = calls();
  // Board and address come from start(). With eot=1 the last byte of each write carries EOI, and
  // eos=0 means no character ends a transfer by itself. The search text also requires the listener
  // check to come right after the device is opened.
  EXPECT_NE(log.find("ibdev board=0 pad=7 sad=0 tmo=8 eot=1 eos=0\nibln pad=7 found=1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ibwrt \"w0;j13\\r\" eoi\nibwrt \"\\r\" eoi\n"), std::string::npos) << log;
}

TEST_F(LinuxGpib, AReplyThatDoesNotComeRunsOutAtTheBoundWithoutSpinningWhileTicksGoOn) {
  constexpr int kBoundMs = 400;
  // The empty answer means the command is taken but no reply follows, so only the bound can end
  // the exchange.
  start([](const std::string&) { return ""; }, kBoundMs);
  int ticks = 0;
  platform.ticks().install([&] { ++ticks; });
  const double cpuBefore = threadCpuSeconds();
  const double before = Platform::monotonicSeconds();
  EXPECT_EQ(exchange("q$"), Outcome::kTimedOut);
  const double waited = Platform::monotonicSeconds() - before;
  EXPECT_GE(waited, kBoundMs / 1000.0);
  EXPECT_LT(waited, kBoundMs / 1000.0 + 0.5);
  // Processor time of this thread is compared with elapsed time: for a wait of 0.4 s it must stay
  // under 0.12 s, where a polling loop without sleep would use nearly all of it.
  EXPECT_LT(threadCpuSeconds() - cpuBefore, 0.3 * waited) << "the wait spun the processor";
  // Two fewer than the seven expected, as slack for a loaded machine.
  EXPECT_GE(ticks, 5) << "0.4 s is seven ticks";
}

// The reply starts 0.25 s late but well inside the bound of 2000 ms, so a wait that comes up empty
// along the way must not end the exchange.
TEST_F(LinuxGpib, AReplyThatTakesLongerThanOneCallIsReadWhole) {
  start([](const std::string&) { return "-1.234E-6\r"; }, 2000, 0.25);
  std::string received;
  ASSERT_EQ(exchange("q$", &received), Outcome::kDone);
  EXPECT_EQ(received, "-1.234E-6");
}

TEST_F(LinuxGpib, AnInstrumentThatVanishesIsLostAtOnce) {
  // The bound of 5 s is far above the 2 s allowed below, so a loss noticed only when the bound
  // runs out would fail the test.
  start([](const std::string&) { return ""; }, 5000);
  // The hang-up comes from a second thread because exchange() blocks this one. The 150 ms let the
  // exchange get into its wait for the reply first.
  std::thread killer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    instrument->hangUp();
  });
  instrument->closeSlave();
  const double before = Platform::monotonicSeconds();
  const Outcome o = exchange("q$");
  // Joined before the fixture is torn down, since the thread uses the instrument, and a
  // std::thread destroyed while joinable ends the program.
  killer.join();
  EXPECT_EQ(o, Outcome::kLineGone);
  EXPECT_LT(Platform::monotonicSeconds() - before, 2.0);
}

TEST(LinuxGpibOpen, WhatIsNotThereIsReportedWithTheReasonInWords) {
  TempFolder folder("linux_gpib_open");
  Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
  PtyInstrument instrument(std::make_unique<CannedAnswers>([](const std::string&) { return ""; }));
  ::setenv("STAND_IN_GPIB_ADDRESS", "7", 1);
  struct Case {
    const char* what;
    std::string library, line;
    int board, address;
    std::string error;
  };
  const Case cases[] = {
      {"no library", "/nonexistent/libgpib.so.0", instrument.path(), 0, 7,
       "GPIB through linux-gpib: cannot load /nonexistent/libgpib.so.0: cannot open shared "
       "object file: No such file or directory (install linux-gpib, or name the library in "
       "PX730_GPIB_LIBRARY)"},
      {"no board", PX730_STAND_IN_GPIB, instrument.path(), 1, 7,
       "GPIB through linux-gpib: board 1 does not answer: ibsta ERR, iberr ENEB (no such GPIB "
       "board)"},
      {"board's device missing", PX730_STAND_IN_GPIB, "/nonexistent/gpib0", 0, 7,
       "GPIB through linux-gpib: board 0 does not answer: ibsta ERR, iberr EDVR (a system "
       "error: No such file or directory)"},
      {"nobody listens", PX730_STAND_IN_GPIB, instrument.path(), 0, 9,
       "GPIB through linux-gpib: no instrument listens at address 9 on board 0 (is the lock-in "
       "on, and set to that address?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("STAND_IN_GPIB_LINE", c.line.c_str(), 1);
    // A fresh buffer and transport for each case, so no state of a failed open reaches the next,
    // and a transport that never opened is also destroyed each time.
    ReplyBuffer reply;
    LinuxGpibTransport transport(c.library, c.board, c.address, 500, platform, reply);
    std::string error;
    EXPECT_FALSE(transport.open(error));
    EXPECT_EQ(error, c.error);
  }
  ::unsetenv("STAND_IN_GPIB_LINE");
  ::unsetenv("STAND_IN_GPIB_ADDRESS");
}

}  // namespace
}  // namespace px
