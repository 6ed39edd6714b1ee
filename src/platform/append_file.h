// A file that is written by appending and kept safe against a crash: created empty under an
// exclusive lock (so that a second program cannot take it while this one runs, and a file
// whose lock nobody holds belongs to a program that has ended), each append written whole
// at once, and flushed to the disk on request. The journal of the memory is one.
#pragma once

#include <condition_variable>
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

  // Creates the file (or empties one nobody holds) and locks it. False with a reason when it
  // cannot be made; lockedByOther is set when another running program holds it.
  bool create(const std::filesystem::path& path, std::string& error, bool& lockedByOther);
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes at the end; false when they could not all be written.
  bool append(std::string_view bytes);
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
