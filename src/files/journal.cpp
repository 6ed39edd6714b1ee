// The journal: made when the memory first holds something unsaved, appended to, flushed,
// removed; and the journals of runs that died, turned into rescue files.
#include "files/journal.h"

#include <filesystem>
#include <vector>

#include "core/program.h"
#include "files/rescue_file.h"
#include "formats/journal_format.h"
#include "platform/platform.h"

namespace px {

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalName = "PX730.JNL";
// Journals of other programs running on the same drive take numbered names.
constexpr int kJournalNames = 10;
constexpr double kFlushSeconds = 1.0;
// No journal grows beyond this: 4000 samples of about 200 bytes, and images.
constexpr size_t kMaxJournalBytes = 256u << 20;

std::string journalName(int n) {
  return n == 0 ? kJournalName : "PX730_" + std::to_string(n) + ".JNL";
}

fs::path journalFolder(Program& p) {
  DosServices& dos = p.platform.dos();
  return dos.CheckDataDrive(p.link.dataDrive) == 0 ? dos.driveFolder(p.link.dataDrive)
                                                   : fs::current_path();
}

}  // namespace

bool Journal::begin(Program& p) {
  const fs::path folder = journalFolder(p);
  std::string error;
  for (int n = 0; n < kJournalNames; ++n) {
    bool lockedByOther = false;
    if (file_.create(folder / journalName(n), error, lockedByOther)) {
      unwritten_ = false;
      lastFlush_ = p.platform.realNow();
      file_.append(journalStart() + journalImage(p.store, p.scan.pollDivider));
      unwritten_ = true;
      return true;
    }
    if (!lockedByOther) break;
  }
  if (!failed_) p.platform.log().write("journal cannot be written: " + error);
  failed_ = true;
  return false;
}

void Journal::append(Program& p, const std::string& bytes) {
  if (!file_.append(bytes)) {
    p.platform.log().write("journal " + file_.path().string() + ": a record could not be written");
  }
  unwritten_ = true;
}

void Journal::sampleStored(Program& p, int index) {
  if (!file_.isOpen()) {
    begin(p);  // the image holds the sample
    return;
  }
  append(p, journalSample(p.store, p.scan.pollDivider, index));
}

void Journal::memoryChanged(Program& p) {
  if (!file_.isOpen()) {
    if (p.store.nextIndex > 1) begin(p);  // an empty memory has nothing to keep
    return;
  }
  append(p, journalImage(p.store, p.scan.pollDivider));
}

void Journal::memoryClean(Program&) {
  file_.remove();
  unwritten_ = false;
}

void Journal::flushIfDue(Program& p) {
  if (!unwritten_ || !file_.isOpen()) return;
  const double now = p.platform.realNow();
  if (now - lastFlush_ < kFlushSeconds) return;
  file_.syncDataSoon();
  lastFlush_ = now;
  unwritten_ = false;
}

void attachJournal(Program& p, Journal& journal) {
  p.hooks.sampleStored = [&journal](Program& q, int index) { journal.sampleStored(q, index); };
  p.hooks.memoryChanged = [&journal](Program& q) { journal.memoryChanged(q); };
  p.hooks.memoryClean = [&journal](Program& q) { journal.memoryClean(q); };
  auto idle = p.hooks.idleStep;
  p.hooks.idleStep = [idle, &journal](Program& q) {
    if (idle) idle(q);
    journal.flushIfDue(q);
  };
}

void recoverJournals(Program& p) {
  DosServices& dos = p.platform.dos();
  std::vector<fs::path> folders = {fs::current_path()};
  if (dos.CheckDataDrive(p.link.dataDrive) == 0) {
    const fs::path drive = dos.driveFolder(p.link.dataDrive);
    if (fs::weakly_canonical(drive) != fs::weakly_canonical(folders[0])) folders.push_back(drive);
  }
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || !dosPatternMatch("PX730*.JNL", name)) continue;
      if (heldByAnotherProgram(entry.path())) continue;  // a running program's own
      const std::string shownJournal = entry.path().string();
      if (fs::file_size(entry.path(), ec) > kMaxJournalBytes) {
        p.platform.console("PX730: " + shownJournal + " is too large for a journal; left as it is");
        continue;
      }
      DosReader reader;
      std::string error, bytes;
      if (!reader.open(entry.path(), error) || !reader.readUpTo(bytes, kMaxJournalBytes)) {
        p.platform.console("PX730: " + shownJournal + " cannot be read; left as it is");
        continue;
      }
      reader.close();
      auto memory = std::make_unique<LidContents>();
      int records = 0;
      if (!replayJournal(bytes, *memory, records)) {
        p.platform.console("PX730: " + shownJournal +
                           " is not a journal PX730 can read; left as it is");
        continue;
      }
      if (memory->store.nextIndex > 1) {
        std::string shown;
        const std::string lid = encodeLid(memory->store, memory->pollDivider, dos.dateTime());
        if (!writeRescueBytes(dos, p.link.dataDrive, lid, shown, error)) {
          p.platform.console("PX730: the samples of a run that did not end (" + shownJournal +
                             ") could not be written to a rescue file: " + error);
          continue;
        }
        p.platform.console("PX730: the samples of a run that did not end were written to " + shown);
      }
      fs::remove(entry.path(), ec);
    }
  }
}

}  // namespace px
