// The transports' names by selector, the command framing every transport shares, and the
// reply time bound's setting.
#include "link/transport.h"

#include <cstdlib>

#include "core/link_config.h"

namespace px {

// Every int maps to a kind, so there is no failure to report: 0, 7 and -1 give kCom2 just as 6
// does.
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
  // Reached only by a value that is no enumerator. With no default case above, a compiler can warn
  // when a new kind has no name here.
  return "unknown transport";
}

// Framing "  g24$" gives "g24". Without a '$' the whole text is taken, and an empty command gives
// an empty string. Only the space character is dropped; tabs and control characters pass through.
std::string framedCommand(std::string_view command) {
  std::string out;
  for (char c : command) {
    if (c == '$') break;
    if (c != ' ') out += c;
  }
  return out;
}

int replyTimeoutMsFrom(const char* text) {
  if (text == nullptr || *text == '\0') return kDefaultReplyTimeoutMs;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // A text without digits leaves end at its start, so *end catches it as it does the tail of
  // "500ms" or "1.5". A number too large for long comes back as the type's limit and fails the
  // range test, which also keeps the cast below from losing anything.
  if (*end != '\0' || value <= 0 || value > 3600000) return kDefaultReplyTimeoutMs;
  return static_cast<int>(value);
}

}  // namespace px
