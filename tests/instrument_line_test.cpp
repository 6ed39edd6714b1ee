// The line a configuration names: the transport for each selector (the selector's kind is
// the link's, tested there) with its device and time bound from the settings, the demonstration
// instrument, a device that cannot be opened, and the simulated LA320 behind the emulated GPIB
// card, which takes its time to answer.
#include "app/instrument_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/program.h"
#include "link/demo_instrument.h"
#include "link/gpib_transport.h"
#include "link/linux_gpib_transport.h"
#include "link/lockin_link.h"
#include "link/plus_gpib_transport.h"
#include "link/serial_transport.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/gpib_card.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"
#include "sim/plus_controller.h"
#include "support/pty_instrument.h"
#include "support/served_endpoint.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"

namespace px {
namespace {

using testing::makeTestPlatform;

// Sets an environment variable for the life of the object, then puts it back.
class ScopedEnv {
 public:
  // Keeps the earlier value so that the destructor can put it back. Only the pointer to the name
  // is kept, so the name must outlive the object, as the string literals used here do. The value
  // is copied by setenv, so the c_str() of a temporary string will do for it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The copy has to come before setenv, which may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  // A variable that did not exist before is removed rather than left empty, because getenv tells
  // the two apart. Several objects in one scope are undone in reverse order of declaration.
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Tells an unset variable from one that was set to empty text, which old_ alone could not.
  bool had_ = false;
  std::string old_;
};

// The selector is the only thing set before the start. The pointer comparison shows that the
// program talks to the very object the line holds, and the cast then checks its type.
TEST(InstrumentLine, TheDemonstrationNeedsNoDevice) {
  auto platform = makeTestPlatform();
  Program p(*platform);
  p.link.transportSelector = selector::kDemonstration;
  InstrumentLine line;
  std::string error;
  ASSERT_TRUE(line.start(p, error)) << error;
  EXPECT_EQ(p.transport, line.transport());
  EXPECT_NE(dynamic_cast<DemoInstrument*>(p.transport), nullptr);
}

// One selector with the COM port and device path it must lead to.
struct SelectorPort {
  int selector;
  int port;
  const char* device;
};

class SerialSelector : public ::testing::TestWithParam<SelectorPort> {};

// Both port variables are set for each case, to different paths, so a selector that took the wrong
// port would show up in the error text and in devicePath().
TEST_P(SerialSelector, NamesItsPortAndDeviceAndTakesTheTimeBoundFromTheSettings) {
  ScopedEnv com1("PX730_COM1", "/nonexistent/com1-line");
  ScopedEnv com2("PX730_COM2", "/nonexistent/com2-line");
  ScopedEnv bound("PX730_REPLY_TIMEOUT_MS", "250");
  auto platform = makeTestPlatform();
  Program p(*platform);
  p.link.transportSelector = static_cast<int16_t>(GetParam().selector);
  InstrumentLine line;
  std::string error;
  // The device is not there: the open fails and says so, with the port's name.
  EXPECT_FALSE(line.start(p, error));
  // After a failed start the program's pointer stays null, yet the line still holds the transport
  // it made. That is what lets the checks below look at its port, path and time bound.
  EXPECT_EQ(p.transport, nullptr) << "a line that did not open is not the program's";
  const std::string port = GetParam().port == 1 ? "COM1" : "COM2";
  EXPECT_EQ(error, "RS-232 on " + port + ": cannot open " + GetParam().device +
                       ": No such file or directory");
  auto* serial = dynamic_cast<SerialTransport*>(line.transport());
  // Stops the test here if the cast fails, since the lines below go through the pointer.
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->port(), GetParam().port);
  EXPECT_EQ(serial->devicePath(), GetParam().device);
  EXPECT_EQ(serial->timeoutMs(), 250);
}

// Selector 1 gives COM1 and 6 gives COM2. The values 0, 7 and -1 must also end at COM2 instead of
// being refused.
INSTANTIATE_TEST_SUITE_P(Cases, SerialSelector,
                         ::testing::Values(SelectorPort{1, 1, "/nonexistent/com1-line"},
                                           SelectorPort{6, 2, "/nonexistent/com2-line"},
                                           SelectorPort{0, 2, "/nonexistent/com2-line"},
                                           SelectorPort{7, 2, "/nonexistent/com2-line"},
                                           SelectorPort{-1, 2, "/nonexistent/com2-line"}));

// The card the configuration names, with the simulated LA320 at the configured address on
// its bus: the reference frequency reads back, after the instrument's answer time.
TEST(InstrumentLine, GpibSelectorsPlugTheSimulatedLockinIntoTheConfiguredCard) {
  // The card type and port base vary only in the rows for selector 2; the rows for 3 and 5 leave
  // both at zero.
  struct Case {
    int16_t selector;
    int16_t niCardType;
    int32_t niPortBase;
  };
  // Card type 5 comes with port base 0, and the line must still start and answer.
  for (const Case& c : {Case{2, 0, 696}, Case{2, 1, 737}, Case{2, 2, 640}, Case{2, 5, 0},
                        Case{3, 0, 0}, Case{5, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.selector) + " type " + std::to_string(c.niCardType));
    auto platform = makeTestPlatform();
    Program p(*platform);
    p.link.transportSelector = c.selector;
    p.link.computerAddress = c.selector == 2 ? 0 : 21;
    // Talk and listen addresses are stored as GPIB command bytes: 64 or 32 plus the primary
    // address. Address 12 is therefore 76 here and 44 below, and the two must name the same
    // instrument.
    p.link.lockinTalkAddress = 64 + 12;
    p.link.lockinListenAddress = 32 + 12;
    p.link.niCardType = c.niCardType;
    p.link.niPortBase = c.niPortBase;
    InstrumentLine line;
    std::string error;
    ASSERT_TRUE(line.start(p, error)) << error;
    auto* gpib = dynamic_cast<GpibTransport*>(p.transport);
    ASSERT_NE(gpib, nullptr);
    // Read after the start, so that only the query counts towards the answer time. It is the
    // platform's own clock that is compared, not the machine's.
    const double start = platform->clock().now();
    float f = 0;
    QueryReal(p, "f$", f);
    EXPECT_FLOAT_EQ(f, 1000.0f) << "the simulated LA320's reference";
    // Only a lower bound: an answer that came back sooner would mean the emulated delay was
    // skipped.
    EXPECT_GE(platform->clock().now() - start, InstrumentLine::kEmulatedAnswerSeconds)
        << "the answer takes its time";
    EXPECT_FALSE(p.linkGone);
    // The first fault is read only when the expectation fails, which is just when the list has an
    // entry; the streamed message is not evaluated otherwise.
    EXPECT_TRUE(gpib->card().bus().faults().empty()) << gpib->card().bus().faults()[0];
  }
}

// Each GPIB selector drives the adapter PX730_GPIB names, at the lock-in's address from the
// configuration: a "++" controller on a terminal (its set-up addresses the lock-in) or a
// linux-gpib board (the stand-in library opens the device there). The emulated cards are not
// made then.
TEST(InstrumentLine, EachGpibSelectorDrivesTheAdapterTheSettingNames) {
  testing::TempFolder folder("instrument_line");
  for (const int16_t selector : {2, 3, 5}) {
    SCOPED_TRACE("selector " + std::to_string(selector));
    Platform platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr);
    Program p(platform);
    p.link.transportSelector = selector;
    p.link.computerAddress = selector == 2 ? 0 : 21;
    p.link.lockinTalkAddress = 64 + 12;
    p.link.lockinListenAddress = 32 + 12;
    {
      // Model, server, controller and terminal are declared in the order they build on each other,
      // and the line comes last. Destruction runs the other way, so the line goes before the
      // terminal it has opened.
      sim::La320Model model(sim::SignalSettings{});
      sim::LineServer server(model, sim::ServeOptions{});
      sim::PlusController controller(server, 12);
      testing::PtyInstrument controllerLine(std::make_unique<testing::ServedEndpoint>(controller));
      ASSERT_TRUE(controllerLine.ok());
      // Must be set before start, because the path of the terminal is known only once
      // controllerLine exists.
      ScopedEnv gpib("PX730_GPIB", ("plus:" + controllerLine.path()).c_str());
      InstrumentLine line;
      std::string error;
      ASSERT_TRUE(line.start(p, error)) << error;
      EXPECT_NE(dynamic_cast<PlusGpibTransport*>(p.transport), nullptr);
      // The 12 is the talk address 76 less 64. The three commands make 6 + 9 + 10 = 25 bytes. The
      // test waits for that many before it compares, and only the beginning is compared, so later
      // traffic does not matter.
      const std::string setUp = "++ver\n++mode 1\n++addr 12\n";
      ASSERT_TRUE(controllerLine.waitReceived(setUp.size()));
      EXPECT_TRUE(controllerLine.received().starts_with(setUp)) << controllerLine.received();
    }
    {
      // This instrument answers everything with empty text, which is enough because the test looks
      // only at how the device is opened and sends no query.
      testing::PtyInstrument lockinLine(
          std::make_unique<testing::CannedAnswers>([](const std::string&) { return ""; }));
      ASSERT_TRUE(lockinLine.ok());
      // One log for each selector (calls2.log, calls3.log, calls5.log), so that the check on the
      // first call is not met by a line from an earlier round.
      const std::string log = (folder / ("calls" + std::to_string(selector) + ".log")).string();
      ScopedEnv gpib("PX730_GPIB", "linux-gpib");
      ScopedEnv library("PX730_GPIB_LIBRARY", PX730_STAND_IN_GPIB);
      ScopedEnv standInLine("STAND_IN_GPIB_LINE", lockinLine.path().c_str());
      ScopedEnv standInAddress("STAND_IN_GPIB_ADDRESS", "12");
      ScopedEnv standInLog("STAND_IN_GPIB_LOG", log.c_str());
      InstrumentLine line;
      std::string error;
      ASSERT_TRUE(line.start(p, error)) << error;
      EXPECT_NE(dynamic_cast<LinuxGpibTransport*>(p.transport), nullptr);
      const std::string calls = folder.read("calls" + std::to_string(selector) + ".log");
      // The space after sad=0 ends the number, so a longer value would not match. The arguments
      // that follow it are left unchecked.
      EXPECT_TRUE(calls.starts_with("ibdev board=0 pad=12 sad=0 ")) << calls;
    }
  }
}

