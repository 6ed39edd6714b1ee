// The journal: made when the memory first holds something unsaved, appended to, flushed,
// moved when its folder stops taking it, removed; and the journals of runs that died, turned
// into rescue files.
#include "files/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <vector>

#include "core/program.h"
#include "core/window_title.h"
#include "files/rescue_file.h"
#include "platform/platform.h"

namespace px {

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalName = "PX730.JNL";
// Journals of other programs on the same folder, and of runs that died there, take
// numbered names.
constexpr int kJournalNames = 100;
constexpr double kFlushSeconds = 1.0;
// A stopped journal is tried again this often.
constexpr double kRetrySeconds = 1.0;
// No journal grows beyond this: 4000 samples of about 200 bytes, and images.
constexpr size_t kMaxJournalBytes = 256u << 20;

std::string journalName(int n) {
  return n == 0 ? kJournalName : "PX730_" + std::to_string(n) + ".JNL";
}

// What the window's title says of a journal that stopped.
std::string stopWords(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "disk full";
    case EROFS:
      return "read-only drive";
    case EACCES:
    case EPERM:
      return "no permission";
    default:
      return std::strerror(error);
  }
}

// The memory in time order, as the journal keeps it: while the X-Y display has the points
// first..last sorted by its X array, the sort has moved the X array, the Y array and the
// time stamps; sorted back by the stamps, they pair again with the trace it left alone.
const TraceStore& timeOrdered(const Program& p, std::unique_ptr<TraceStore>& copy) {
  const AnalysisState& a = p.analysis;
  if (!a.sortedByX) return p.store;
  copy = std::make_unique<TraceStore>(p.store);
  TraceStore& t = *copy;
  const int first = std::max<int>(a.first, 1);
  const int last = std::min<int>(a.last, t.pointCount());
  if (last <= first) return t;
  std::vector<int> order(static_cast<size_t>(last - first + 1));
  std::iota(order.begin(), order.end(), first);
  std::stable_sort(order.begin(), order.end(),
                   [&t](int i, int j) { return t.sampleTicks[i] < t.sampleTicks[j]; });
  auto reorder = [&](auto& column) {
    std::vector<std::remove_reference_t<decltype(column[1])>> was;
    for (int i : order) was.push_back(column[i]);
    for (size_t n = 0; n < was.size(); ++n) column[first + static_cast<int>(n)] = was[n];
  };
  std::vector<int> moved = {p.scan.firstOperand, p.scan.currentTrace};
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  for (int k : moved) {
    if (k >= 1 && k <= 3) reorder(t.trace[static_cast<size_t>(k)]);
  }
  reorder(t.sampleTicks);
  return t;
}

}  // namespace

bool Journal::begin(Program& p) {
  std::unique_ptr<TraceStore> sortedCopy;
  const TraceStore& memory = timeOrdered(p, sortedCopy);
  const std::vector<KeepingFolder> folders = keepingFolders(p.platform.dos(), p.link.dataDrive);
  std::string firstFolder;
  int firstError = ENOENT;
  std::string refused;  // the folders that did not take it, with the reason
  for (const KeepingFolder& k : folders) {
    int error = 0;
    for (int n = 0; n < kJournalNames && error == 0; ++n) {
      auto file = std::make_unique<AppendFile>();
      std::string why;
      bool taken = false;
      if (!file->create(k.folder / journalName(n), why, taken)) {
        if (!taken) error = file->lastErrno() != 0 ? file->lastErrno() : EIO;
        continue;
      }
      JournalWriter records;
      if (!file->append(records.start(memory, p.scan.pollDivider))) {
        error = file->lastErrno();
        file->remove();
        continue;
      }
      const bool moved = &k != &folders.front();  // not on the data drive
      if (file_) {
        // The journal written until now goes once the new one, which holds all of it, is
        // on the disk.
        file->syncData();
        file_->remove();
      }
      file_ = std::move(file);
      records_ = records;
      unwritten_ = true;
      lastFlush_ = p.platform.realNow();
      const std::string path = file_->path().string();
      if (stopped_) {
        stopped_ = false;
        setTitleNotice(p, "journal", "");
        p.platform.console("PX730: the journal goes on in " + path);
      } else if (moved && k.folder != toldFolder_) {
        // Said once for each folder it goes to, not for every scan.
        p.platform.console("PX730: the journal is kept in " + path +
                           (refused.empty() ? "" : " (" + refused + ")"));
        toldFolder_ = k.folder;
      }
      return true;
    }
    if (error == 0) error = EEXIST;  // every name taken
    if (firstFolder.empty()) {
      firstFolder = k.folder.string();
      firstError = error;
    }
    refused += (refused.empty() ? "" : "; ") + k.folder.string() + ": " + std::strerror(error);
  }
  stop(p, refused.empty() ? firstFolder : refused, firstError);
  return false;
}

