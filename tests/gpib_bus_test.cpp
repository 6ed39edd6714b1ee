// The emulated GPIB hardware on its own: the bus's addressing, handshakes and traffic checks,
// the cards' address decoding, and the faults the chips and cards report for accesses the
// transports never make.
#include "platform/gpib/gpib_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpib/gpib_card.h"
#include "platform/gpib/tms9914a.h"

namespace px::gpib {
namespace {

constexpr int kAddress = 7;
constexpr uint8_t kListen7 = 0x27, kTalk7 = 0x47;

// An instrument that keeps the lines it gets and sends what the test queues, from a time on.
class ScriptedDevice : public BusDevice {
 public:
  std::vector<std::string> lines;
  void queue(std::string bytes, double due) {
    pending_ = std::move(bytes);
    due_ = due;
  }
  void received(std::string_view line, double) override { lines.emplace_back(line); }
  std::string takeDue(double now) override {
    return now >= due_ ? std::exchange(pending_, {}) : std::string();
  }
  double nextDue() const override {
    return pending_.empty() ? std::numeric_limits<double>::infinity() : due_;
  }

 private:
  std::string pending_;
  double due_ = 0;
};

class BusTest : public ::testing::Test {
 protected:
  BusTest() : bus_([this] { return now_; }) {
    bus_.attach(&device_, kAddress);
    bus_.setRecording(true);
  }
  void command(std::initializer_list<uint8_t> bytes) {
    bus_.setAtn(true);
    for (uint8_t b : bytes) EXPECT_TRUE(bus_.offer(b));
    bus_.setAtn(false);
  }
  std::string takeAll() {
    std::string got;
    for (uint8_t b; bus_.take(b);) got += static_cast<char>(b);
    return got;
  }

