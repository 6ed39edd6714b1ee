// The data file's bytes: the header field by field, the columns, and the checks a file must
// pass before any of it is used.
#include "formats/lid_file.h"

#include <algorithm>
#include <cmath>

#include "formats/byte_order.h"

namespace px {

namespace {

// Converts the trace memory to and from the data file's bytes: header, columns of the non-empty
// traces, time stamps. writeHeader appends what readHeader picks up by offset, so the two must
// change together. Both decoders read into contents of their own, check them, and change the
// caller's data only when no fault was found. In decodeLid the header must pass before the file's
// length can be worked out from it, and the length must match before a column is read. Places
// count from 1, and nextIndex is one past the last sample, hence the + 1.
constexpr int kMaxIndex = TraceStore::kCapacity + 1;

// Gives the number of value columns. Its test must stay the same as the one in the column loops of
// encodeLid and decodeLid, or the computed length and the real one part.
size_t nonEmptyTraces(const TraceStore& t) {
  size_t n = 0;
  for (size_t k = 1; k <= 3; ++k) n += t.quantity[k] != kEmpty ? 1 : 0;
  return n;
}

// --- the ramp block ------------------------------------------------------------------------

void writeRampBlock(std::string& out, const RampBlock& r, int16_t pollDivider) {
  // Writes elements 1 and 2, one per ramp channel; element 0 has no place in the file.
  const auto pair = [&out](const std::array<int16_t, 3>& a) {
    writeI16le(out, a[1]);
    writeI16le(out, a[2]);
  };
  pair(r.rampActive);
  pair(r.rampStart);
  pair(r.rampStop);
  pair(r.rampLast);
  pair(r.rampDelta);
  pair(r.rampRepeat);
  pair(r.rampLog);
  pair(r.rampT0);
  pair(r.rampTicks);
  writeF32le(out, r.rampRate[1]);
  writeF32le(out, r.rampRate[2]);
  // Nine pairs (36 bytes) and two floats (8) come before it, so the divider lands at 44 in the
  // block, byte 172 of the file, where kLidPollDividerAt puts it. The pair after it fills the
  // block to 50 bytes.
  writeI16le(out, pollDivider);
  pair(r.rampOff);
}

void readRampBlock(std::string_view b, RampBlock& r, int16_t& pollDivider) {
  // The position moves on with each read, so the fields are told apart by the order of the calls
  // alone; it has to be the order of writeRampBlock.
  size_t at = kLidRampBlockAt;
  const auto pair = [&](std::array<int16_t, 3>& a) {
    a[1] = readI16le(b, at);
    a[2] = readI16le(b, at + 2);
    at += 4;
  };
  pair(r.rampActive);
  pair(r.rampStart);
  pair(r.rampStop);
  pair(r.rampLast);
  pair(r.rampDelta);
  pair(r.rampRepeat);
  pair(r.rampLog);
  pair(r.rampT0);
  pair(r.rampTicks);
  r.rampRate[1] = readF32le(b, at);
  r.rampRate[2] = readF32le(b, at + 4);
  at += 8;
  pollDivider = readI16le(b, at);
  at += 2;
  pair(r.rampOff);
}

// --- the header ----------------------------------------------------------------------------

void writeHeader(std::string& out, const TraceStore& t, int16_t pollDivider,
                 const CivilTime& saved) {
  writeI16le(out, t.nextIndex);
  writeI16le(out, t.recordedCount);
  for (size_t k = 1; k <= 4; ++k) writeI16le(out, t.quantity[k]);
  for (size_t k = 1; k <= 4; ++k) writeI16le(out, t.shown[k]);
  writeI32le(out, t.ticksPerSample);
  writeI32le(out, t.windowStart);
  writeI32le(out, t.windowEnd);
  writeI32le(out, t.windowLength);
  for (size_t k = 1; k <= 4; ++k) writeF32le(out, t.yOrigin[k]);
  for (size_t k = 1; k <= 4; ++k) writeF32le(out, t.ySpan[k]);
  writeI32le(out, t.elapsedTicks);
  writeI16le(out, t.firstShown);
  writeI16le(out, t.lastShown);
  writeI16le(out, t.memoryFull);
  writeI16le(out, t.slotTrace[1]);
  writeI16le(out, t.slotTrace[2]);
  // Date and time must add ten characters each: a shorter or longer text would shift everything
  // from quantityTrace at 102 onwards.
  out += dateField(saved);
  out += timeField(saved);
  for (size_t q = 1; q <= 11; ++q) writeI16le(out, t.quantityTrace[q]);
  writeI16le(out, t.freshClock);
  writeI16le(out, t.plottedUpTo);
  // The block has to start at byte 128: quantityTrace ends at 102 + 22 = 124, and two 16-bit
  // fields follow it.
  writeRampBlock(out, t.rampBlock, pollDivider);
  writeI16le(out, t.shownCount);
  writeI16le(out, t.windowIndex);
  writeI16le(out, t.rateIndex);
}

// Needs at least 184 bytes, which both callers test first; b may be the whole file. The values are
// stored as they come, so nothing may use them as counts or indexes before checkHeader has passed
// them.
void readHeader(std::string_view b, TraceStore& t, LidContents& c) {
  t.nextIndex = readI16le(b, 0);
  t.recordedCount = readI16le(b, 2);
  // The first stored code belongs to place 1, hence k - 1: quantity[3] is read at 4 + 2 * 2 = 8.
  for (size_t k = 1; k <= 4; ++k) t.quantity[k] = readI16le(b, 4 + 2 * (k - 1));
  for (size_t k = 1; k <= 4; ++k) t.shown[k] = readI16le(b, 12 + 2 * (k - 1));
  t.ticksPerSample = readI32le(b, 20);
  t.windowStart = readI32le(b, 24);
  t.windowEnd = readI32le(b, 28);
  t.windowLength = readI32le(b, 32);
  for (size_t k = 1; k <= 4; ++k) t.yOrigin[k] = readF32le(b, 36 + 4 * (k - 1));
  for (size_t k = 1; k <= 4; ++k) t.ySpan[k] = readF32le(b, 52 + 4 * (k - 1));
  t.elapsedTicks = readI32le(b, 68);
  t.firstShown = readI16le(b, 72);
  t.lastShown = readI16le(b, 74);
  t.memoryFull = readI16le(b, 76);
  t.slotTrace[1] = readI16le(b, 78);
  t.slotTrace[2] = readI16le(b, 80);
  c.date.assign(b.substr(82, 10));
  c.time.assign(b.substr(92, 10));
  for (size_t q = 1; q <= 11; ++q) t.quantityTrace[q] = readI16le(b, 102 + 2 * (q - 1));
  t.freshClock = readI16le(b, 124);
  t.plottedUpTo = readI16le(b, 126);
  readRampBlock(b, t.rampBlock, c.pollDivider);
  t.shownCount = readI16le(b, 178);
  t.windowIndex = readI16le(b, 180);
  t.rateIndex = readI16le(b, 182);
}

// --- the checks ------------------------------------------------------------------------------

class Faults {
 public:
  explicit Faults(std::vector<std::string>& out) : out_(out) {}
  void range(const std::string& name, int64_t v, int64_t low, int64_t high) {
    if (v < low || v > high) {
      out_.push_back(name + " " + std::to_string(v) + " is outside " + std::to_string(low) + ".." +
                     std::to_string(high));
    }
  }
  // Both ends, first and last, are included. The index goes into the name, so a fault reads
  // "slotTrace[2] 5 is outside 1..4".
  template <size_t N>
  void ranges(const std::string& name, const std::array<int16_t, N>& a, size_t first, size_t last,
              int low, int high) {
    for (size_t i = first; i <= last; ++i) {
      range(name + "[" + std::to_string(i) + "]", a[i], low, high);
    }
  }
  void add(std::string text) { out_.push_back(std::move(text)); }
  bool none() const { return out_.empty(); }

