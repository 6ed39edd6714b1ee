// The DOS services the programs use: drive letters that name folders, file names in the DOS
// form ("C:RUN1.LID"), existence tests, sequential reading and writing, atomic replacement
// of a file, the catalogue search (find first / find next), the date and time, the data
// drive probe and the printer.
//
// Drive letters A..D name the folders PX730_DRIVE_A ... PX730_DRIVE_D (default: the working
// folder). A drive whose folder is missing or unreadable is not ready.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/device_waiter.h"

namespace px {

using EnvLookup = std::function<const char*(const char*)>;

struct FindEntry {
  std::string name;  // as stored on disk
  uint64_t size = 0;
  CivilTime modified{};
};

class DosServices {
 public:
  explicit DosServices(const Clock& clock, EnvLookup env = nullptr);  // nullptr: getenv

  // The folder a drive letter names (either case); the working folder for other letters.
  std::filesystem::path driveFolder(char drive) const;
  // 0 when the data drive's folder can be searched, 1 when it is not ready.
  int CheckDataDrive(char dataDrive) const;

  // A DOS name ("C:NAME.EXT", or "NAME.EXT" in the working folder) as a path. An existing
  // file whose name differs only in case is found; otherwise the name as given.
  std::filesystem::path resolve(std::string_view dosName) const;
  bool fileExists(std::string_view dosName) const;

  // Reads a whole file (a DOS name, as resolve takes it), at most limit bytes (a caller
  // passes one more than the longest file it takes, to tell a longer one): kNotFound when no
  // regular file has that name, kCannotOpen when it cannot be opened, kReadError when
  // reading it fails. The caller has checked the drive.
  enum class ReadResult { kRead, kNotFound, kCannotOpen, kReadError };
  ReadResult readFile(std::string_view dosName, size_t limit, std::string& bytes) const;

  // Catalogue: pattern "C:*.LID" (drive optional), "*" and "?" wildcards, matched without
  // regard to case. findNext continues the last findFirst. False when nothing (more) matches.
  bool findFirst(std::string_view pattern, FindEntry& entry);
  bool findNext(FindEntry& entry);

  CivilTime dateTime() const { return clock_.civilNow(); }
  // The user's home folder (HOME); empty when it is not set.
  std::filesystem::path homeFolder() const;

  // Sends bytes to the printer: PX730_PRN names a device or file (appended to); by default
  // each call writes a new numbered file PRNnnnn.prn in the working folder. The sink is
  // opened and written without blocking: while it takes nothing (an offline printer, a FIFO
  // without a reader or one whose reader does not read) the waiter waits, yielding, so that
  // ticks and stop signals are served; a sink that takes no byte for stallSeconds ends the
  // print, false with a reason that names it. Without a waiter the waits do not yield.
  static constexpr double kPrinterStallSeconds = 10;
  bool print(std::string_view bytes, std::string& error, DeviceWaiter* waiter = nullptr,
             double stallSeconds = kPrinterStallSeconds);

 private:
  const Clock& clock_;
  EnvLookup env_;
  std::vector<FindEntry> found_;
  size_t foundNext_ = 0;
};

// True when a file name matches a catalogue pattern: "*" stands for any run of characters,
// "?" for one character, letters match without regard to case, and a pattern ending in
// ".*" also matches a name without an extension ("RUN*.*" matches "RUN1"), as in DOS.
bool dosPatternMatch(std::string_view pattern, std::string_view name);

// Reads a file sequentially: whole lines (ended by CR LF or LF) or counted bytes.
class DosReader {
 public:
  DosReader() = default;
  DosReader(const DosReader&) = delete;
  DosReader& operator=(const DosReader&) = delete;
  ~DosReader();
  bool open(const std::filesystem::path& path, std::string& error);
  bool readLine(std::string& line);            // false at the end of the file
  bool readBytes(void* buffer, size_t count);  // false if the file ends first
  // Up to limit bytes from where the reader stands (fewer at the end of the file); false on
  // a read error.
  bool readUpTo(std::string& bytes, size_t limit);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// Writes a file sequentially into a temporary file beside the target; commit() flushes it
// to disk and renames it over the target, so an existing file survives a failed write.
class DosWriter {
 public:
  DosWriter() = default;
  DosWriter(const DosWriter&) = delete;
  DosWriter& operator=(const DosWriter&) = delete;
  ~DosWriter();  // without commit(), the temporary file is removed
  bool open(const std::filesystem::path& target, std::string& error);
  bool write(std::string_view bytes);
  // Puts the file in the target's place.
  bool commit(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path target_, temp_;
  bool failed_ = false;
  int writeErrno_ = 0;
};

// The one-call form of DosWriter: a file written whole and put in the target's place.
bool atomicReplace(const std::filesystem::path& target, std::string_view bytes, std::string& error);
// A new file only, never over one that is there (existed tells that the name was taken):
// created exclusively, written, flushed to the disk and closed; without hard links, which
// FAT sticks and network shares lack. A file that could not be written whole is removed.
bool atomicCreate(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                  bool& existed);

void FillBlanks(char* buffer, int count);
void FillZeros(void* buffer, int count);

}  // namespace px
