// Copy: the destination is the first empty trace of 1, 2, 3; the source is chosen among the
// traces that hold data. The copy is a change of the memory that no file holds yet.
#include "analysis/copy_trace.h"

#include "core/memory_state.h"
#include "core/message_table.h"
#include "core/program.h"
#include "display/status_area.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

void copyTrace(Program& p) {
  TraceStore& t = p.store;
  if (t.freshClock != 0) return;
  int destination = 0;
  bool anyData = false;
  for (int k = 3; k >= 1; --k) {
    if (t.isEmpty(k)) destination = k;  // the first empty one wins: counted down
    anyData = anyData || !t.isEmpty(k);
  }
  if (destination == 0) {
    ShowMessage(p, msg::kNoEmptyArrays);
    return;
  }
  if (!anyData) return;  // nothing to copy (a memory no scan or file filled)

  DrawText(p, 427, 290, 25, "Select Array to be Copied");
  int source = p.scan.currentTrace >= 1 && p.scan.currentTrace <= 3 ? p.scan.currentTrace : 1;
  if (SelectArray(p, source, false) != Outcome::kAccepted) return;
  p.scan.currentTrace = static_cast<int16_t>(source);

  t.takeTempCopy(t, source, destination, t.pointCount());
  DrawStatusArea(p, 1);
  noteMemoryChanged(p);
}

}  // namespace px
