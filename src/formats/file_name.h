// The name rule of the data files (.lid) and the lock-in settings files (.lia): what the
// user typed (up to 20 characters) becomes a drive letter, ":", up to 8 name characters and
// the extension, "C:RUN1.lid".
//
//   "B:RUN1"          drive B (the typed drive also becomes the data drive), name RUN1
//   "RUN1.DAT"        the data drive, name RUN1: a typed extension gives way to the kind's
//   "ABCDEFGHIJ"      ABCDEFGH: the name is cut after 8 characters
//   "RUN 1", "a/b"    RUN, a: the name also ends at a blank, ".", "/" or "\", so that a
//                     name never leaves the drive's folder
//   "", "C:", ".x"    no name: the caller refuses it
//
// The name keeps the case it was typed in; the extension is lower case.
#pragma once

#include <string>
#include <string_view>

namespace px {

enum class FileKind { kSettings = 1, kData = 2 };  // ".lia", ".lid"

struct FileName {
  char drive = 'C';         // the drive the file is on (upper case)
  bool driveTyped = false;  // the typed text began with a drive letter and ":"
  bool driveValid = true;   // false when the character before ":" is not a letter
  std::string name;         // the name part, 0..8 characters
  std::string dosName;      // drive, ":", name and extension: "C:RUN1.lid"

  // A file can be named: a letter for the drive and at least one name character.
  bool usable() const { return driveValid && !name.empty(); }
  // The 14-character field of the name, blank-padded.
  std::string field() const;
};

// The extension of a kind, 4 characters: ".lia" or ".lid".
std::string_view fileExtension(FileKind kind);

// Builds the name from the typed text; dataDrive is the drive when none is typed.
FileName buildFileName(std::string_view typed, FileKind kind, char dataDrive);

}  // namespace px
