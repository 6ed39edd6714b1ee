// The journal of the memory, PX730.JNL in the data drive's folder (the working folder when
// that drive is not ready): while the memory holds unsaved samples, every stored sample is
// appended to it before the next tick is handled, and it is flushed to the disk at most once
// a second (asked from the idle step and done beside the program, so that a slow disk never
// holds up a tick). It goes away when the memory
// is saved, recalled whole or reset, or once a rescue file holds it. A journal that a new
// start finds, and that no running program holds, belongs to a run that died: it becomes
// the next rescue file before anything else.
#pragma once

#include <string>

#include "platform/append_file.h"

namespace px {

struct Program;

class Journal {
 public:
  void sampleStored(Program& p, int index);
  void memoryChanged(Program& p);
  void memoryClean(Program& p);
  // Flushes what was written to the disk when a second has passed since the last flush.
  void flushIfDue(Program& p);
  bool active() const { return file_.isOpen(); }
  const AppendFile& file() const { return file_; }

 private:
  bool begin(Program& p);
  void append(Program& p, const std::string& bytes);

  AppendFile file_;
  bool unwritten_ = false;  // written since the last flush
  double lastFlush_ = -1;
  bool failed_ = false;  // the journal could not be made: said once in the log
};

// Makes the journal follow the program's memory (its hooks) and flush from the idle step.
void attachJournal(Program& p, Journal& journal);

// At start-up: every journal on the data drive's folder and in the working folder that no
// running program holds becomes the next rescue file (when it holds samples) and is
// removed; each one is told on the console.
void recoverJournals(Program& p);

}  // namespace px
