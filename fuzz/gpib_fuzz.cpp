// The GPIB transports on the emulated cards and bus, with card settings as PX730.CFG can hold
// them and an instrument that answers with any bytes. Whatever the settings (a card that is
// not where the configuration says, addresses that name nobody), every exchange ends, within
// the reply time bound of program time. When the settings match the card and name the
// instrument, the lines arrive framed, each reply is what the instrument sent up to its CR
// (its LF after the CR consumed, never part of the next reply), the buffer holds it cut at 127
// characters with ten blanks behind it (and at least up to the 14th character) and nothing further
// touched, and the bus sees no fault.
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/link_config.h"
#include "core/program.h"
#include "fuzz_support.h"
#include "link/gpib_reply.h"
#include "link/gpib_transport.h"
#include "platform/device_waiter.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/gpib_card.h"

namespace {

using px::LinkOutcome;
using px::TransportKind;

constexpr int kTimeoutMs = 500;
constexpr int kMaxExchanges = 8;

// Program time that passes only when a wait sleeps.
class VirtualTime : public px::DeviceWaiter {
 public:
  double realNow() const override { return t_; }
  bool waitForDevice(int, Direction, double) override { return false; }
  double now() const override { return t_; }
  void sleepFor(double seconds) override {
    FUZZ_REQUIRE(seconds > 0, "a wait that does not let time pass");
    t_ += seconds;
    FUZZ_REQUIRE(++sleeps_ < 1000000, "a wait that never ends");
  }

 private:
  double t_ = 0;
  long sleeps_ = 0;
};

// The instrument: each line it receives is answered with the next of the replies given.
class Instrument : public px::gpib::BusDevice {
 public:
  std::deque<std::string> replies;
  std::vector<std::string> lines;
  std::string queued;  // what was answered, as it went to the bus interface
  void received(std::string_view line, double) override {
    lines.emplace_back(line);
    if (replies.empty()) return;
    out_ += replies.front();
    queued += replies.front();
    replies.pop_front();
  }
  std::string takeDue(double) override { return std::exchange(out_, {}); }
  double nextDue() const override {
    return out_.empty() ? std::numeric_limits<double>::infinity() : 0.0;
  }

