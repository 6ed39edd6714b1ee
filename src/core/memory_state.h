// Whether the memory holds samples that no file has: set by every stored sample and every
// other change of the memory, cleared when the memory is saved, recalled whole or emptied.
// The journal follows these through the program's hooks, and the program's ending writes a
// rescue file while anything is unsaved.
#pragma once

namespace px {

struct Program;

struct MemoryState {
  bool unsaved = false;
};

// The tick handler stored sample index (nextIndex has moved past it).
void noteSampleStored(Program& p, int index);
// The memory changed otherwise (a trace recalled into it, a trace computed).
void noteMemoryChanged(Program& p);
// The memory holds nothing unsaved any more: saved, recalled whole, or emptied. The log says
// "memory clean" (or "memory <how>": "memory rescued" when a rescue file took it).
void noteMemoryClean(Program& p, const char* how = "clean");
// The memory is a new one: reset, its quantities changed by Select Y, or recalled.
void noteMemoryRenewed(Program& p);
// True while the memory holds samples that no file has.
bool holdsUnsavedSamples(const Program& p);

}  // namespace px
