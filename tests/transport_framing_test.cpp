// What every transport does alike, tested once over all of them against the simulated
// LA320: a command goes out as its characters before the first "$" without blanks, as one
// line, and a reply fills the reply buffer from its start, with blanks to the 14th character
// at least, so that nothing of an older reply shows in a number read from it. The lines are
// RS-232 on a pseudo-terminal and on a network serial port, a "++" controller on a
// pseudo-terminal, a linux-gpib board (the stand-in library) and the three GPIB card
// layouts on the emulated bus. What each does of its own (the bus's addressing, the
// controller's set-up, the library's calls) is tested beside its transport.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/program.h"
#include "link/gpib_transport.h"
#include "link/linux_gpib_transport.h"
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
#include "support/tcp_instrument.h"
#include "support/test_platform.h"

namespace px {
namespace {

constexpr int kAddress = 7;
constexpr int kBoundMs = 500;

// The simulated LA320's line, with the lines it received (without their CR) as it logs them.
class Lockin {
 public:
  Lockin() : model_(sim::SignalSettings{}), server_(model_, options()) {}
  sim::LineServer& server() { return server_; }
  const sim::LineServer& server() const { return server_; }
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  sim::ServeOptions options() {
    sim::ServeOptions o;
    o.log = [this](double, const std::string& e) {
      if (!e.starts_with("received \"")) return;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(e.substr(10, e.size() - 11));
    };
    return o;
  }
  std::mutex mutex_;
  std::vector<std::string> received_;
  sim::La320Model model_;
  sim::LineServer server_;
};

using Served = testing::ServedEndpoint;

// The rigs: each builds its transport on its line with the LA320 behind it, opens it, and
// names itself for the test's name.
class RealTimeRig {
 protected:
  RealTimeRig() : platform("TEST", "", makeRealClock(), makeHeadlessBackend(), nullptr) {}

 public:
  Platform platform;
  ReplyBuffer reply;
  Lockin lockin;
  std::unique_ptr<Transport> transport;
};

struct SerialRig : RealTimeRig {
  static constexpr const char* kName = "SerialOnATerminal";
  SerialRig() : instrument(std::make_unique<Served>(lockin.server())) {
    transport = std::make_unique<SerialTransport>(1, instrument.path(), kBoundMs, platform, reply);
  }
  testing::PtyInstrument instrument;
};

struct NetworkSerialRig : RealTimeRig {
  static constexpr const char* kName = "SerialOnTcp";
  NetworkSerialRig() : instrument(std::make_unique<Served>(lockin.server())) {
    transport =
        std::make_unique<SerialTransport>(1, instrument.setting(), kBoundMs, platform, reply);
  }
  testing::TcpInstrument instrument;
};

struct PlusRig : RealTimeRig {
  static constexpr const char* kName = "PlusController";
  PlusRig()
      : controller(lockin.server(), kAddress), instrument(std::make_unique<Served>(controller)) {
    transport =
        std::make_unique<PlusGpibTransport>(instrument.path(), kAddress, kBoundMs, platform, reply);
  }
  sim::PlusController controller;
  testing::PtyInstrument instrument;
};

struct LinuxGpibRig : RealTimeRig {
  static constexpr const char* kName = "LinuxGpib";
  LinuxGpibRig() : instrument(std::make_unique<Served>(lockin.server())) {
    ::setenv("STAND_IN_GPIB_LINE", instrument.path().c_str(), 1);
    ::setenv("STAND_IN_GPIB_ADDRESS", std::to_string(kAddress).c_str(), 1);
    transport = std::make_unique<LinuxGpibTransport>(PX730_STAND_IN_GPIB, 0, kAddress, kBoundMs,
                                                     platform, reply);
  }
  ~LinuxGpibRig() {
    transport.reset();
    ::unsetenv("STAND_IN_GPIB_LINE");
    ::unsetenv("STAND_IN_GPIB_ADDRESS");
  }
  testing::PtyInstrument instrument;
};

// A card in the PC with the LA320 on its bus, on the program's virtual clock.
template <TransportKind kKind>
struct CardRig : gpib::BusDevice {
  CardRig()
      : platformOwned(testing::makeTestPlatform()),
        platform(*platformOwned),
        bus([this] { return platform.clock().now(); }),
        card(bus, cardPlacementFor(kKind, linkConfig())) {
    bus.attach(this, kAddress);
    transport = makeGpibTransport(kKind, linkConfig(), card, kBoundMs, platform, reply);
  }
  static LinkConfig linkConfig() {
    LinkConfig link;
    link.transportSelector = kKind == TransportKind::kNiGpib    ? 2
                             : kKind == TransportKind::kCec9914 ? 3
                                                                : 5;
    link.computerAddress = kKind == TransportKind::kNiGpib ? 0 : 21;
    link.lockinTalkAddress = 64 + kAddress;
    link.lockinListenAddress = 32 + kAddress;
    link.niCardType = 1;
    link.niPortBase = 737;
    return link;
  }
  void received(std::string_view line, double now) override { lockin.server().received(line, now); }
  std::string takeDue(double now) override { return lockin.server().takeDue(now); }
  double nextDue() const override { return lockin.server().nextDue(); }

