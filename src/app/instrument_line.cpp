// Building the transport a selector names, and wiring the simulated LA320 to the emulated
// GPIB bus for the GPIB selectors.
#include "app/instrument_line.h"

#include <cstdlib>
#include <string_view>

#include "core/program.h"
#include "formats/config_file.h"
#include "link/demo_instrument.h"
#include "link/gpib_transport.h"
#include "link/linux_gpib_transport.h"
#include "link/plus_gpib_transport.h"
#include "link/serial_transport.h"
#include "platform/devices/gpib_library.h"
#include "platform/devices/serial_port.h"
#include "platform/gpib/gpib_bus.h"
#include "platform/gpib/gpib_card.h"
#include "platform/platform.h"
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
    // The bus is handed this object's own address, so the emulation has to stay where it was
    // built; it is held on the heap and not moved.
    bus.attach(this, lockinAddressOf(p.link));
  }
  void received(std::string_view line, double now) override {
    // The delay is added to the arrival time handed on: a line that comes in at 10.000 s is given
    // to the server as one of 10.002 s.
    server.received(line, now + kEmulatedAnswerSeconds);
  }
  std::string takeDue(double now) override { return server.takeDue(now); }
  double nextDue() const override { return server.nextDue(); }

  // Members are built in this order and destroyed in reverse: the server is constructed from the
  // model and the card from the bus, so each has to follow what it is given.
  gpib::GpibBus bus;
  sim::La320Model model;
  sim::LineServer server;
  gpib::GpibCard card;
};

// The result is built in a local and copied out only at the end, so a refused setting leaves the
// caller's choice as it was. A null text counts as empty and means emulated.
bool parseGpibChoice(const char* text, GpibChoice& choice, std::string& error) {
  const std::string setting = text ? text : "";
  GpibChoice c;
  const std::string_view v = setting;
  if (v.empty() || v == "emulated") {
    c.kind = GpibChoice::Kind::kEmulated;
  } else if (v == "linux-gpib" || v.starts_with("linux-gpib:")) {
    c.kind = GpibChoice::Kind::kLinuxGpib;
    // "linux-gpib" is 10 characters, so anything longer has its colon at index 10 and the board
    // from index 11. "linux-gpib:" alone gives an empty board, which is refused, while no colon at
    // all means board 0.
    const std::string_view board = v.size() > 10 ? v.substr(11) : std::string_view("0");
    // At most two digits reach stoi, so it can neither throw nor overflow: "7" gives 7, "16" gives
    // 16 and fails the range test below, "007" and "-1" become -1 and fail it too.
    const bool digits = !board.empty() && board.size() <= 2 &&
                        board.find_first_not_of("0123456789") == std::string_view::npos;
    c.board = digits ? std::stoi(std::string(board)) : -1;
    if (c.board < 0 || c.board > 15) {
      error = "PX730_GPIB=" + setting + ": the board \"" + std::string(board) +
              "\" is not a number from 0 to 15";
      return false;
    }
  } else if (v.starts_with("plus:") && v.size() > 5) {
    c.kind = GpibChoice::Kind::kPlus;
    // Only the first five characters go, so plus:tcp:HOST:PORT leaves tcp:HOST:PORT. A bare
    // "plus:" fails the size test above and ends in the error branch.
    c.device = setting.substr(5);
  } else {
    error = "PX730_GPIB=" + setting +
            ": not emulated, linux-gpib[:BOARD], plus:DEVICE or plus:tcp:HOST:PORT";
    return false;
  }
  choice = c;
  return true;
}

InstrumentLine::InstrumentLine() = default;
// Defined here, where GpibEmulation is a complete type, because the unique_ptr to it cannot delete
// an incomplete one.
InstrumentLine::~InstrumentLine() = default;

bool lineFromSettings(const LinkConfig& link, LineChoice& choice, std::string& error) {
  LineChoice c;
  c.timeoutMs = replyTimeoutMsFrom(std::getenv("PX730_REPLY_TIMEOUT_MS"));
  c.kind = transportKindFor(link.transportSelector);
  if (c.kind == TransportKind::kCom1 || c.kind == TransportKind::kCom2) {
    const int port = c.kind == TransportKind::kCom1 ? 1 : 2;
    const std::string setting = port == 1 ? "PX730_COM1" : "PX730_COM2";
    const char* value = std::getenv(setting.c_str());
    // A variable that is set but empty counts as unset, so the messages then say the default.
    c.deviceBy = value != nullptr && *value != '\0' ? setting : "";
    c.device = comDevicePath(port);
  } else if (c.kind != TransportKind::kDemo) {
    const char* value = std::getenv("PX730_GPIB");
    // PX730_GPIB is read only for the GPIB selectors, so a bad value there does not stop a serial
    // or demonstration line. On failure choice is left untouched.
    if (!parseGpibChoice(value, c.gpib, error)) return false;
    c.gpibBy = value != nullptr && *value != '\0' ? "PX730_GPIB" : "";
  }
  choice = c;
  return true;
}

