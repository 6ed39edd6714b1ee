// Building the transport a selector names, and wiring the simulated LA320 to the emulated
// GPIB bus for the GPIB selectors.
#include "app/instrument_line.h"

#include <cstdlib>

#include "core/program.h"
#include "link/demo_instrument.h"
#include "link/gpib_transport.h"
#include "link/serial_transport.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/gpib_card.h"
#include "platform/platform.h"
#include "platform/serial_port.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"

namespace px {

// The emulated hardware behind a GPIB selector: the bus, the simulated LA320 at the
// configured address behind its GPIB interface, and the card the configuration names. The
// instrument lives on the program's clock and takes kEmulatedAnswerSeconds to answer, as a
// real one takes its time, so a wait for it always lets program time pass.
struct InstrumentLine::GpibEmulation : gpib::BusDevice {
  GpibEmulation(Program& p, TransportKind kind)
      : bus([&clock = p.platform.clock()] { return clock.now(); }),
        server(model, sim::ServeOptions{}),
        card(bus, cardPlacementFor(kind, p.link)) {
    bus.attach(this, lockinAddressOf(p.link));
  }
  void received(std::string_view line, double now) override {
    server.received(line, now + kEmulatedAnswerSeconds);
  }
  std::string takeDue(double now) override { return server.takeDue(now); }
  double nextDue() const override { return server.nextDue(); }

  gpib::GpibBus bus;
  sim::La320Model model;
  sim::LineServer server;
  gpib::GpibCard card;
};

InstrumentLine::InstrumentLine() = default;
InstrumentLine::~InstrumentLine() = default;

bool InstrumentLine::start(Program& p, std::string& error) {
  const int timeoutMs = replyTimeoutMsFrom(std::getenv("PX730_REPLY_TIMEOUT_MS"));
  const TransportKind kind = transportKindFor(p.link.transportSelector);
  switch (kind) {
    case TransportKind::kDemo:
      transport_ = std::make_unique<DemoInstrument>(p.replyBuffer, p.store, p.scan);
      break;
    case TransportKind::kCom1:
    case TransportKind::kCom2: {
      const int port = kind == TransportKind::kCom1 ? 1 : 2;
      transport_ = std::make_unique<SerialTransport>(port, comDevicePath(port), timeoutMs,
                                                     p.platform, p.replyBuffer);
      break;
    }
    case TransportKind::kNiGpib:
    case TransportKind::kCec9914:
    case TransportKind::kCec7210:
      gpib_ = std::make_unique<GpibEmulation>(p, kind);
      transport_ =
          makeGpibTransport(kind, p.link, gpib_->card, timeoutMs, p.platform, p.replyBuffer);
      break;
  }
  if (!transport_->open(error)) return false;
  p.transport = transport_.get();
  return true;
}

}  // namespace px
