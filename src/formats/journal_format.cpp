// The journal's records: written one at a time, replayed in order.
#include "formats/journal_format.h"

#include <vector>

#include "formats/byte_order.h"

namespace px {

namespace {

constexpr std::string_view kMark = "PX730JNL";
constexpr uint16_t kVersion = 1;
constexpr char kImage = 'F', kSample = 'S';

}  // namespace

std::string journalStart() {
  std::string out(kMark);
  writeU16le(out, kVersion);
  return out;
}

std::string journalImage(const TraceStore& store, int16_t pollDivider) {
  const std::string image = encodeLid(store, pollDivider, CivilTime{});
  std::string out(1, kImage);
  writeU32le(out, static_cast<uint32_t>(image.size()));
  out += image;
  return out;
}

std::string journalSample(const TraceStore& t, int16_t pollDivider, int index) {
  std::string out(1, kSample);
  out.reserve(kJournalSampleBytes);
  writeU16le(out, static_cast<uint16_t>(index));
  writeI32le(out, t.sampleTicks[index]);
  for (size_t k = 1; k <= 3; ++k) writeF32le(out, t.trace[k][index]);
  out += encodeLidHeader(t, pollDivider, CivilTime{});
  return out;
}

bool replayJournal(std::string_view bytes, LidContents& memory, int& records) {
  records = 0;
  const size_t start = kMark.size() + 2;
  if (bytes.size() < start || bytes.substr(0, kMark.size()) != kMark ||
      readU16le(bytes, kMark.size()) != kVersion) {
    return false;
  }
  auto replayed = std::make_unique<LidContents>();
  bool haveImage = false;
  std::vector<std::string> faults;
  size_t at = start;
  while (at < bytes.size()) {
    const char tag = bytes[at];
    if (tag == kImage) {
      if (bytes.size() - at < 5) break;
      const uint32_t length = readU32le(bytes, at + 1);
      if (bytes.size() - at - 5 < length) break;
      if (!decodeLid(bytes.substr(at + 5, length), *replayed, faults)) break;
      haveImage = true;
      at += 5 + length;
    } else if (tag == kSample && haveImage) {
      if (bytes.size() - at < kJournalSampleBytes) break;
      const int index = readU16le(bytes, at + 1);
      if (index < 1 || index > TraceStore::kCapacity) break;
      TraceStore& t = replayed->store;
      if (!decodeLidHeader(bytes.substr(at + 19, kLidHeaderBytes), t, replayed->pollDivider,
                           faults)) {
        break;
      }
      t.sampleTicks[index] = readI32le(bytes, at + 3);
      for (size_t k = 1; k <= 3; ++k) {
        if (t.quantity[k] != kEmpty) t.trace[k][index] = readF32le(bytes, at + 7 + 4 * (k - 1));
      }
      at += kJournalSampleBytes;
    } else {
      break;
    }
    ++records;
  }
  if (!haveImage) return false;
  memory.store = replayed->store;
  memory.pollDivider = replayed->pollDivider;
  return true;
}

}  // namespace px
