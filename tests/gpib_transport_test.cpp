// The GPIB transports on each card they drive (National Instruments PC2, PC2A, PC3 and a
// type the dialogue does not name, which takes the PC3 layout; the Capital Equipment 7210 and
// 9914 cards): the open, the addressing bytes and the CR framing on the bus, the reply in
// replyBuffer with its ten blanks (at least to the 14th character) and without the byte after its
// CR, the register sequences, and a lost link within the time bound when the instrument does not
// answer.
#include "link/gpib_transport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/program.h"
#include "link/lockin_link.h"
#include "link/upd7210_transport.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/tms9914a.h"
#include "platform/platform.h"
#include "support/event_log.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"

namespace px {
namespace {

using gpib::CardKind;
using gpib::RegisterWrite;

constexpr int kLockinAddress = 7;
const std::string kLongReply = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "1234567890";
  return s;
}();

// An instrument that answers some lines at once, and nothing else; it can fall silent.
class AnsweringDevice : public gpib::BusDevice {
 public:
  std::map<std::string, std::string> answers = {{"b", "0"}, {"q", "1.25E3"}, {"long", kLongReply}};
  std::vector<std::string> lines;
  bool silent = false;

  void received(std::string_view line, double) override {
    lines.emplace_back(line);
    const std::string command(line.substr(0, line.size() - 1));
    const auto it = answers.find(command);
    if (!silent && it != answers.end()) out_ += it->second + "\r";
  }
  std::string takeDue(double) override { return std::exchange(out_, {}); }
  double nextDue() const override {
    return out_.empty() ? std::numeric_limits<double>::infinity() : 0.0;
  }

 private:
  std::string out_;
};

struct CardCase {
  const char* name;
  TransportKind kind;
  int16_t niCardType;
  int32_t niPortBase;
  gpib::CardPlacement card;                 // where the card sits in the PC
  Upd7210Transport::RegisterSet registers;  // the uPD7210 set the open chooses
  std::vector<std::string> openCalls;
};

const CardCase kCards[] = {
    {"NiPc2",
     TransportKind::kNiGpib,
     0,
     696,
     {CardKind::kNiPc2, 696, 0},
     {696, 1},
     {"open lockin", "ioctl 58"}},
    {"NiPc2a",
     TransportKind::kNiGpib,
     1,
     737,
     {CardKind::kNiPc2a, 737, 0},
     {737, 0x400},
     {"open lockin", "ioctl 58"}},
    {"NiPc3",
     TransportKind::kNiGpib,
     2,
     640,
     {CardKind::kNiPc3, 640, 0},
     {640 + 0x17, -1},
     {"open lockin", "ioctl 58"}},
    {"NiType5",
     TransportKind::kNiGpib,
     5,
     640,
     {CardKind::kNiPc3, 640, 0},
     {640 + 0x17, -1},
     {"open lockin", "ioctl 58"}},
    {"Cec7210",
     TransportKind::kCec7210,
     0,
     0,
     {CardKind::kCec7210, 696, 0xC000},
     {696, 1},
     {"rom 21 0"}},
    {"Cec9914",
     TransportKind::kCec9914,
     0,
     0,
     {CardKind::kCec9914, 0, 0xC000},
     {0, 0},
     {"rom 21 0"}},
};

using testing::makeTestPlatform;

// The PC with one card, the bus and the instrument, and a program whose configuration
// names that card.
class GpibRig {
 public:
  explicit GpibRig(const CardCase& c, int timeoutMs = 500, int instrumentAddress = kLockinAddress)
      : platform_(makeTestPlatform()),
        p(*platform_),
        bus([this] { return platform_->clock().now(); }),
        card(bus, c.card) {
    bus.attach(&device, instrumentAddress);
    bus.setRecording(true);
    card.setRecording(true);
    LinkConfig& link = p.link;
    link.transportSelector = c.kind == TransportKind::kNiGpib    ? 2
                             : c.kind == TransportKind::kCec9914 ? 3
                                                                 : 5;
    const bool cec = c.kind != TransportKind::kNiGpib;
    link.computerAddress = cec ? 21 : 0;
    link.lockinTalkAddress = 64 + kLockinAddress;
    link.lockinListenAddress = 32 + kLockinAddress;
    link.niCardType = c.niCardType;
    link.niPortBase = c.niPortBase;
    owned = makeGpibTransport(c.kind, link, card, timeoutMs, *platform_, p.replyBuffer);
    transport = owned.get();
    p.transport = transport;
  }
  bool upd() const { return transport->kind() != TransportKind::kCec9914; }
  Upd7210Transport::RegisterSet registerSet() const {
    return dynamic_cast<const Upd7210Transport&>(*transport).registerSet();
  }
  void open() {
    std::string error;
    ASSERT_TRUE(transport->open(error)) << error;
    bus.clearRecord();
    card.clearRecord();
  }
  Platform& platform() { return *platform_; }
  // One send and one read; a wait that runs out is a failure of the test.
  void send(std::string_view command) {
    std::string sent;
    EXPECT_EQ(transport->sendLine(command, sent), LinkOutcome::kDone) << command;
  }
  std::string read() {
    std::string received;
    EXPECT_EQ(transport->readLine(received), LinkOutcome::kDone);
    return received;
  }
  std::string replyText(size_t n) const { return std::string(p.replyBuffer.text.data(), n); }

