// The journal of the memory, PX730.JNL in the data drive's folder: while the memory holds
// unsaved samples, every stored sample is appended to it before the next tick is handled,
// and it is flushed to the disk at most once a second (asked from the idle step and done
// beside the program, so that a slow disk never holds up a tick). It goes away when the
// memory is saved, recalled whole or reset, or once a rescue file holds it.
//
// A journal that is there already is never emptied or taken over: a new one takes the next
// free name (PX730_1.JNL, ...). When the data drive does not take the journal (read-only,
// full, no permission), it goes to the working folder, then to the home folder. A record that
// cannot be written whole is cut off again and the journal starts afresh with an image of
// the memory, where a folder takes it; when none does, the journal has stopped: the scan goes
// on, the window's title, the console and the log say so, and it is tried again every second.
//
// A journal that a new start finds, and that no running program holds, belongs to a run that
// died: it becomes the next rescue file before anything else.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formats/journal_format.h"
#include "platform/append_file.h"

namespace px {

struct Program;

class Journal {
 public:
  void sampleStored(Program& p, int index);
  void memoryChanged(Program& p);
  void memoryClean(Program& p);
  // Flushes what was written to the disk when a second has passed since the last flush; a
  // stopped journal is tried again then.
  void flushIfDue(Program& p);
  bool active() const { return file_ && file_->isOpen(); }
  // Stopped: the memory holds samples that no journal has.
  bool stopped() const { return stopped_; }
  // The journal being written (check active() first).
  const AppendFile& file() const { return *file_; }

 private:
  // A fresh journal of the memory in the first keeping folder that takes it; the journal
  // written until now goes once the new one is on the disk.
  bool begin(Program& p);
  void write(Program& p, const std::string& record);
  void stop(Program& p, const std::string& folder, int error);

  std::unique_ptr<AppendFile> file_;
  JournalWriter records_;
  bool unwritten_ = false;  // written since the last flush
  double lastFlush_ = -1;
  bool stopped_ = false;
  double lastTry_ = -1;
  std::filesystem::path toldFolder_;  // the console was told the journal went there
};

// Makes the journal follow the program's memory (its hooks) and flush from the idle step.
void attachJournal(Program& p, Journal& journal);

// At start-up: every journal that no running program holds, in the folders of the drives
// A..D, the working folder and the home folder, becomes the next rescue file (when it holds
// samples) and is removed; each one is told on the console.
void recoverJournals(Program& p);

}  // namespace px
