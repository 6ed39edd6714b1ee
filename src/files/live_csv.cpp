// The live CSV: made at the memory's first sample, appended to, flushed, and the next file
// begun when the memory is a new one.
#include "files/live_csv.h"

#include <system_error>

#include "core/program.h"
#include "core/window_title.h"
#include "formats/lid_report.h"
#include "platform/platform.h"

namespace px {

namespace {

namespace fs = std::filesystem;

constexpr double kFlushSeconds = 1.0;
// Numbered names tried past the ones that are taken before the file is given up.
constexpr int kMaxFileNumber = 9999;

}  // namespace

fs::path LiveCsv::nameOf(int n) const {
  if (n <= 1) return base_;
  fs::path name = base_;
  name.replace_filename(base_.stem().string() + "-" + std::to_string(n) +
                        base_.extension().string());
  return name;
}

// Ends writing for the present memory: givenUp_ makes sampleStored return at once until
// memoryRenewed clears it. The console and title are told only the first time; later troubles go
// to the log alone until begin succeeds again.
void LiveCsv::trouble(Program& p, const std::string& what) {
  givenUp_ = true;
  file_.close();
  if (troubleSaid_) {
    p.platform.log().write("live CSV: " + what);
    return;
  }
  troubleSaid_ = true;
  p.platform.console("PX730: the live CSV stops: " + what + " (the scan goes on)");
  setTitleNotice(p, "csv", "live CSV not written");
}

bool LiveCsv::begin(Program& p, std::string& error) {
  std::error_code ec;
  while (nextNumber_ <= kMaxFileNumber && fs::exists(nameOf(nextNumber_), ec)) ++nextNumber_;
  if (nextNumber_ > kMaxFileNumber) {
    error = nameOf(1).string() + ": every numbered name is taken";
    return false;
  }
  // A number is taken only by a file that was made.
  const fs::path name = nameOf(nextNumber_);
  bool lockedByOther = false;
  if (!file_.create(name, error, lockedByOther)) return false;
  ++nextNumber_;
  // Starting from zero makes sampleStored write the memory from sample 1 into the new file.
  rowsWritten_ = 0;
  lastFlush_ = p.platform.realNow();
  // On failure the file is still open here; the caller's trouble() closes it.
  if (!file_.append(lidCsvHeader(p.store))) {
    error = name.string() + ": the column line could not be written";
    return false;
  }
  unwritten_ = true;
  p.platform.console("PX730: the scan's samples go to " + name.string());
  if (troubleSaid_) {
    // Written again: the earlier trouble is past.
    troubleSaid_ = false;
    setTitleNotice(p, "csv", "");
  }
  return true;
}

void LiveCsv::sampleStored(Program& p, int index) {
  if (givenUp_) return;
  std::string error;
  if (!file_.isOpen() && !begin(p, error)) {
    trouble(p, error);
    return;
  }
  std::string rows;
  // Usually adds one row, but catches up when the file is behind: a file begun at sample 5 gets
  // rows 1 to 5.
  for (int i = rowsWritten_ + 1; i <= index && i <= p.store.pointCount(); ++i) {
    rows += lidCsvRow(p.store, i);
    rowsWritten_ = i;
  }
  if (!file_.append(rows)) {
    trouble(p, file_.path().string() + ": a row could not be written");
    return;
  }
  unwritten_ = true;
}

// Closing the file is what makes the next sampleStored call begin. nextNumber_ is kept, so that
// file gets a later number, and troubleSaid_ is kept, so a title notice stays until a file is
// really begun.
void LiveCsv::memoryRenewed(Program&) {
  if (file_.isOpen()) {
    file_.syncData();
    file_.close();
  }
  rowsWritten_ = 0;
  givenUp_ = false;
  unwritten_ = false;
}

void LiveCsv::flushIfDue(Program& p) {
  if (!unwritten_ || !file_.isOpen()) return;
  const double now = p.platform.realNow();
  if (now - lastFlush_ < kFlushSeconds) return;
  file_.syncDataSoon();
  lastFlush_ = now;
  unwritten_ = false;
}

// Earlier hooks are copied and run first. attachJournal replaces sampleStored without chaining, so
// it has to be called before this. csv is held by reference and must outlive the hooks.
void attachLiveCsv(Program& p, LiveCsv& csv) {
  auto stored = p.hooks.sampleStored;
  p.hooks.sampleStored = [stored, &csv](Program& q, int index) {
    if (stored) stored(q, index);
    csv.sampleStored(q, index);
  };
  auto renewed = p.hooks.memoryRenewed;
  p.hooks.memoryRenewed = [renewed, &csv](Program& q) {
    if (renewed) renewed(q);
    csv.memoryRenewed(q);
  };
  auto idle = p.hooks.idleStep;
  p.hooks.idleStep = [idle, &csv](Program& q) {
    if (idle) idle(q);
    csv.flushIfDue(q);
  };
}

}  // namespace px
