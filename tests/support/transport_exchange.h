// One exchange over any transport, as the transport tests make it: a command, then its reply.
#pragma once

#include <string>
#include <string_view>

#include "link/transport.h"

namespace px::testing {

// The command, then its reply into received (when given); the first outcome that is not done.
inline LinkOutcome exchangeOver(Transport& transport, std::string_view command,
                                std::string* received = nullptr) {
  std::string sent, got;
  const LinkOutcome o = transport.sendLine(command, sent);
  if (o != LinkOutcome::kDone) return o;
  const LinkOutcome r = transport.readLine(got);
  if (received) *received = got;
  return r;
}

}  // namespace px::testing
