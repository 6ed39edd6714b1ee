// A file that is written by appending and kept safe against a crash: created new (never over
// a file that is there: that may be the journal of a run that died) under an exclusive lock
// (so that a file whose lock nobody holds belongs to a program that has ended), each append
// written whole or cut back off again, and flushed to the disk on request. The journal of the
// memory is one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace px {

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Creates the file, which must not be there yet, and locks it. False with a reason when it
  // cannot be made; taken is set when a file of that name is there already.
  bool create(const std::filesystem::path& path, std::string& error, bool& taken);
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes at the end, whole: when they cannot all be written (a full disk), what
  // did get written is cut off again, so the file ends with the last whole append. False
  // then, with the reason in lastErrno() (set by a failed create too); whole() is false when
  // even the cut failed.
  bool append(std::string_view bytes);
  int lastErrno() const { return lastErrno_; }
  bool whole() const { return whole_; }
  // The bytes of whole appends.
  uint64_t size() const { return size_; }
  // The data written so far on the disk (fdatasync), waiting for it.
  bool syncData();
  // The same without waiting: a flusher beside the program does it, so that a slow disk
  // never holds up the program (and its ticks). A flush still under way is not doubled.
  void syncDataSoon();
  // Closes the file and lets the lock go; the file stays.
  void close();
  // Closes and deletes the file.
  void remove();

 private:
  void flusher();

  int fd_ = -1;
  std::filesystem::path path_;
  uint64_t size_ = 0;
  int lastErrno_ = 0;
  bool whole_ = true;
  // The flusher: takes a duplicate of the descriptor, so that the file may close meanwhile.
  std::thread flusher_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int pendingFd_ = -1;
  bool stopping_ = false;
};

// True when another running program holds the file's lock.
bool heldByAnotherProgram(const std::filesystem::path& path);

}  // namespace px