 private:
  std::unique_ptr<Platform> platform_;

 public:
  Program p;
  gpib::GpibBus bus;
  AnsweringDevice device;
  gpib::GpibCard card;
  std::unique_ptr<GpibTransport> owned;
  GpibTransport* transport;
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << c.name;
}

class GpibCardTest : public ::testing::TestWithParam<CardCase> {};

std::string caseName(const ::testing::TestParamInfo<CardCase>& info) {
  return info.param.name;
}

TEST_P(GpibCardTest, OpensTheWayItsCardWants) {
  GpibRig rig(GetParam());
  std::string error;
  ASSERT_TRUE(rig.transport->open(error));
  EXPECT_EQ(rig.card.calls(), GetParam().openCalls);
  if (rig.upd()) {
    EXPECT_EQ(rig.registerSet().base, GetParam().registers.base);
    EXPECT_EQ(rig.registerSet().stride, GetParam().registers.stride);
    EXPECT_TRUE(rig.card.registerWrites().empty());
  } else {
    // Two zero words: masks 0 and 1, then mask 1 and the byte behind it.
    EXPECT_EQ(rig.card.registerWrites(),
              (std::vector<RegisterWrite>{{0, 0}, {1, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(rig.card.tms9914a()->mask0(), 0);
    EXPECT_EQ(rig.card.tms9914a()->mask1(), 0);
    EXPECT_EQ(rig.card.tms9914a()->ownAddress(), 21);
  }
  EXPECT_TRUE(rig.bus.faults().empty()) << rig.bus.faults()[0];
}

TEST_P(GpibCardTest, AddressesTheInstrumentAndFramesEachLineWithACr) {
  GpibRig rig(GetParam());
  rig.open();
  rig.send("w0;j13$b$");
  rig.send(" $");
  rig.send("b$");
  EXPECT_EQ(rig.read(), "0");
  // The uPD7210 sequences clear the interface before each addressing; the 9914's do not.
  std::vector<std::string> expected;
  const auto exchange = [&](std::initializer_list<std::string> lines) {
    if (rig.upd()) expected.push_back("IFC");
    expected.insert(expected.end(), lines);
  };
  exchange({"LAD 7", "> w0;j13<CR>"});
  exchange({"LAD 7", "> <CR>"});
  exchange({"LAD 7", "> b<CR>"});
  exchange({"TAD 7", "< 0<CR><LF>"});
  EXPECT_EQ(rig.bus.transcript(), expected);
  EXPECT_EQ(rig.device.lines, (std::vector<std::string>{"w0;j13\r", "\r", "b\r"}));
  EXPECT_TRUE(rig.bus.faults().empty()) << rig.bus.faults()[0];
}

TEST_P(GpibCardTest, AReplyHasTenBlanksBehindItAtLeastToThe14thAndNeverTheByteAfterTheLastCr) {
  GpibRig rig(GetParam());
  rig.open();
  rig.p.replyBuffer.text.fill('x');
  rig.send("q$");
  EXPECT_EQ(rig.read(), "1.25E3");
  EXPECT_EQ(rig.replyText(17), "1.25E3          x");
  rig.send("b$");
  EXPECT_EQ(rig.read(), "0") << "the LF after the last CR must not show";
  EXPECT_EQ(rig.replyText(17), "0               x");
  // A short reply leaves nothing of an older one in the 14 characters a number is read from.
  rig.p.replyBuffer.text.fill('x');
  rig.send("b$");
  EXPECT_EQ(rig.read(), "0");
  EXPECT_EQ(rig.replyText(16), "0             xx");
  EXPECT_TRUE(rig.bus.faults().empty()) << rig.bus.faults()[0];
}

TEST_P(GpibCardTest, AReplyLongerThanTheBufferIsCutAndTheLineStaysInStep) {
  GpibRig rig(GetParam());
  rig.open();
  rig.send("long$");
  EXPECT_EQ(rig.read(), kLongReply);
  EXPECT_EQ(rig.replyText(ReplyBuffer::kSize), kLongReply.substr(0, ReplyBuffer::kSize));
  rig.send("b$");
  EXPECT_EQ(rig.read(), "0");
  EXPECT_TRUE(rig.bus.faults().empty()) << rig.bus.faults()[0];
}

TEST_P(GpibCardTest, DrivesTheChipRegisterByRegister) {
  GpibRig rig(GetParam());
  rig.open();
  rig.send("q$");
  rig.read();
  const uint8_t q = 'q', cr = '\r';
  const std::vector<RegisterWrite> upd = {
      // send: take control, finish handshake, talk only, IFC, listen address, standby
      {5, 0x11},
      {5, 0x03},
      {4, 0x80},
      {5, 0x1E},
      {5, 0x16},
      {0, 0x27},
      {5, 0x10},
      {0, q},
      {0, cr},
      // read: take control, finish handshake, listen only, IFC, talk address, standby
      {5, 0x11},
      {5, 0x03},
      {4, 0x40},
      {5, 0x1E},
      {5, 0x16},
      {0, 0x47},
      {5, 0x10}};
  const std::vector<RegisterWrite> tms = {
      // send: take control, release holdoff, listen address, listen only off, talk only on,
      // standby
      {3, 0x0C},
      {3, 0x02},
      {7, 0x27},
      {3, 0x09},
      {3, 0x8A},
      {3, 0x0B},
      {7, q},
      {7, cr},
      // read: take control, release holdoff, talk address, talk only off, listen only on,
      // standby
      {3, 0x0C},
      {3, 0x02},
      {7, 0x47},
      {3, 0x0A},
      {3, 0x89},
      {3, 0x0B}};
  EXPECT_EQ(rig.card.registerWrites(), rig.upd() ? upd : tms);
}

TEST_P(GpibCardTest, AnInstrumentThatStopsAnsweringTimesOutAtTheBoundWhileTicksGoOn) {
  constexpr int kTimeoutMs = 300;
  GpibRig rig(GetParam(), kTimeoutMs);
  rig.open();
  rig.send("b$");
  rig.read();
  rig.device.silent = true;
  int ticks = 0;
  rig.platform().ticks().install([&] { ++ticks; });
  rig.send("b$");
  std::string received;
  const double start = rig.platform().clock().now();
  EXPECT_EQ(rig.transport->readLine(received), LinkOutcome::kTimedOut);
  const double waited = rig.platform().clock().now() - start;
  EXPECT_GE(waited, kTimeoutMs / 1000.0);
  EXPECT_LT(waited, kTimeoutMs / 1000.0 + 0.01);
  // 0.3 s is five or six ticks: the wait let the platform deliver them.
  EXPECT_GE(ticks, 5);
  EXPECT_LE(ticks, 6);
}

TEST_P(GpibCardTest, NoInstrumentAtTheConfiguredAddressTimesOutAtTheFirstSend) {
  constexpr int kTimeoutMs = 200;
  GpibRig rig(GetParam(), kTimeoutMs, kLockinAddress + 1);
  rig.open();
  std::string sent;
  const double start = rig.platform().clock().now();
  EXPECT_EQ(rig.transport->sendLine("b$", sent), LinkOutcome::kTimedOut);
  EXPECT_NEAR(rig.platform().clock().now() - start, kTimeoutMs / 1000.0, 0.01);
  EXPECT_EQ(rig.bus.faults(), std::vector<std::string>{"the data byte 62h has no listener"});
}

INSTANTIATE_TEST_SUITE_P(Cards, GpibCardTest, ::testing::ValuesIn(kCards), caseName);

TEST(GpibLinkLost, ASilentInstrumentIsReportedLostOnceTheBoundHasPassed) {
  testing::TempFolder folder("gpib_lost");
  GpibRig rig(kCards[1]);
  std::string error;
  ASSERT_TRUE(rig.platform().openLog((folder / "run.log").string(), error)) << error;
  double lostAt = -1;
  int reports = 0;
  rig.p.hooks.linkLost = [&](Program& p) {
    ++reports;
    lostAt = p.platform.clock().now();
  };
  rig.open();
  rig.device.silent = true;
  const double start = rig.platform().clock().now();
  SendCommand(rig.p, "q$");
  ReadReply(rig.p);
  SendCommand(rig.p, "b$");
  EXPECT_EQ(reports, 1);
  EXPECT_NEAR(lostAt - start, 0.5, 0.002) << "the default bound";
  EXPECT_EQ(rig.device.lines, std::vector<std::string>{"q\r"}) << "nothing after the loss";
  rig.platform().log().close();
  EXPECT_EQ(testing::eventTexts(testing::readLogEvents(folder / "run.log")),
            std::vector<std::string>{"send \"q\""});
}

}  // namespace
}  // namespace px