  double now_ = 0;
  ScriptedDevice device_;
  GpibBus bus_;
};

TEST_F(BusTest, CommandBytesUnderAtnAddressTheInstrument) {
  struct Case {
    const char* what;
    std::vector<uint8_t> commands;
    bool ifcAfter;
    bool listens, talks;
    std::vector<std::string> transcript;
  };
  const std::vector<Case> cases = {
      {"its listen address", {kListen7}, false, true, false, {"LAD 7"}},
      {"another device's listen address", {0x28}, false, false, false, {"LAD 8"}},
      {"unlisten", {kListen7, kUnlisten}, false, false, false, {"LAD 7", "UNL"}},
      {"its talk address", {kTalk7}, false, false, true, {"TAD 7"}},
      {"another talker", {kTalk7, 0x48}, false, false, false, {"TAD 7", "TAD 8"}},
      {"untalk", {kTalk7, kUntalk}, false, false, false, {"TAD 7", "UNT"}},
      {"both addresses", {kListen7, kTalk7}, false, true, true, {"LAD 7", "TAD 7"}},
      {"interface clear", {kListen7, kTalk7}, true, false, false, {"LAD 7", "TAD 7", "IFC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bus_.setIfc(true);  // a fresh start
    bus_.setIfc(false);
    bus_.clearRecord();
    bus_.setAtn(true);
    for (uint8_t b : c.commands) EXPECT_TRUE(bus_.offer(b));
    if (c.ifcAfter) {
      bus_.setIfc(true);
      bus_.setIfc(false);
    }
    EXPECT_EQ(bus_.instrumentListens(), c.listens);
    EXPECT_EQ(bus_.instrumentTalks(), c.talks);
    EXPECT_EQ(bus_.transcript(), c.transcript);
    EXPECT_TRUE(bus_.faults().empty());
  }
}

TEST_F(BusTest, DataReachesTheInstrumentOnlyWhenItListensAndAsWholeLines) {
  // Given no listener, a data byte is not taken, however often it is offered.
  EXPECT_FALSE(bus_.offer('q'));
  EXPECT_FALSE(bus_.offer('q'));
  EXPECT_EQ(bus_.faults(), std::vector<std::string>{"the data byte 71h has no listener"});
  // Given the instrument addressed to listen, the bytes go to it as one line at the CR.
  command({kListen7});
  EXPECT_TRUE(bus_.offer('q'));
  EXPECT_TRUE(device_.lines.empty());
  EXPECT_TRUE(bus_.offer('\r'));
  EXPECT_EQ(device_.lines, std::vector<std::string>{"q\r"});
  EXPECT_EQ(bus_.transcript(), (std::vector<std::string>{"LAD 7", "> q<CR>"}));
}

TEST_F(BusTest, TheInstrumentTalksWhenAddressedAndDueEndingEachLineWithCrLf) {
  struct Case {
    const char* deviceBytes;
    const char* onTheBus;
  };
  for (const Case& c :
       {Case{"1.25E3\r", "1.25E3\r\n"}, Case{"0\r\n", "0\r\n"}, Case{"a\rb\r", "a\r\nb\r\n"}}) {
    SCOPED_TRACE(c.deviceBytes);
    now_ = 0;
    device_.queue(c.deviceBytes, 0.010);
    uint8_t b;
    EXPECT_FALSE(bus_.take(b)) << "not addressed to talk";
    bus_.setAtn(true);
    EXPECT_TRUE(bus_.offer(kTalk7));
    EXPECT_FALSE(bus_.take(b)) << "nothing comes while ATN is on";
    bus_.setAtn(false);
    EXPECT_FALSE(bus_.take(b)) << "not due yet";
    EXPECT_DOUBLE_EQ(bus_.nextEventTime(), 0.010);
    now_ = 0.010;
    EXPECT_EQ(takeAll(), c.onTheBus);
    EXPECT_TRUE(bus_.faults().empty());
  }
}

TEST_F(BusTest, AnExchangeThatLeavesBytesBehindIsAFault) {
  // The byte after the CR left unread: a fault, and it comes first when the instrument
  // talks again.
  device_.queue("0\r", 0);
  command({kTalk7});
  uint8_t b;
  ASSERT_TRUE(bus_.take(b));
  ASSERT_TRUE(bus_.take(b));
  ASSERT_EQ(b, '\r');
  command({kTalk7});
  EXPECT_EQ(bus_.faults(), std::vector<std::string>{"the byte after the reply's CR was not read"});
  EXPECT_EQ(takeAll(), "\n");

  // A line without its CR, and a command byte the transports never send.
  bus_.clearRecord();
  command({kListen7});
  EXPECT_TRUE(bus_.offer('q'));
  command({0x14});
  EXPECT_EQ(bus_.faults(),
            (std::vector<std::string>{"a line to the instrument went without its CR: \"q\"",
                                      "unexpected command byte 14h"}));
}

TEST(GpibBusWithoutInstrument, TakesNoByteAtAll) {
  GpibBus bus([] { return 0.0; });
  ScriptedDevice device;
  bus.attach(&device, 31);  // no GPIB primary address
  bus.setAtn(true);
  EXPECT_FALSE(bus.offer(kListen7));
  EXPECT_EQ(bus.faults(), std::vector<std::string>{"no device on the bus takes the byte 27h"});
  EXPECT_EQ(bus.nextEventTime(), std::numeric_limits<double>::infinity());
}

// --- the cards ---------------------------------------------------------------------------

TEST(GpibCard, EachLayoutDecodesItsEightRegisterPorts) {
  struct Case {
    CardKind kind;
    uint32_t base;
    std::vector<uint32_t> ports;  // registers 0..7
    uint32_t notOnTheCard;
  };
  const std::vector<Case> cases = {
      {CardKind::kNiPc2, 0x2B8, {0x2B8, 0x2B9, 0x2BA, 0x2BB, 0x2BC, 0x2BD, 0x2BE, 0x2BF}, 0x2C0},
      {CardKind::kNiPc2a,
       0x2E1,
       {0x2E1, 0x6E1, 0xAE1, 0xEE1, 0x12E1, 0x16E1, 0x1AE1, 0x1EE1},
       0x2E2},
      {CardKind::kNiPc3, 0x280, {0x297, 0x296, 0x295, 0x294, 0x293, 0x292, 0x291, 0x290}, 0x280},
      {CardKind::kCec7210, 0x2B8, {0x2B8, 0x2B9, 0x2BA, 0x2BB, 0x2BC, 0x2BD, 0x2BE, 0x2BF}, 0x2B7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    GpibBus bus([] { return 0.0; });
    GpibCard card(bus, {c.kind, c.base, 0xC000});
    card.setRecording(true);
    for (uint32_t port : c.ports) card.out(port, 0x10);
    std::vector<int> regs;
    for (const RegisterWrite& w : card.registerWrites()) regs.push_back(w.reg);
    EXPECT_EQ(regs, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    bus.clearRecord();
    card.out(c.notOnTheCard, 0);
    ASSERT_EQ(bus.faults().size(), 1u);
    EXPECT_EQ(bus.faults()[0].rfind("no card answers a write to port", 0), 0u) << bus.faults()[0];
  }
}

TEST(GpibCard, The9914WindowLiesBehindTheRomAtItsLinearAddress) {
  GpibBus bus([] { return 0.0; });
  GpibCard card(bus, {CardKind::kCec9914, 0, 0xC000});
  card.setRecording(true);
  card.writeMemory(0xC000, 0x4001, 0x11);
  card.writeMemory(0xC400, 0x0000, 0x22);  // the same linear address as C000:4000
  card.writeMemory(0xC000, 0x4008, 0x33);
  EXPECT_EQ(card.registerWrites(), (std::vector<RegisterWrite>{{1, 0x11}, {0, 0x22}}));
  EXPECT_EQ(card.tms9914a()->mask1(), 0x11);
  EXPECT_EQ(card.tms9914a()->mask0(), 0x22);
  EXPECT_EQ(bus.faults(), std::vector<std::string>{"no card answers a write at C000:4008"});
}

TEST(GpibCard, OnlyTheNationalInstrumentsHandlerKnowsTheLockinDevice) {
  GpibBus bus([] { return 0.0; });
  GpibCard ni(bus, {CardKind::kNiPc2a, 0x2E1, 0});
  ni.setRecording(true);
  const int handle = ni.dosOpenDevice("LOCKIN");
  ASSERT_GE(handle, 0);
  uint8_t control[58];
  EXPECT_EQ(ni.dosIoctlRead(handle, control, 58), 58);
  EXPECT_EQ(ni.dosIoctlRead(handle + 1, control, 58), -1);
  GpibCard cec(bus, {CardKind::kCec7210, 0x2B8, 0xC000});
  EXPECT_EQ(cec.dosOpenDevice("lockin"), -1);
  EXPECT_EQ(ni.calls(), (std::vector<std::string>{"open LOCKIN", "ioctl 58", "ioctl 58"}));
  EXPECT_TRUE(bus.faults().empty());
}

// Accesses the transports never make are reported; so is a byte left unread at the start
// of the next exchange.
TEST(GpibChips, ReportAccessesTheTransportsNeverMake) {
  struct Case {
    CardKind kind;
    std::function<void(GpibCard&)> access;
    std::string fault;  // empty: no fault
  };
  const uint32_t b = 0x2B8;
  const std::vector<Case> cases = {
      {CardKind::kNiPc2, [&](GpibCard& c) { c.out(b + 2, 0); },
       "uPD7210: write of 00h to register 2, which the transports do not use"},
      {CardKind::kNiPc2, [&](GpibCard& c) { c.in(b + 3); },
       "uPD7210: read of register 3, which the transports do not use"},
      {CardKind::kNiPc2, [&](GpibCard& c) { c.out(b + 5, 0x02); },
       "uPD7210: auxiliary command 02h"},
      {CardKind::kNiPc2, [&](GpibCard& c) { c.out(b + 4, 0x01); }, "uPD7210: address mode 01h"},
      {CardKind::kNiPc2, [&](GpibCard& c) { c.in(b); },
       "uPD7210: data in was read before a byte arrived"},
      {CardKind::kNiPc2, [&](GpibCard& c) { c.out(b + 5, 0x10); },
       "uPD7210: go to standby while not in charge of the bus"},
      {CardKind::kCec9914, [](GpibCard& c) { c.writeMemory(0xC000, 0x4004, 1); },
       "TMS 9914A: write of 01h to register 4, which the transports do not use"},
      {CardKind::kCec9914, [](GpibCard& c) { c.writeMemory(0xC000, 0x4003, 0x0F); },
       "TMS 9914A: auxiliary command 0Fh"},
      {CardKind::kCec9914, [](GpibCard& c) { c.readMemory(0xC000, 0x4002); },
       "TMS 9914A: read of register 2, which the transports do not use"},
      {CardKind::kCec9914, [](GpibCard& c) { c.writeMemoryWord(0xC000, 0x4001, 0); }, ""},
      {CardKind::kCec9914, [](GpibCard& c) { c.farCall(0xD000, 0, 0, 0); },
       "a far call to D000:0000, where no card ROM is"},
      {CardKind::kNiPc2, [](GpibCard& c) { c.farCall(0xC000, 0, 0, 0); },
       "a far call to C000:0000, where no card ROM is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    GpibBus bus([] { return 0.0; });
    GpibCard card(bus, {c.kind, b, 0xC000});
    c.access(card);
    EXPECT_EQ(bus.faults(),
              c.fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fault});
  }
}

TEST(GpibChips, ADataByteLeftInTheChipIsReportedAtTheNextTakeControl) {
  for (CardKind kind : {CardKind::kNiPc2, CardKind::kCec9914}) {
    GpibBus bus([] { return 0.0; });
    ScriptedDevice device;
    bus.attach(&device, kAddress);
    device.queue("0\r", 0);
    GpibCard card(bus, {kind, 0x2B8, 0xC000});
    const bool upd = kind == CardKind::kNiPc2;
    // Address the instrument to talk, listen only, standby; one status poll takes a byte.
    if (upd) {
      card.out(0x2B8 + 5, 0x1E);
      card.out(0x2B8 + 5, 0x16);
      card.out(0x2B8 + 0, kTalk7);
      card.out(0x2B8 + 4, 0x40);
      card.out(0x2B8 + 5, 0x10);
      EXPECT_EQ(card.in(0x2B8 + 1) & 0x01, 0x01) << "data in";
      card.out(0x2B8 + 5, 0x11);
    } else {
      card.farCall(0xC000, 0, 21, 0);
      card.writeMemory(0xC000, 0x4007, kTalk7);
      card.writeMemory(0xC000, 0x4003, 0x89);
      card.writeMemory(0xC000, 0x4003, 0x0B);
      EXPECT_EQ(card.readMemory(0xC000, 0x4000) & 0x20, 0x20) << "byte in";
      card.writeMemory(0xC000, 0x4003, 0x0C);
    }
    ASSERT_FALSE(bus.faults().empty());
    EXPECT_EQ(bus.faults().back(), std::string(upd ? "uPD7210" : "TMS 9914A") +
                                       ": data in still holds a byte that was not read");
  }
}

// --- the record over a long run ----------------------------------------------------------

// A program that runs for hours makes millions of exchanges: with recording off (as it is
// unless a test asks for it) nothing of them is kept, and the faults stay at the first ones.
TEST(GpibRecording, ALongRunWithRecordingOffKeepsNoTrafficAndABoundedFaultList) {
  GpibBus bus([] { return 0.0; });
  ScriptedDevice device;
  bus.attach(&device, kAddress);
  GpibCard card(bus, {CardKind::kNiPc2, 0x2B8, 0});
  const uint32_t data = 0x2B8, status1 = 0x2B9, addressMode = 0x2BC, auxiliary = 0x2BD;
  card.out(auxiliary, 0x1E);  // IFC, then in charge with ATN on
  card.out(auxiliary, 0x16);
  const int handle = card.dosOpenDevice("LOCKIN");
  uint8_t control[58];

  constexpr size_t kExchanges = 5000;
  size_t goodReplies = 0;
  for (size_t n = 0; n < kExchanges; ++n) {
    card.dosIoctlRead(handle, control, 58);
    card.out(0x2BA, 0);  // a register the transports never use: one fault per exchange
    // "q" to the instrument, talk only.
    card.out(data, kUntalk);
    card.out(data, kListen7);
    card.out(addressMode, 0x80);
    card.out(auxiliary, 0x10);
    card.out(data, 'q');
    card.out(data, '\r');
    // Its reply, listen only, to the LF.
    device.queue("1.25E3\r", 0);
    card.out(auxiliary, 0x11);
    card.out(data, kUnlisten);
    card.out(data, kTalk7);
    card.out(addressMode, 0x40);
    card.out(auxiliary, 0x10);
    std::string reply;
    for (int polls = 0; polls < 100 && (reply.empty() || reply.back() != '\n'); ++polls) {
      const uint8_t status = card.in(status1);
      if (status & 0x01) reply += static_cast<char>(card.in(data));  // data in
    }
    card.out(auxiliary, 0x11);
    goodReplies += reply == "1.25E3\r\n";
  }

  // The traffic went over the bus ...
  EXPECT_EQ(device.lines.size(), kExchanges);
  EXPECT_EQ(goodReplies, kExchanges);
  // ... and nothing of it was kept.
  EXPECT_TRUE(bus.events().empty());
  EXPECT_TRUE(bus.transcript().empty());
  EXPECT_TRUE(card.registerWrites().empty());
  EXPECT_TRUE(card.calls().empty());
  // The first faults are kept, the rest counted.
  ASSERT_EQ(bus.faults().size(), GpibBus::kKeptFaults);
  EXPECT_EQ(bus.faults().front(),
            "uPD7210: write of 00h to register 2, which the transports do not use");
  EXPECT_EQ(bus.faultsNotKept(), kExchanges - GpibBus::kKeptFaults);
  bus.clearRecord();
  EXPECT_TRUE(bus.faults().empty());
  EXPECT_EQ(bus.faultsNotKept(), 0u);
}

}  // namespace
}  // namespace px::gpib
