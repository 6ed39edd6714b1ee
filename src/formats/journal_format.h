// The journal of the memory (PX730.JNL) as bytes: what lets the memory of a run that died
// be put together again. It starts with a mark, then records follow one after the other:
//
//   "PX730JNL" u16 version 1
//   'F' u32 length, then a whole data file (.lid) of the memory: its image at that moment
//   'S' u16 index, i32 time stamp, 3 x f32 values of traces 1..3, then the 184-byte data
//       file header as it was after the sample: one stored sample
//
// A record cut short at the end (the program died while writing it) is left out; so is
// anything after a record that does not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/lid_file.h"

namespace px {

inline constexpr size_t kJournalSampleBytes = 1 + 2 + 4 + 12 + kLidHeaderBytes;

std::string journalStart();
// An image record of the memory.
std::string journalImage(const TraceStore& store, int16_t pollDivider);
// A sample record of sample index, as the memory holds it now.
std::string journalSample(const TraceStore& store, int16_t pollDivider, int index);

// Replays a journal: the last image, then every sample after it. False when the journal
// holds no image to start from. records counts the records taken.
bool replayJournal(std::string_view bytes, LidContents& memory, int& records);

}  // namespace px