void Journal::stop(Program& p, const std::string& folders, int error) {
  lastTry_ = p.platform.realNow();
  if (stopped_) return;
  stopped_ = true;
  const std::string words = "journal stopped: " + stopWords(error);
  setTitleNotice(p, "journal", words);
  p.platform.console("PX730: " + words + " (" + folders +
                     "); the scan goes on, and the samples are kept in memory");
}

void Journal::write(Program& p, const std::string& record) {
  if (stopped_) return;  // tried again, whole, from the idle step
  if (!active()) {
    begin(p);  // the image holds the memory as it is
    return;
  }
  if (file_->append(record)) {
    unwritten_ = true;
    return;
  }
  // The record is cut off again: the journal holds every sample up to the last one. The next
  // one has to be a journal with an image of the memory, here or in another folder.
  p.platform.log().write("journal " + file_->path().string() +
                         ": a record could not be written: " + std::strerror(file_->lastErrno()));
  begin(p);
}

void Journal::sampleStored(Program& p, int index) {
  if (!active()) {
    if (!stopped_) begin(p);
    return;
  }
  std::unique_ptr<TraceStore> sortedCopy;
  write(p, records_.sample(timeOrdered(p, sortedCopy), p.scan.pollDivider, index));
}

void Journal::memoryChanged(Program& p) {
  if (!active()) {
    if (!stopped_ && p.store.nextIndex > 1) begin(p);  // an empty memory has nothing to keep
    return;
  }
  std::unique_ptr<TraceStore> sortedCopy;
  write(p, records_.image(timeOrdered(p, sortedCopy), p.scan.pollDivider));
}

void Journal::memoryClean(Program& p) {
  if (file_) file_->remove();
  file_.reset();
  unwritten_ = false;
  if (stopped_) {
    stopped_ = false;
    setTitleNotice(p, "journal", "");
  }
}

void Journal::flushIfDue(Program& p) {
  const double now = p.platform.realNow();
  if (stopped_) {
    if (now - lastTry_ >= kRetrySeconds) begin(p);
    return;
  }
  if (!unwritten_ || !active()) return;
  if (now - lastFlush_ < kFlushSeconds) return;
  file_->syncDataSoon();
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
  // Wherever a run can have put its journal: a typed drive letter moves the data drive.
  std::vector<fs::path> folders;
  auto add = [&folders](const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    for (const fs::path& f : folders) {
      if (fs::weakly_canonical(f, ec) == canonical) return;
    }
    folders.push_back(folder);
  };
  std::error_code ec;
  add(fs::current_path(ec));
  for (char drive = 'A'; drive <= 'D'; ++drive) add(dos.driveFolder(drive));
  add(dos.homeFolder());
  for (const fs::path& folder : folders) {
    std::vector<fs::path> journals;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file(ec) && dosPatternMatch("PX730*.JNL", name)) {
        journals.push_back(entry.path());
      }
    }
    std::sort(journals.begin(), journals.end());
    for (const fs::path& journal : journals) {
      if (heldByAnotherProgram(journal)) continue;  // a running program's own
      const std::string shownJournal = journal.string();
      if (fs::file_size(journal, ec) > kMaxJournalBytes) {
        p.platform.console("PX730: " + shownJournal + " is too large for a journal; left as it is");
        continue;
      }
      DosReader reader;
      std::string error, bytes;
      if (!reader.open(journal, error) || !reader.readUpTo(bytes, kMaxJournalBytes)) {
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
      fs::remove(journal, ec);
    }
  }
}

}  // namespace px
