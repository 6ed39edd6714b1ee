// Saving the memory to a data file and taking a data file back into memory.
#include "files/data_files.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/memory_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/axes.h"
#include "display/live_plot.h"
#include "display/status_area.h"
#include "display/time_window.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

size_t at(int k) {
  return static_cast<size_t>(k);
}

int32_t saturate32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A saved file carries the DOS date and time of its saving, as the catalogue shows it; in a
// scripted run that is the run's own clock, so the catalogue shows the same on every run.
void stampWithDosTime(const std::filesystem::path& path, const CivilTime& saved) {
  std::tm local{};
  local.tm_year = saved.year - 1900;
  local.tm_mon = saved.month - 1;
  local.tm_mday = saved.day;
  local.tm_hour = saved.hour;
  local.tm_min = saved.minute;
  local.tm_sec = saved.second;
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return;
  std::error_code ec;
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)), ec);
}

}  // namespace

SaveOutcome saveDataFile(Program& p, const FileName& name) {
  DosServices& dos = p.platform.dos();
  const CivilTime saved = dos.dateTime();
  {
    TimerHooksOut out(p);
    if (dos.CheckDataDrive(name.drive) != 0) return SaveOutcome::kDriveNotReady;
    if (!name.usable()) return SaveOutcome::kCannotOpen;
    const std::filesystem::path target = dos.resolve(name.dosName);
    std::string error;
    if (!atomicReplace(target, encodeLid(p.store, p.scan.pollDivider, saved), error)) {
      return SaveOutcome::kCannotOpen;
    }
    stampWithDosTime(target, saved);
  }
  noteMemoryClean(p);
  return SaveOutcome::kSaved;
}

ReadOutcome readDataFile(Program& p, const FileName& name, LidContents& contents) {
  DosServices& dos = p.platform.dos();
  std::string bytes;
  {
    TimerHooksOut out(p);
    if (dos.CheckDataDrive(name.drive) != 0) return ReadOutcome::kDriveNotReady;
    if (!name.usable()) return ReadOutcome::kNotFound;
    // One byte past the longest sound file is enough to tell that a file is too long.
    switch (dos.readFile(name.dosName, kLidMaxFileBytes + 1, bytes)) {
      case DosServices::ReadResult::kRead:
        break;
      case DosServices::ReadResult::kNotFound:
      case DosServices::ReadResult::kCannotOpen:
        return ReadOutcome::kNotFound;
      case DosServices::ReadResult::kReadError:
        return ReadOutcome::kRefused;
    }
  }
  std::vector<std::string> faults;
  return decodeLid(bytes, contents, faults) ? ReadOutcome::kRead : ReadOutcome::kRefused;
}

void takeWholeFile(Program& p, const LidContents& contents) {
  TraceStore& t = p.store;
  const int16_t stopped = t.scanStopped;  // not part of a file
  t = contents.store;
  t.scanStopped = stopped;
  p.scan.pollDivider = contents.pollDivider;
  p.scan.quadratureScan = 0;
  for (int k = 1; k <= 3; ++k) {
    if (t.quantity[at(k)] == kMagnitude || t.quantity[at(k)] == kPhase) p.scan.quadratureScan = 1;
  }
  EraseSlotLabels(p, 1);
  EraseSlotLabels(p, 2);
  setScanClock(p, t.elapsedTicks);
  // The stored window start stays; its length and end are this display's.
  t.windowLength = windowTicks(p, t.windowIndex);
  t.windowEnd = saturate32(int64_t{t.windowStart} + t.windowLength);
  // The samples inside that window, as the plot would have drawn them.
  if (t.freshClock == 0) {
    findFirstShown(p);
    findLastShown(p);
  }
  DrawStatusArea(p, 1);
  RedrawRange(p);
  drawTimeAxis(p);
  for (int slot = 1; slot <= 2; ++slot) {
    const int k = t.slotTrace[at(slot)];
    if (k >= 1 && k <= 3 && t.shown[at(k)] != 0) {
      drawYAxis(p, slot, t.yOrigin[at(k)], t.ySpan[at(k)], k);
    }
  }
  noteMemoryClean(p);
  noteMemoryRenewed(p);
}

int emptyTraceForRecall(const Program& p) {
  for (int k = 1; k <= 3; ++k) {
    if (p.store.isEmpty(k)) return k;
  }
  return 0;
}

void takeSingleTrace(Program& p, const LidContents& contents, int source, int destination) {
  TraceStore& t = p.store;
  const TraceStore& f = contents.store;
  // Samples are matched by index: as many as both the file and the memory hold.
  const int n = std::min(std::clamp(f.nextIndex - 1, 0, TraceStore::kCapacity),
                         std::clamp(t.nextIndex - 1, 0, TraceStore::kCapacity));
  t.takeTempCopy(f, std::clamp(source, 1, 3), std::clamp(destination, 1, 3), n);
  DrawStatusArea(p, 1);
  noteMemoryChanged(p);
  noteMemoryRenewed(p);
}

}  // namespace px