 private:
  std::vector<std::string>& out_;
};

// Goes on after a fault, so that one call lists all it finds. What passes here is what the rest of
// decodeLid relies on for its loop bounds and sizes.
void checkHeader(const TraceStore& t, int16_t pollDivider, Faults& f) {
  f.range("nextIndex", t.nextIndex, 1, kMaxIndex);
  f.range("recordedCount", t.recordedCount, 0, 3);
  f.ranges("quantity", t.quantity, 1, 3, kMagnitude, kTemp2);
  f.range("quantity[4]", t.quantity[4], kEmpty, kEmpty);
  f.ranges("shown", t.shown, 1, 3, 0, 1);
  f.range("shown[4]", t.shown[4], 0, 0);
  f.range("ticksPerSample", t.ticksPerSample, 1, 32768);
  // The clock and the window as a scan leaves them: no sum of them overflows.
  f.range("elapsedTicks", t.elapsedTicks, 0, kLidMaxClockTicks);
  f.range("windowStart", t.windowStart, -kLidMaxClockTicks, kLidMaxClockTicks);
  f.range("windowLength", t.windowLength, 0, kLidMaxClockTicks);
  // The end may be the largest start plus the largest length: 2 * 131072000 = 262144000, far below
  // the 32-bit limit.
  f.range("windowEnd", t.windowEnd, -kLidMaxClockTicks, 2 * kLidMaxClockTicks);
  f.range("firstShown", t.firstShown, 0, kMaxIndex);
  f.range("lastShown", t.lastShown, 0, kMaxIndex);
  f.range("memoryFull", t.memoryFull, 0, 1);
  f.ranges("slotTrace", t.slotTrace, 1, 2, 1, 4);
  f.ranges("quantityTrace", t.quantityTrace, 1, 11, 0, 3);
  f.range("freshClock", t.freshClock, 0, 1);
  f.range("plottedUpTo", t.plottedUpTo, 1, kMaxIndex);
  f.range("shownCount", t.shownCount, 0, 2);
  f.range("windowIndex", t.windowIndex, 1, 10);
  f.range("rateIndex", t.rateIndex, 1, 10);
  const RampBlock& r = t.rampBlock;
  f.ranges("rampActive", r.rampActive, 1, 2, 0, 1);
  f.ranges("rampStart", r.rampStart, 1, 2, -4095, 4095);
  f.ranges("rampStop", r.rampStop, 1, 2, -4095, 4095);
  f.ranges("rampLast", r.rampLast, 1, 2, -4095, 4095);
  // A difference of two ramp values can be twice as large as either: 4095 - (-4095) = 8190.
  f.ranges("rampDelta", r.rampDelta, 1, 2, -8190, 8190);
  f.ranges("rampRepeat", r.rampRepeat, 1, 2, 0, 1);
  f.ranges("rampLog", r.rampLog, 1, 2, 0, 1);
  f.ranges("rampTicks", r.rampTicks, 1, 2, 0, RampBlock::kMaxTicks);
  f.ranges("rampOff", r.rampOff, 1, 2, 0, 1);
  for (size_t c = 1; c <= 2; ++c) {
    if (!std::isfinite(r.rampRate[c])) f.add("rampRate[" + std::to_string(c) + "] is not a number");
  }
  f.range("pollDivider", pollDivider, 0, 255);
}

}  // namespace

// The clamp comes before the subtraction, so a nextIndex out of range cannot send the column loops
// past the arrays. 4001 gives 4000; 1, an empty memory, gives 0 and is raised to 1, so even then
// the file holds one row.
int lidSampleCount(const TraceStore& store) {
  return std::max(std::clamp<int>(store.nextIndex, 1, kMaxIndex) - 1, 1);
}

// The + 1 is the time column. With nextIndex 101 and two traces in use: 184 + 4 * 100 * 3 = 1384
// bytes; with an empty memory and no trace in use: 184 + 4 = 188.
size_t lidFileBytes(const TraceStore& store) {
  return kLidHeaderBytes +
         4 * static_cast<size_t>(lidSampleCount(store)) * (nonEmptyTraces(store) + 1);
}

std::string encodeLid(const TraceStore& t, int16_t pollDivider, const CivilTime& saved) {
  std::string out;
  out.reserve(lidFileBytes(t));
  writeHeader(out, t, pollDivider, saved);
  const int n = lidSampleCount(t);
  for (size_t k = 1; k <= 3; ++k) {
    // An empty trace leaves no gap: the next column follows directly, and a reader finds its place
    // from the quantity codes in the header.
    if (t.quantity[k] == kEmpty) continue;
    for (int i = 1; i <= n; ++i) writeF32le(out, t.trace[k][i]);
  }
  for (int i = 1; i <= n; ++i) writeI32le(out, t.sampleTicks[i]);
  return out;
}

// Shares writeHeader with encodeLid, so for the same arguments the bytes equal the start of the
// whole file.
std::string encodeLidHeader(const TraceStore& t, int16_t pollDivider, const CivilTime& saved) {
  std::string out;
  out.reserve(kLidHeaderBytes);
  writeHeader(out, t, pollDivider, saved);
  return out;
}

bool decodeLidHeader(std::string_view header, TraceStore& store, int16_t& pollDivider,
                     std::vector<std::string>& faults) {
  faults.clear();
  Faults f(faults);
  if (header.size() != kLidHeaderBytes) {
    f.add("a header of " + std::to_string(header.size()) + " bytes, not " +
          std::to_string(kLidHeaderBytes));
    return false;
  }
  // Reads into contents of its own, so that store and pollDivider still hold their old values when
  // a check fails.
  auto read = std::make_unique<LidContents>();
  TraceStore& t = read->store;
  readHeader(header, t, *read);
  checkHeader(t, read->pollDivider, f);
  if (!f.none()) return false;
  // The columns stay as they are; every header field is taken.
  t.sampleTicks = store.sampleTicks;
  t.trace = store.trace;
  // The header does not hold this flag. Without the copy, the assignment below would put the fresh
  // store's value over the caller's.
  t.scanStopped = store.scanStopped;
  store = t;
  // The divider lives outside the store and is handed over separately; the saved date and time of
  // the header are dropped.
  pollDivider = read->pollDivider;
  return true;
}

std::vector<std::string> lidOrderFaults(const LidContents& contents) {
  const TraceStore& t = contents.store;
  int backwards = 0, first = 0;
  for (int i = 2; i < t.nextIndex; ++i) {
    // The increment runs only when a stamp is earlier than the one before it, so each step back is
    // counted but first keeps the earliest. Stamps 0, 10, 5, 20, 15 report sampleTicks[3] against
    // sampleTicks[2], with "(2 times)".
    if (t.sampleTicks[i] < t.sampleTicks[i - 1] && backwards++ == 0) first = i;
  }
  if (backwards == 0) return {};
  return {"sampleTicks[" + std::to_string(first) + "] " + std::to_string(t.sampleTicks[first]) +
          " is earlier than sampleTicks[" + std::to_string(first - 1) + "] " +
          std::to_string(t.sampleTicks[first - 1]) + ": the time stamps go backwards" +
          (backwards > 1 ? " (" + std::to_string(backwards) + " times)" : "")};
}

bool decodeLid(std::string_view bytes, LidContents& contents, std::vector<std::string>& faults) {
  faults.clear();
  Faults f(faults);
  // Only a lower limit can be tested here; the exact length depends on header fields not yet read.
  if (bytes.size() < kLidHeaderBytes) {
    f.add("the file has " + std::to_string(bytes.size()) + " bytes, less than the " +
          std::to_string(kLidHeaderBytes) + "-byte header");
    return false;
  }
  auto read = std::make_unique<LidContents>();
  TraceStore& t = read->store;
  readHeader(bytes, t, *read);
  checkHeader(t, read->pollDivider, f);
  if (!f.none()) return false;
  const size_t expected = lidFileBytes(t);
  // Both a short file and one with extra bytes are refused. From here on each read at a moving
  // position stays inside the bytes, because the loops use the same count and columns as
  // lidFileBytes.
  if (bytes.size() != expected) {
    f.add("the file has " + std::to_string(bytes.size()) + " bytes; its header says " +
          std::to_string(expected));
    return false;
  }
  const int n = lidSampleCount(t);
  size_t at = kLidHeaderBytes;
  for (size_t k = 1; k <= 3; ++k) {
    // The position does not move for an empty trace. With 100 samples and only trace 2 in use, its
    // values start at 184 and the time stamps at 584.
    if (t.quantity[k] == kEmpty) continue;
    for (int i = 1; i <= n; ++i, at += 4) t.trace[k][i] = readF32le(bytes, at);
  }
  for (int i = 1; i <= n; ++i, at += 4) t.sampleTicks[i] = readI32le(bytes, at);
  // Every stored sample was stamped by the scan clock.
  int outside = 0, firstOutside = 0;
  // Runs to nextIndex - 1, not to n: an empty memory still has one stamp in the file, but that is
  // no stored sample and is not tested.
  for (int i = 1; i < t.nextIndex; ++i) {
    if (t.sampleTicks[i] >= 0 && t.sampleTicks[i] <= t.elapsedTicks) continue;
    if (outside++ == 0) firstOutside = i;
  }
  // One line stands for all the bad stamps, naming the first and counting the rest, so a damaged
  // column does not give thousands of faults.
  if (outside > 0) {
    f.add("sampleTicks[" + std::to_string(firstOutside) + "] " +
          std::to_string(t.sampleTicks[firstOutside]) + " is outside the scan clock 0.." +
          std::to_string(t.elapsedTicks) +
          (outside > 1 ? " (and " + std::to_string(outside - 1) + " more)" : ""));
    return false;
  }
  contents.store = t;
  contents.pollDivider = read->pollDivider;
  contents.date = read->date;
  contents.time = read->time;
  return true;
}

}  // namespace px