namespace {

std::string setBy(const std::string& by) {
  return by.empty() ? "the default" : "set by " + by;
}

}  // namespace

std::string describeLine(const LineChoice& c, const LinkConfig& link) {
  switch (c.kind) {
    case TransportKind::kDemo:
      return "the demonstration instrument";
    case TransportKind::kCom1:
    case TransportKind::kCom2:
      return c.device + " (" + (c.kind == TransportKind::kCom1 ? "COM1" : "COM2") + ", " +
             setBy(c.deviceBy) + ")";
    default:
      break;
  }
  const int address = lockinAddressOf(link);
  // A negative address is shown as "?", so a line refused for its address can still be described.
  std::string text = "GPIB address " + (address < 0 ? std::string("?") : std::to_string(address));
  switch (c.gpib.kind) {
    case GpibChoice::Kind::kEmulated:
      text += std::string(" on the emulated bus of the ") +
              (c.kind == TransportKind::kNiGpib    ? "National Instruments card"
               : c.kind == TransportKind::kCec9914 ? "TMS 9914A card"
                                                   : "uPD7210 card");
      break;
    case GpibChoice::Kind::kLinuxGpib:
      text += " through linux-gpib board " + std::to_string(c.gpib.board);
      break;
    case GpibChoice::Kind::kPlus:
      text += " through plus:" + c.gpib.device;
      break;
  }
  return text + " (" + setBy(c.gpibBy) + ")";
}

std::string noAnswerLine(const LineChoice& c, const LinkConfig& link) {
  if (c.kind == TransportKind::kDemo) return "";
  const bool serial = c.kind == TransportKind::kCom1 || c.kind == TransportKind::kCom2;
  return std::string(serial ? " No answer on " : " No answer from ") + describeLine(c, link) +
         "; la320term --probe checks the line";
}

bool InstrumentLine::start(Program& p, std::string& error) {
  LineChoice choice;
  if (!lineFromSettings(p.link, choice, error)) return false;
  return start(p, choice, error);
}

bool InstrumentLine::start(Program& p, const LineChoice& c, std::string& error) {
  // Stored before anything can fail, so choice() names the line that was tried even when this
  // returns false.
  choice_ = c;
  const int timeoutMs = c.timeoutMs;
  const TransportKind kind = c.kind;
  switch (kind) {
    case TransportKind::kDemo:
      transport_ = std::make_unique<DemoInstrument>(p.replyBuffer, p.store, p.scan);
      break;
    case TransportKind::kCom1:
    case TransportKind::kCom2: {
      const int port = kind == TransportKind::kCom1 ? 1 : 2;
      transport_ =
          std::make_unique<SerialTransport>(port, c.device, timeoutMs, p.platform, p.replyBuffer);
      break;
    }
    case TransportKind::kNiGpib:
    case TransportKind::kCec9914:
    case TransportKind::kCec7210: {
      const GpibChoice& choice = c.gpib;
      if (choice.kind == GpibChoice::Kind::kEmulated) {
        // The emulation comes first because the transport is given its card. gpib_ is also
        // declared ahead of transport_, so on destruction the transport goes before the card.
        gpib_ = std::make_unique<GpibEmulation>(p, kind);
        transport_ =
            makeGpibTransport(kind, p.link, gpib_->card, timeoutMs, p.platform, p.replyBuffer);
        break;
      }
      // A real adapter: the card's placement and the computer's address are the adapter's
      // own business; the lock-in's address is the configuration's.
      const int address = lockinAddressOf(p.link);
      if (address < 0) {
        error = std::string(kConfigFileName) + ": the lock-in's GPIB listen address " +
                std::to_string(p.link.lockinListenAddress) + " names no address from 0 to 30";
        return false;
      }
      if (choice.kind == GpibChoice::Kind::kLinuxGpib) {
        transport_ = std::make_unique<LinuxGpibTransport>(gpibLibraryPath(), choice.board, address,
                                                          timeoutMs, p.platform, p.replyBuffer);
      } else {
        transport_ = std::make_unique<PlusGpibTransport>(choice.device, address, timeoutMs,
                                                         p.platform, p.replyBuffer);
      }
      break;
    }
  }
  // The program gets its pointer only after a successful open. It is a plain pointer to an object
  // that transport_ owns, so this InstrumentLine has to outlive its use.
  if (!transport_->open(error)) return false;
  p.transport = transport_.get();
  return true;
}

}  // namespace px
