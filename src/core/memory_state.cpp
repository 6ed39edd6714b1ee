// The memory's saved state, and the hooks that follow it.
#include "core/memory_state.h"

#include <string>

#include "core/program.h"
#include "platform/platform.h"

namespace px {

void noteSampleStored(Program& p, int index) {
  p.memory.unsaved = true;
  if (p.hooks.sampleStored) p.hooks.sampleStored(p, index);
}

void noteMemoryChanged(Program& p) {
  p.memory.unsaved = true;
  if (p.hooks.memoryChanged) p.hooks.memoryChanged(p);
}

void noteMemoryClean(Program& p, const char* how) {
  // The log says when the samples logged so far are in a file (or were let go).
  if (p.memory.unsaved) p.platform.log().write(std::string("memory ") + how);
  p.memory.unsaved = false;
  if (p.hooks.memoryClean) p.hooks.memoryClean(p);
}

void noteMemoryRenewed(Program& p) {
  if (p.hooks.memoryRenewed) p.hooks.memoryRenewed(p);
}

bool holdsUnsavedSamples(const Program& p) {
  return p.memory.unsaved && p.store.nextIndex > 1;
}

}  // namespace px