  std::unique_ptr<Platform> platformOwned;
  Platform& platform;
  ReplyBuffer reply;
  Lockin lockin;
  gpib::GpibBus bus;
  gpib::GpibCard card;
  std::unique_ptr<Transport> transport;
};

struct NiCardRig : CardRig<TransportKind::kNiGpib> {
  static constexpr const char* kName = "NiPc2aCard";
};
struct Cec7210Rig : CardRig<TransportKind::kCec7210> {
  static constexpr const char* kName = "Cec7210Card";
};
struct Cec9914Rig : CardRig<TransportKind::kCec9914> {
  static constexpr const char* kName = "Cec9914Card";
};

template <class Rig>
class TransportFraming : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(rig.transport->open(error)) << error;
  }
  // The lines the LA320 has received, once it has n of them (or after a second).
  std::vector<std::string> lockinGot(size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (rig.lockin.received().size() < n && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return rig.lockin.received();
  }
  std::string exchange(const char* command) {
    std::string sent, received;
    EXPECT_EQ(rig.transport->sendLine(command, sent), LinkOutcome::kDone) << command;
    EXPECT_EQ(rig.transport->readLine(received), LinkOutcome::kDone) << command;
    return received;
  }
  std::string bufferStart(size_t n) const { return std::string(rig.reply.text.data(), n); }

  Rig rig;
};

struct RigNames {
  template <class Rig>
  static std::string GetName(int) {
    return Rig::kName;
  }
};

using Rigs = ::testing::Types<SerialRig, NetworkSerialRig, PlusRig, LinuxGpibRig, NiCardRig,
                              Cec7210Rig, Cec9914Rig>;
TYPED_TEST_SUITE(TransportFraming, Rigs, RigNames);

TYPED_TEST(TransportFraming, SendsTheCharactersBeforeTheFirstDollarWithoutBlanksAsOneLine) {
  struct Case {
    const char* command;
    const char* line;  // what goes out, and what the log shows
  };
  const Case cases[] = {{"w0;j13$b$", "w0;j13"}, {" $", ""},       {"$", ""},
                        {"s1$q$s0$", "s1"},      {"  g 9$", "g9"}, {"e1", "e1"}};
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    std::string sent;
    ASSERT_EQ(this->rig.transport->sendLine(c.command, sent), LinkOutcome::kDone) << c.command;
    EXPECT_EQ(sent, c.line) << c.command;
    lines.push_back(c.line);
  }
  EXPECT_EQ(this->lockinGot(lines.size()), lines) << "each line once, nothing else";
}

TYPED_TEST(TransportFraming, AReplyFillsTheBufferFromItsStartAndLeavesNothingOfAnOlderOne) {
  this->rig.reply.text.fill('#');
  // The LA320's reference frequency (1 kHz) and its bandpass filter (out).
  EXPECT_EQ(this->exchange("f$"), "1.0000E3");
  EXPECT_EQ(this->bufferStart(14), "1.0000E3      ");
  EXPECT_EQ(this->exchange("b$"), "0");
  EXPECT_EQ(this->bufferStart(14), "0             ");
  EXPECT_EQ(this->lockinGot(2), (std::vector<std::string>{"f", "b"}));
}

}  // namespace
}  // namespace px
