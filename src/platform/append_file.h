// A file that is written by appending and kept safe against a crash: created empty under an
// exclusive lock (so that a second program cannot take it while this one runs, and a file
// whose lock nobody holds belongs to a program that has ended), each append written whole
// at once, and flushed to the disk on request. The journal of the memory is one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace px {

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { close(); }

  // Creates the file (or empties one nobody holds) and locks it. False with a reason when it
  // cannot be made; lockedByOther is set when another running program holds it.
  bool create(const std::filesystem::path& path, std::string& error, bool& lockedByOther);
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes at the end; false when they could not all be written.
  bool append(std::string_view bytes);
  // The data written so far on the disk (fdatasync).
  bool syncData();
  // Closes the file and lets the lock go; the file stays.
  void close();
  // Closes and deletes the file.
  void remove();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// True when another running program holds the file's lock.
bool heldByAnotherProgram(const std::filesystem::path& path);

}  // namespace px
