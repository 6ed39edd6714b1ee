// What the fuzz targets share: taking typed values off the fuzzer's bytes, a property that
// fails loudly (the input is then kept as a finding), a scratch folder for the targets that
// go through files, and a headless PC with PX730's screen started on it.
//
// Each target is fuzz/NAME_fuzz.cpp with one LLVMFuzzerTestOneInput. Under libFuzzer it is a
// program of its own; in the test build its entry point is renamed and the replay test feeds
// it every file of tests/data/fuzz/NAME/, so a failure found once stays caught.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/link_config.h"
#include "core/program.h"
#include "core/trace_store.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "ui/screen_helpers.h"

namespace px::fuzz {

// A property of the target does not hold: says which and stops, so that the fuzzer keeps
// the input and the replay test fails.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace px::fuzz

// The message is only made when the property fails, so that a passing input costs no text.
#define FUZZ_REQUIRE(holds, what)         \
  do {                                    \
    if (!(holds)) ::px::fuzz::fail(what); \
  } while (0)

namespace px::fuzz {

// The fuzzer's bytes taken from the front: typed values (zero once the bytes run out) and
// what is left.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  template <class T>
  T take() {
    T v{};
    const size_t n = std::min(sizeof v, bytes_.size());
    std::memcpy(&v, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return v;
  }
  uint8_t byte() { return take<uint8_t>(); }
  // Up to n bytes.
  std::string_view text(size_t n) {
    const std::string_view t = bytes_.substr(0, n);
    bytes_.remove_prefix(t.size());
    return t;
  }
  // The bytes up to the first separator (dropped), or all that is left.
  std::string_view until(char separator) {
    const size_t at = bytes_.find(separator);
    const std::string_view t = bytes_.substr(0, at);
    bytes_.remove_prefix(at == std::string_view::npos ? bytes_.size() : at + 1);
    return t;
  }
  std::string_view rest() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// A text for a message: printable characters as they are, others as \xNN.
inline std::string shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return "\"" + out + "\"";
}

// A folder of this process's own for the files a target writes and reads: in memory
// (/dev/shm) where there is one, so that a file per input costs no disk; removed at exit.
class ScratchFolder {
 public:
  static const std::filesystem::path& path() {
    static ScratchFolder folder;
    return folder.path_;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  ScratchFolder() {
    std::error_code ec;
    std::string base =
        std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
            : std::filesystem::temp_directory_path(ec).string();
    std::string pattern = base + "/px730-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder in " + base);
    path_ = pattern;
  }
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) fail("cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A headless PC on a virtual clock (2026-12-30 09:00), with the keys of script if one is
// given.
inline std::unique_ptr<Platform> headlessPlatform(std::unique_ptr<Script> script = nullptr) {
  return std::make_unique<Platform>("px730", "",
                                    makeVirtualClock(CivilTime{2026, 12, 30, 9, 0, 0, 0}),
                                    makeHeadlessBackend(), std::move(script));
}

// The graphics started as PX730 starts them on the default adaptor (EGA, 640 x 350).
inline void startScreen(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  kit.StartGraphics(-560);
  int mode = 0, pages = 0;
  kit.QueryMode(mode, pages);
  p.screen.deviceCode = 560;
  kit.SetInitialMode(0);
  kit.SetBackColor(p.screen.colorTable[1]);
  kit.SetPenColor(p.screen.colorTable[2]);
  kit.SetDisplay(256);
  kit.SetVirtualRect(p.screen.virtualScreen);
  kit.GetScreenRect(p.screen.screenRect);
  kit.EraseRect(p.screen.screenRect);
  SetTextStyle(p, kStyleNormal);
}

inline bool sameConfig(const LinkConfig& a, const LinkConfig& b) {
  return a.transportSelector == b.transportSelector && a.computerAddress == b.computerAddress &&
         a.lockinTalkAddress == b.lockinTalkAddress &&
         a.lockinListenAddress == b.lockinListenAddress && a.dataDrive == b.dataDrive &&
         a.cardSegment == b.cardSegment && a.cecPortBase == b.cecPortBase &&
         a.niPortBase == b.niPortBase && a.niCardType == b.niCardType &&
         a.colorTable == b.colorTable;
}

template <class A>
bool sameBits(const A& a, const A& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class T>
bool sameColumn(const SampleColumn<T>& a, const SampleColumn<T>& b) {
  return std::memcmp(a.bytes().data(), b.bytes().data(), a.bytes().size()) == 0;
}

// Every field of the memory, the floats by their bits (so NaN equals the same NaN).
inline bool sameStore(const TraceStore& a, const TraceStore& b, std::string& differs) {
  const auto check = [&differs](bool same, const char* name) {
    if (!same && differs.empty()) differs = name;
    return same;
  };
  bool same = check(sameColumn(a.sampleTicks, b.sampleTicks), "sampleTicks");
  for (size_t k = 1; k <= 3; ++k) same &= check(sameColumn(a.trace[k], b.trace[k]), "trace");
  same &= check(a.nextIndex == b.nextIndex, "nextIndex");
  same &= check(a.recordedCount == b.recordedCount, "recordedCount");
  same &= check(a.scanStopped == b.scanStopped, "scanStopped");
  same &= check(a.quantity == b.quantity, "quantity");
  same &= check(a.shown == b.shown, "shown");
  same &= check(a.ticksPerSample == b.ticksPerSample, "ticksPerSample");
  same &= check(a.windowStart == b.windowStart, "windowStart");
  same &= check(a.windowEnd == b.windowEnd, "windowEnd");
  same &= check(a.windowLength == b.windowLength, "windowLength");
  same &= check(sameBits(a.yOrigin, b.yOrigin), "yOrigin");
  same &= check(sameBits(a.ySpan, b.ySpan), "ySpan");
  same &= check(a.elapsedTicks == b.elapsedTicks, "elapsedTicks");
  same &= check(a.freshClock == b.freshClock, "freshClock");
  same &= check(a.firstShown == b.firstShown, "firstShown");
  same &= check(a.lastShown == b.lastShown, "lastShown");
  same &= check(a.memoryFull == b.memoryFull, "memoryFull");
  same &= check(a.plottedUpTo == b.plottedUpTo, "plottedUpTo");
  same &= check(a.slotTrace == b.slotTrace, "slotTrace");
  same &= check(a.shownCount == b.shownCount, "shownCount");
  same &= check(a.quantityTrace == b.quantityTrace, "quantityTrace");
  same &= check(a.windowIndex == b.windowIndex, "windowIndex");
  same &= check(a.rateIndex == b.rateIndex, "rateIndex");
  const RampBlock &r = a.rampBlock, &s = b.rampBlock;
  same &= check(r.rampActive == s.rampActive && r.rampStart == s.rampStart &&
                    r.rampStop == s.rampStop && r.rampLast == s.rampLast &&
                    r.rampDelta == s.rampDelta && r.rampRepeat == s.rampRepeat &&
                    r.rampLog == s.rampLog && r.rampT0 == s.rampT0 && r.rampTicks == s.rampTicks &&
                    sameBits(r.rampRate, s.rampRate) && r.rampOff == s.rampOff,
                "rampBlock");
  return same;
}

}  // namespace px::fuzz
