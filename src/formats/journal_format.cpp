// The journal's records: written one at a time, replayed in order.
#include "formats/journal_format.h"

#include <vector>

#include "formats/byte_order.h"

namespace px {

namespace {

constexpr std::string_view kMark = "PX730JNL";
// Version 2 has the patched sample record; replay still reads version 1, but takes no patched
// record from it.
constexpr uint16_t kVersion = 2;
constexpr char kImage = 'F', kSample = 'S', kPatchedSample = 's';
// Index, time stamp and three floats: 18 bytes.
constexpr size_t kSampleFieldBytes = 2 + 4 + 12;

// All three traces are written, empty ones too, so that the fields have a fixed length;
// readSampleFields passes over the empty ones.
void writeSampleFields(std::string& out, const TraceStore& t, int index) {
  writeU16le(out, static_cast<uint16_t>(index));
  writeI32le(out, t.sampleTicks[index]);
  for (size_t k = 1; k <= 3; ++k) writeF32le(out, t.trace[k][index]);
}

// True when the sample's fields at `at` are those of a sample a scan stores after the ones
// before it: its index within the memory, its stamp within the scan clock of its header and
// not before the stamp of the sample before it. A damaged record is not taken.
bool soundSampleFields(std::string_view bytes, size_t at, std::string_view header,
                       const TraceStore& t) {
  const int index = readU16le(bytes, at);
  if (index < 1 || index > TraceStore::kCapacity) return false;
  const int32_t stamp = readI32le(bytes, at + 2);
  // The clock comes from the header that belongs to this record, not from the memory, which still
  // has the header of the record before.
  const int32_t clock = readI32le(header, kLidElapsedTicksAt);
  // Equal stamps are accepted. With a clock of 500 and a stamp of 300 before it, 300 to 500 is
  // sound, while 299 and 501 are not. The first sample has none before it to compare with.
  return stamp >= 0 && stamp <= clock && (index == 1 || stamp >= t.sampleTicks[index - 1]);
}

// Takes a sample's fields at `at` (checked) into the memory whose header is set.
void readSampleFields(std::string_view bytes, size_t at, TraceStore& t) {
  const int index = readU16le(bytes, at);
  t.sampleTicks[index] = readI32le(bytes, at + 2);
  for (size_t k = 1; k <= 3; ++k) {
    // The quantities come from the header, so it must be decoded first. The values lie at offsets
    // 6, 10 and 14 of the fields.
    if (t.quantity[k] != kEmpty) t.trace[k][index] = readF32le(bytes, at + 6 + 4 * (k - 1));
  }
}

}  // namespace

std::string journalStart() {
  std::string out(kMark);
  writeU16le(out, kVersion);
  return out;
}

std::string journalImage(const TraceStore& store, int16_t pollDivider) {
  // The records carry an empty CivilTime rather than the current time, so the date never makes one
  // header differ from the next.
  const std::string image = encodeLid(store, pollDivider, CivilTime{});
  std::string out(1, kImage);
  writeU32le(out, static_cast<uint32_t>(image.size()));
  out += image;
  return out;
}

std::string journalSample(const TraceStore& t, int16_t pollDivider, int index) {
  std::string out(1, kSample);
  out.reserve(kJournalSampleBytes);
  writeSampleFields(out, t, index);
  out += encodeLidHeader(t, pollDivider, CivilTime{});
  return out;
}

std::string JournalWriter::start(const TraceStore& store, int16_t pollDivider) {
  return journalStart() + image(store, pollDivider);
}

std::string JournalWriter::image(const TraceStore& store, int16_t pollDivider) {
  std::string out = journalImage(store, pollDivider);
  // The header follows the tag and the four length bytes. It is kept as the base that the next
  // sample's patches are made against.
  lastHeader_ = out.substr(5, kLidHeaderBytes);
  return out;
}

// Writes only the header words that changed since the record before, or the full header when too
// many did. Each record builds on the last one, so the records must reach the journal in the order
// they were made, with none left out.
std::string JournalWriter::sample(const TraceStore& t, int16_t pollDivider, int index) {
  std::string header = encodeLidHeader(t, pollDivider, CivilTime{});
  std::string patches;
  size_t n = 0;
  if (lastHeader_.size() == kLidHeaderBytes) {
    // Stops at one patch over the limit, which is enough to know that the full header is needed.
    for (size_t k = 0; k < kLidHeaderBytes / 2 && n <= kJournalMaxPatches; ++k) {
      if (header.compare(2 * k, 2, lastHeader_, 2 * k, 2) == 0) continue;
      // A patch is three bytes, the word's number and its two new bytes: a change in header byte 7
      // gives 3, then bytes 6 and 7.
      patches += static_cast<char>(k);
      patches += header.substr(2 * k, 2);
      ++n;
    }
  }
  std::string out;
  if (lastHeader_.size() == kLidHeaderBytes && n <= kJournalMaxPatches) {
    out += kPatchedSample;
    writeSampleFields(out, t, index);
    out += static_cast<char>(n);
    out += patches;
  } else {
    out += kSample;
    writeSampleFields(out, t, index);
    out += header;
  }
  // Kept after either kind of record, just as replay keeps the header it has rebuilt.
  lastHeader_ = std::move(header);
  return out;
}

// Applies records until the end or the first one that is cut short or damaged, and keeps what came
// before it. The result is built apart, so memory is unchanged when this returns false.
bool replayJournal(std::string_view bytes, LidContents& memory, int& records) {
  records = 0;
  const size_t start = kMark.size() + 2;
  if (bytes.size() < start || bytes.substr(0, kMark.size()) != kMark) return false;
  const uint16_t version = readU16le(bytes, kMark.size());
  if (version != 1 && version != kVersion) return false;
  auto replayed = std::make_unique<LidContents>();
  TraceStore& t = replayed->store;
  // Empty until an image has been read; sample records before that are refused.
  std::string header;  // the last record's
  std::vector<std::string> faults;
  size_t at = start;
  auto indexAt = [&](size_t fields) {
    const int index = readU16le(bytes, fields);
    return index >= 1 && index <= TraceStore::kCapacity;
  };
  while (at < bytes.size()) {
    const char tag = bytes[at];
    const size_t left = bytes.size() - at;
    if (tag == kImage) {
      if (left < 5) break;
      const uint32_t length = readU32le(bytes, at + 1);
      // The length is compared with what is left after the five bytes checked above, so the
      // subtraction cannot wrap.
      if (left - 5 < length || length < kLidHeaderBytes) break;
      if (!decodeLid(bytes.substr(at + 5, length), *replayed, faults)) break;
      header = bytes.substr(at + 5, kLidHeaderBytes);
      at += 5 + length;
    } else if (tag == kSample && !header.empty()) {
      if (left < kJournalSampleBytes || !indexAt(at + 1)) break;
      const std::string_view h = bytes.substr(at + 1 + kSampleFieldBytes, kLidHeaderBytes);
      // Checked before the header is decoded into the memory, so that a sample with a bad index or
      // stamp changes nothing there.
      if (!soundSampleFields(bytes, at + 1, h, t)) break;
      if (!decodeLidHeader(h, t, replayed->pollDivider, faults)) break;
      readSampleFields(bytes, at + 1, t);
      header = h;
      at += kJournalSampleBytes;
    } else if (tag == kPatchedSample && !header.empty() && version == kVersion) {
      // Tag, sample fields and patch count make 20 bytes; with two patches the record is 26 bytes
      // long.
      const size_t fixed = 1 + kSampleFieldBytes + 1;
      if (left < fixed || !indexAt(at + 1)) break;
      const size_t n = static_cast<uint8_t>(bytes[at + fixed - 1]);
      if (n > kJournalMaxPatches || left < fixed + 3 * n) break;
      // Patched in a copy: a word number beyond the header spoils the whole record, and the last
      // good header stays as it was.
      std::string patched = header;
      bool sound = true;
      for (size_t j = 0; j < n; ++j) {
        const size_t word = static_cast<uint8_t>(bytes[at + fixed + 3 * j]);
        if (word >= kLidHeaderBytes / 2) sound = false;
        if (sound) patched.replace(2 * word, 2, bytes.substr(at + fixed + 3 * j + 1, 2));
      }
      if (!sound || !soundSampleFields(bytes, at + 1, patched, t)) break;
      if (!decodeLidHeader(patched, t, replayed->pollDivider, faults)) break;
      readSampleFields(bytes, at + 1, t);
      header = std::move(patched);
      at += fixed + 3 * n;
    } else {
      // A record's length depends on its tag, so after an unknown or misplaced one there is no
      // telling where the next begins.
      break;
    }
    ++records;
  }
  // Without an image there is no memory to give back.
  if (header.empty()) return false;
  memory.store = replayed->store;
  memory.pollDivider = replayed->pollDivider;
  return true;
}

}  // namespace px