// A setting's text with the result expected of it. In rows that carry an error, the kind, board
// and device are fillers that the test does not compare.
struct GpibSetting {
  const char* text;
  GpibChoice::Kind kind;  // for a setting that is taken
  int board;
  const char* device;
  const char* error;  // null: taken
};

class GpibSettingText : public ::testing::TestWithParam<GpibSetting> {};

TEST_P(GpibSettingText, ChoosesWhatTheGpibSelectorsDriveOrSaysWhatItMayBe) {
  const GpibSetting& c = GetParam();
  GpibChoice choice;
  std::string error;
  const bool ok = parseGpibChoice(c.text, choice, error);
  // A refused setting is checked by its full message only; what the parser left in choice is not
  // looked at.
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.error);
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(choice.kind, c.kind);
  EXPECT_EQ(choice.board, c.board);
  EXPECT_EQ(choice.device, c.device);
}

using Kind = GpibChoice::Kind;
// A null text is what getenv gives for an unset variable, and it means the emulated cards. The
// board defaults to 0 when no colon follows; 15 is the last one taken, while 16, -1 and a colon
// with nothing after it are refused. Only the "plus:" prefix is cut off, so "tcp:gpib-box:1234"
// keeps its own colons. Capitals matter: "Emulated" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpibSettingText,
    ::testing::Values(
        GpibSetting{nullptr, Kind::kEmulated, 0, "", nullptr},
        GpibSetting{"", Kind::kEmulated, 0, "", nullptr},
        GpibSetting{"emulated", Kind::kEmulated, 0, "", nullptr},
        GpibSetting{"linux-gpib", Kind::kLinuxGpib, 0, "", nullptr},
        GpibSetting{"linux-gpib:1", Kind::kLinuxGpib, 1, "", nullptr},
        GpibSetting{"linux-gpib:15", Kind::kLinuxGpib, 15, "", nullptr},
        GpibSetting{"plus:/dev/ttyUSB0", Kind::kPlus, 0, "/dev/ttyUSB0", nullptr},
        GpibSetting{"plus:tcp:gpib-box:1234", Kind::kPlus, 0, "tcp:gpib-box:1234", nullptr},
        GpibSetting{"linux-gpib:16", Kind::kEmulated, 0, "",
                    "PX730_GPIB=linux-gpib:16: the board \"16\" is not a number from 0 to 15"},
        GpibSetting{"linux-gpib:", Kind::kEmulated, 0, "",
                    "PX730_GPIB=linux-gpib:: the board \"\" is not a number from 0 to 15"},
        GpibSetting{"linux-gpib:-1", Kind::kEmulated, 0, "",
                    "PX730_GPIB=linux-gpib:-1: the board \"-1\" is not a number from 0 to 15"},
        GpibSetting{"plus:", Kind::kEmulated, 0, "",
                    "PX730_GPIB=plus:: not emulated, linux-gpib[:BOARD], plus:DEVICE or "
                    "plus:tcp:HOST:PORT"},
        GpibSetting{"Emulated", Kind::kEmulated, 0, "",
                    "PX730_GPIB=Emulated: not emulated, linux-gpib[:BOARD], plus:DEVICE or "
                    "plus:tcp:HOST:PORT"}));

