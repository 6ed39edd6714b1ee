// What the three GPIB transports share: the card the configuration names (built with the
// simulated LA320 on its bus when no card was given), the bounded waits on the chip's
// status, and storing a reply into replyBuffer. The chip sequences are in
// upd7210_transport.cpp and tms9914_transport.cpp.
#include "link/gpib_transports.h"

#include <algorithm>

#include "link/link_config.h"
#include "link/lockin_link.h"
#include "link/serial_transport.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/platform.h"
#include "shell/program.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"

namespace px {

namespace {

constexpr int kMaxGpibAddress = 30;
// The shortest nap of a wait whose bus has something due at once but the chip is not yet
// ready: never a busy loop, even on the virtual clock.
constexpr double kShortestWaitSeconds = 0.0005;

}  // namespace

gpib::CardPlacement cardPlacementFor(TransportKind kind, const LinkConfig& link) {
  gpib::CardPlacement card;
  switch (kind) {
    case TransportKind::kCec9914:
      card.kind = gpib::CardKind::kCec9914;
      card.segment = static_cast<uint32_t>(link.cardSegment);
      break;
    case TransportKind::kCec7210:
      card.kind = gpib::CardKind::kCec7210;
      card.portBase = static_cast<uint32_t>(link.cecPortBase);
      card.segment = static_cast<uint32_t>(link.cardSegment);
      break;
    default:
      card.kind = link.niCardType == 0   ? gpib::CardKind::kNiPc2
                  : link.niCardType == 1 ? gpib::CardKind::kNiPc2a
                                         : gpib::CardKind::kNiPc3;
      card.portBase = static_cast<uint32_t>(link.niPortBase);
      break;
  }
  return card;
}

int lockinAddressOf(const LinkConfig& link) {
  const int address = link.lockinListenAddress - gpib::kListenAddressBase;
  return address >= 0 && address <= kMaxGpibAddress ? address : -1;
}

// The emulated hardware of a normal run: the bus, the simulated LA320 at the configured
// address behind its GPIB interface, and the card. The instrument lives on the program's
// clock.
struct GpibTransport::Emulation : gpib::BusDevice {
  Emulation(Program& p, TransportKind kind)
      : bus([&clock = p.platform.clock()] { return clock.now(); }),
        server(model, sim::ServeOptions{}),
        card(bus, cardPlacementFor(kind, p.link)) {
    bus.attach(this, lockinAddressOf(p.link));
  }
  void received(std::string_view line, double now) override { server.received(line, now); }
  std::string takeDue(double now) override { return server.takeDue(now); }
  double nextDue() const override { return server.nextDue(); }

  gpib::GpibBus bus;
  sim::La320Model model;
  sim::LineServer server;
  gpib::GpibCard card;
};

GpibTransport::GpibTransport(TransportKind kind, int timeoutMs, gpib::GpibCard* card)
    : kind_(kind),
      timeoutMs_(timeoutMs),
      card_(card),
      registers_(kind == TransportKind::kCec7210 ? RegisterSet{0x2B8, 1}
                                                 : RegisterSet{0x2E1, 0x400}) {}

GpibTransport::~GpibTransport() = default;

bool GpibTransport::open(Program& p, std::string&) {
  if (card_ == nullptr) {
    emulation_ = std::make_unique<Emulation>(p, kind_);
    card_ = &emulation_->card;
  }
  switch (kind_) {
    case TransportKind::kCec9914:
      openCec9914(p);
      break;
    case TransportKind::kCec7210:
      openCec7210(p);
      break;
    default:
      openNationalInstruments(p);
      break;
  }
  return true;
}

GpibTransport::Outcome GpibTransport::send(Program& p, std::string_view command,
                                           std::string& sent) {
  sent = framedCommand(command);
  return kind_ == TransportKind::kCec9914 ? sendTms9914(p, sent) : sendUpd7210(p, sent);
}

GpibTransport::Outcome GpibTransport::read(Program& p, std::string& received) {
  return kind_ == TransportKind::kCec9914 ? readTms9914(p, received) : readUpd7210(p, received);
}

std::string GpibTransport::sendLine(Program& p, std::string_view command) {
  std::string sent;
  if (send(p, command, sent) != Outcome::kDone) LinkLost(p);
  return sent;
}

std::string GpibTransport::readLine(Program& p) {
  std::string received;
  if (read(p, received) != Outcome::kDone) LinkLost(p);
  return received;
}

// Each poll reads the chip's status. While it is not ready the wait sleeps until the bus
// may change (the instrument's next byte is due) or the bound is reached, letting the
// platform deliver ticks meanwhile.
bool GpibTransport::waitFor(Program& p, const std::function<bool()>& ready) {
  if (ready()) return true;
  const Clock& clock = p.platform.clock();
  const double deadline = clock.now() + timeoutMs_ / 1000.0;
  for (;;) {
    const double now = clock.now();
    if (now >= deadline) return false;
    const double wake = std::min(deadline, card_->bus().nextEventTime());
    p.platform.sleepFor(std::max(wake - now, kShortestWaitSeconds));
    if (ready()) return true;
  }
}

// The reply goes into replyBuffer from its first character; a reply longer than the
// buffer is cut there and the rest of it read and dropped, so that it does not turn up in
// the next reply. The byte after the CR (the LF) is received and discarded, and ten blanks
// are written behind the stored reply, as far as the buffer goes.
GpibTransport::Outcome GpibTransport::receiveReply(Program& p,
                                                   const std::function<bool(uint8_t&)>& receiveByte,
                                                   std::string& received) {
  auto& text = p.replyBuffer.text;
  received.clear();
  size_t stored = 0;
  uint8_t b = 0;
  for (;;) {
    if (!receiveByte(b)) return Outcome::kTimedOut;
    if (b == kCarriageReturn) break;
    if (received.size() >= kMaxReplyBytes) return Outcome::kTimedOut;
    received += static_cast<char>(b);
    if (stored < text.size()) text[stored++] = static_cast<char>(b);
  }
  if (!receiveByte(b)) return Outcome::kTimedOut;
  const size_t end = std::min(text.size(), stored + kBlanksBehindReply);
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(stored),
            text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
  return Outcome::kDone;
}

std::unique_ptr<Transport> makeGpibTransport(TransportKind kind) {
  return std::make_unique<GpibTransport>(kind, replyTimeoutMs());
}

}  // namespace px
