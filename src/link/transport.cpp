// Choosing the transport from the configuration's selector, and the command framing every
// transport shares.
#include "link/transport.h"

#include "link/demo_instrument.h"
#include "link/gpib_transports.h"
#include "link/link_config.h"
#include "link/serial_transport.h"

namespace px {

TransportKind transportKindFor(int value) {
  switch (value) {
    case selector::kCom1:
      return TransportKind::kCom1;
    case selector::kNationalGpib:
      return TransportKind::kNiGpib;
    case selector::kCecTms9914:
      return TransportKind::kCec9914;
    case selector::kDemonstration:
      return TransportKind::kDemo;
    case selector::kCecNec7210:
      return TransportKind::kCec7210;
    default:
      return TransportKind::kCom2;  // 6, and any value outside 1..6
  }
}

std::string_view transportName(TransportKind kind) {
  switch (kind) {
    case TransportKind::kCom1:
      return "RS-232 on COM1";
    case TransportKind::kNiGpib:
      return "GPIB (National Instruments card)";
    case TransportKind::kCec9914:
      return "GPIB (Capital Equipment card, TMS 9914A)";
    case TransportKind::kDemo:
      return "demonstration instrument";
    case TransportKind::kCec7210:
      return "GPIB (Capital Equipment card, NEC uPD7210)";
    case TransportKind::kCom2:
      return "RS-232 on COM2";
  }
  return "unknown transport";
}

std::unique_ptr<Transport> makeTransport(int selector, std::string& error) {
  const TransportKind kind = transportKindFor(selector);
  switch (kind) {
    case TransportKind::kDemo:
      return makeDemoInstrument();
    case TransportKind::kCom1:
      return makeSerialTransport(1);
    case TransportKind::kCom2:
      return makeSerialTransport(2);
    case TransportKind::kNiGpib:
    case TransportKind::kCec9914:
    case TransportKind::kCec7210:
      return makeGpibTransport(kind);
  }
  error = std::string(transportName(kind)) + ": this transport is not available yet";
  return nullptr;
}

std::string framedCommand(std::string_view command) {
  std::string out;
  for (char c : command) {
    if (c == '$') break;
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace px