 private:
  std::string out_;
};

// A field of PX730.CFG: -9999 .. 99999.
int32_t configField(px::fuzz::Bytes& in) {
  return -9999 + static_cast<int32_t>(in.take<uint32_t>() % (99999 + 9999 + 1));
}
int16_t configField16(px::fuzz::Bytes& in) {
  return static_cast<int16_t>(-9999 + in.take<uint16_t>() % (32767 + 9999 + 1));
}

std::string framed(std::string_view command) {
  std::string out;
  for (char c : command.substr(0, command.find('$'))) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  px::fuzz::Bytes in(data, size);
  static constexpr TransportKind kKinds[] = {TransportKind::kNiGpib, TransportKind::kCec9914,
                                             TransportKind::kCec7210};
  const uint8_t mode = in.byte();
  const TransportKind kind = kKinds[mode % 3];
  const bool matching = (mode & 0x80) == 0;  // the settings name the card and the instrument

  px::LinkConfig config;
  config.transportSelector = kind == TransportKind::kNiGpib    ? 2
                             : kind == TransportKind::kCec9914 ? 3
                                                               : 5;
  config.niCardType = configField16(in);
  config.niPortBase = configField(in);
  config.cecPortBase = configField(in);
  config.cardSegment = configField(in);
  config.computerAddress = configField16(in);
  int instrumentAddress = in.byte() % 31;
  if (matching) {
    config.lockinListenAddress = static_cast<int16_t>(0x20 + instrumentAddress);
    config.lockinTalkAddress = static_cast<int16_t>(0x40 + instrumentAddress);
  } else {
    config.lockinListenAddress = configField16(in);
    config.lockinTalkAddress = configField16(in);
    instrumentAddress = in.byte() % 32;  // 31: no instrument on the bus
  }
  px::gpib::CardPlacement placement = px::cardPlacementFor(kind, config);
  if (!matching) {
    placement.kind = static_cast<px::gpib::CardKind>(in.byte() % 5);
    placement.portBase = static_cast<uint32_t>(configField(in));
    placement.segment = static_cast<uint32_t>(configField(in));
  }

  // The exchanges: a command and the instrument's answer to it, each of fuzzed bytes.
  std::vector<std::string> commands;
  Instrument instrument;
  while (!in.empty() && commands.size() < kMaxExchanges) {
    // The program's commands are texts of its own: never a CR or an LF in them.
    std::string command(in.text(in.byte() % 16));
    std::erase_if(command, [](char c) { return c == '\r' || c == '\n'; });
    commands.push_back(command);
    const uint16_t length = in.take<uint16_t>() % 4200;
    instrument.replies.emplace_back(in.text(length));
  }

  VirtualTime time;
  px::gpib::GpibBus bus([&time] { return time.now(); });
  bus.attach(&instrument, instrumentAddress);
  px::gpib::GpibCard card(bus, placement);
  px::ReplyBuffer reply;
  std::array<char, px::ReplyBuffer::kSize> expected;
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  reply.text = expected;
  auto transport = px::makeGpibTransport(kind, config, card, kTimeoutMs, time, reply);
  std::string error;
  FUZZ_REQUIRE(transport->open(error), "a GPIB transport does not open: " + error);

  // What the bus interface passes on: LF dropped, an LF behind every CR.
  std::string onBus;
  size_t queuedSeen = 0;
  for (const std::string& command : commands) {
    const double start = time.now();
    std::string sent, received;
    const LinkOutcome sendOutcome = transport->sendLine(command, sent);
    FUZZ_REQUIRE(time.now() - start <= kTimeoutMs / 1000.0 * (sent.size() + 3),
                 "a send took longer than its time bounds");
    if (!matching) {
      if (sendOutcome != LinkOutcome::kDone) break;
      const double readStart = time.now();
      const LinkOutcome readOutcome = transport->readLine(received);
      FUZZ_REQUIRE(time.now() - readStart <= kTimeoutMs / 1000.0 * (2 + 4200),
                   "a read took longer than its time bounds");
      if (readOutcome != LinkOutcome::kDone) break;
      continue;
    }

    FUZZ_REQUIRE(sendOutcome == LinkOutcome::kDone, "a line to the instrument was not sent");
    FUZZ_REQUIRE(sent == framed(command) && !instrument.lines.empty() &&
                     instrument.lines.back() == sent + "\r",
                 "the instrument received " +
                     px::fuzz::shown(instrument.lines.empty() ? "" : instrument.lines.back()) +
                     " for the command " + px::fuzz::shown(command));
    for (; queuedSeen < instrument.queued.size(); ++queuedSeen) {
      const char c = instrument.queued[queuedSeen];
      if (c == '\n') continue;
      onBus += c;
      if (c == '\r') onBus += '\n';
    }

    const LinkOutcome readOutcome = transport->readLine(received);
    const size_t cr = onBus.find('\r');
    if (cr == std::string::npos || cr > px::GpibReplyReader::kMaxReplyBytes) {
      FUZZ_REQUIRE(readOutcome == LinkOutcome::kTimedOut,
                   "a reply without its CR (or too long) was taken: " + px::fuzz::shown(received));
      break;
    }
    FUZZ_REQUIRE(readOutcome == LinkOutcome::kDone, "a reply ended by its CR was not read");
    const std::string whole = onBus.substr(0, cr);
    onBus.erase(0, cr + 2);
    FUZZ_REQUIRE(received == whole, "the reply " + px::fuzz::shown(whole) + " was received as " +
                                        px::fuzz::shown(received));
    const size_t stored = std::min(whole.size(), expected.size());
    std::copy_n(whole.begin(), stored, expected.begin());
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(stored),
              expected.begin() + static_cast<std::ptrdiff_t>(
                                     std::min(expected.size(), std::max<size_t>(stored + 10, 14))),
              ' ');
    FUZZ_REQUIRE(reply.text == expected,
                 "the reply " + px::fuzz::shown(whole) + " left the buffer as " +
                     px::fuzz::shown(std::string_view(reply.text.data(), reply.text.size())));
    FUZZ_REQUIRE(
        bus.faults().empty(),
        "the bus saw a fault: " + (bus.faults().empty() ? std::string() : bus.faults().front()));
  }
  return 0;
}
