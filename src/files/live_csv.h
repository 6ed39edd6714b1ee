// The live CSV of the scan (PX730_CSV=FILE.csv or --csv FILE.csv): every stored sample is
// appended as a row as soon as it is stored, in the columns and number forms of lidtool's
// CSV, and the file is flushed to the disk at most once a second, so that a notebook or
// `tail -f` follows the scan. A Reset Scan, a changed Select Y or a recall starts the next
// file (FILE-2.csv, FILE-3.csv, ...) with its own column line; a file is made when its first
// sample comes and holds every sample the memory has then, so that its rows are the samples
// of the data file stored at the end. A name that is taken already is passed over, so that
// no earlier file is lost. The console (and so the log) names each file. A file that cannot
// be written is said once (console, log, window title) and never stops the scan.
#pragma once

#include <filesystem>
#include <string>

#include "platform/append_file.h"

namespace px {

struct Program;

class LiveCsv {
 public:
  // base: the file as the user named it.
  explicit LiveCsv(std::filesystem::path base) : base_(std::move(base)) {}

  void sampleStored(Program& p, int index);
  // The memory is a new one (reset, new Select Y, recall): the next sample starts a new file.
  void memoryRenewed(Program& p);
  // Flushes what was written to the disk when a second has passed since the last flush.
  void flushIfDue(Program& p);
  const AppendFile& file() const { return file_; }

 private:
  // The name of file number n: FILE.csv, then FILE-2.csv, ...
  std::filesystem::path nameOf(int n) const;
  bool begin(Program& p, std::string& error);
  void trouble(Program& p, const std::string& what);

  std::filesystem::path base_;
  int nextNumber_ = 1;  // the number the next file may take
  AppendFile file_;
  int rowsWritten_ = 0;   // rows of the memory's samples 1..rowsWritten_ in the file
  bool givenUp_ = false;  // this memory's file failed: nothing more goes to it
  bool troubleSaid_ = false;
  bool unwritten_ = false;  // written since the last flush
  double lastFlush_ = -1;
};

// Makes the live CSV follow the memory (the program's hooks, besides what they did before)
// and flush from the idle step.
void attachLiveCsv(Program& p, LiveCsv& csv);

}  // namespace px
