// The journal of the memory (PX730.JNL) as bytes: what lets the memory of a run that died
// be put together again. It starts with a mark, then records follow one after the other:
//
//   "PX730JNL" u16 version 2 (version 1 journals, without 's' records, read too)
//   'F' u32 length, then a whole data file (.lid) of the memory: its image at that moment
//   'S' u16 index, i32 time stamp, 3 x f32 values of traces 1..3, then the 184-byte data
//       file header as it was after the sample: one stored sample
//   's' u16 index, i32 time stamp, 3 x f32 values, u8 n, then n x (u8 k, u16 v): one stored
//       sample whose header is the last record's with 16-bit word k (bytes 2k, 2k+1) set
//       to v; n = 0: the header is unchanged. Written when up to kJournalMaxPatches words
//       changed (a sample moves nextIndex and the scan clock)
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
inline constexpr size_t kJournalMaxPatches = 16;

std::string journalStart();
// An image record of the memory.
std::string journalImage(const TraceStore& store, int16_t pollDivider);
// A sample record of sample index, as the memory holds it now.
std::string journalSample(const TraceStore& store, int16_t pollDivider, int index);

// Writes the records of one journal, keeping the header of the last one so that a sample
// record holds only the words of the header that changed.
class JournalWriter {
 public:
  // The start of a new journal: its mark and an image.
  std::string start(const TraceStore& store, int16_t pollDivider);
  std::string image(const TraceStore& store, int16_t pollDivider);
  std::string sample(const TraceStore& store, int16_t pollDivider, int index);

 private:
  std::string lastHeader_;
};

// Replays a journal: the last image, then every sample after it. False when the journal
// holds no image to start from. records counts the records taken.
bool replayJournal(std::string_view bytes, LidContents& memory, int& records);

}  // namespace px