// The line after the lost-link text names what was tried: the device or the GPIB address and
// adapter, and the setting that chose it (or the default).
TEST(NoAnswerLine, NamesTheDeviceOrAddressAndTheSettingThatChoseIt) {
  struct Case {
    int16_t selector;
    const char* com1;  // PX730_COM1, or none
    const char* gpib;  // PX730_GPIB, or none
    // The line without its closing hint, which the loop adds to each text that is not empty.
    std::string expected;
  } cases[] = {
      {selector::kCom1, nullptr, nullptr, " No answer on /dev/ttyS0 (COM1, the default)"},
      {selector::kCom1, "tcp:lab:4001", nullptr,
       " No answer on tcp:lab:4001 (COM1, set by PX730_COM1)"},
      {selector::kNationalGpib, nullptr, "plus:/dev/ttyUSB0",
       " No answer from GPIB address 8 through plus:/dev/ttyUSB0 (set by PX730_GPIB)"},
      {selector::kCecTms9914, nullptr, "linux-gpib:2",
       " No answer from GPIB address 8 through linux-gpib board 2 (set by PX730_GPIB)"},
      {selector::kCecNec7210, nullptr, nullptr,
       " No answer from GPIB address 8 on the emulated bus of the uPD7210 card (the default)"},
      {selector::kDemonstration, nullptr, nullptr, ""},
  };
  // Both variables are cleared at the start of each round, since a value set for one case would
  // otherwise carry over into the next. They are left unset after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ::unsetenv("PX730_COM1");
    ::unsetenv("PX730_GPIB");
    if (c.com1) ::setenv("PX730_COM1", c.com1, 1);
    if (c.gpib) ::setenv("PX730_GPIB", c.gpib, 1);
    LinkConfig link;
    link.transportSelector = c.selector;
    // 72 for talking and 40 for listening both stand for address 8, the number the expected texts
    // show.
    link.lockinTalkAddress = 64 + 8;
    link.lockinListenAddress = 32 + 8;
    LineChoice choice;
    std::string error;
    // The choice is worked out from the configuration and the environment, and no line is started,
    // so the devices named in the cases need not exist.
    ASSERT_TRUE(lineFromSettings(link, choice, error)) << error;
    // The demonstration has no line to check, so for it the whole result must be empty, hint
    // included.
    const std::string hint = c.expected.empty() ? "" : "; la320term --probe checks the line";
    EXPECT_EQ(noAnswerLine(choice, link), c.expected + hint);
  }
  ::unsetenv("PX730_COM1");
  ::unsetenv("PX730_GPIB");
}

}  // namespace
}  // namespace px
