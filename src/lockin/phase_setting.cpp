// The phase setting: the panel shows the field the command layer sends.
#include "lockin/phase_setting.h"

#include <string>

#include "display/lockin_panel.h"
#include "link/lockin_link.h"

namespace px {

void SendPhase(Program& p, float phase, bool show) {
  const std::string field = phaseField(p, phase);
  if (show) DrawPhaseValue(p, field);
  SendPhaseField(p, field);
}

}  // namespace px
