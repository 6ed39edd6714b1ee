// The default range's readings and the Rel offset, through the command layer.
#include "link/lockin_queries.h"

#include <algorithm>

#include "core/lockin_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "link/lockin_link.h"

namespace px {

float QueryScaleReading(Program& p, int quantity) {
  if (quantity == kMagnitude || quantity == kOutput) {
    int16_t code = 0;
    QueryInteger(p, "g$", code);
    // A reply that cannot be read gives code 0, which the clamp raises to 1; a code of 30 becomes
    // 24.
    return sensitivityVolts[static_cast<size_t>(std::clamp<int>(code, 1, 24))];
  }
  if (quantity == kFrequency) {
    float f = 0;
    QueryReal(p, "f$", f);
    return f;
  }
  return 0;
}

void ReadRelOffset(Program& p) {
  ForegroundWork busy(p);
  SendCommand(p, "s1$");
  SendCommand(p, "q$");
  ReadReply(p);
  // The value overwrites the first four characters of the reply text, so it must be fetched before
  // another reply is read.
  ConvertReply(p);
  p.lockin.offset = convertedReply(p);
  SendCommand(p, "s0$");
}

}  // namespace px
