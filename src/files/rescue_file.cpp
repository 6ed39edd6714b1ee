// Writing rescue files under a name no other file has.
#include "files/rescue_file.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/memory_state.h"
#include "core/program.h"
#include "formats/lid_file.h"
#include "platform/platform.h"

namespace px {

namespace {

namespace fs = std::filesystem;

// RESCUE01 .. RESCUE99, then RESCU100 .. RESCU999: 8.3 names all.
std::string rescueName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, n < 100 ? "RESCUE%02d" : "RESCU%03d", n);
  // Both patterns give eight characters: 99 becomes RESCUE99 and 100 becomes RESCU100.
  return name;
}

constexpr int kLastRescueNumber = 999;

char upperDrive(char d) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
}

// True when the folder has an entry of that name in any case.
bool nameTaken(const fs::path& folder, const std::string& name) {
  // The exact spelling is looked up first; the walk through the folder then finds names that
  // differ only in case. A folder that cannot be listed counts as not having the name, which
  // leaves the verdict to the attempt to create the file.
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (dosPatternMatch(name, it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

std::vector<KeepingFolder> keepingFolders(DosServices& dos, char dataDrive) {
  std::vector<KeepingFolder> out;
  auto add = [&out](const fs::path& folder, char drive) {
    // current_path gives an empty path when it fails, and such a folder is passed over.
    if (folder.empty()) return;
    std::error_code ec;
    // Compared in canonical form, so that two spellings of one folder count once. The first entry
    // stays: when the working folder is also the data drive's folder, it keeps its drive letter.
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    for (const KeepingFolder& k : out) {
      if (fs::weakly_canonical(k.folder, ec) == canonical) return;
    }
    out.push_back({folder, drive});
  };
  if (dos.CheckDataDrive(dataDrive) == 0) add(dos.driveFolder(dataDrive), upperDrive(dataDrive));
  std::error_code ec;
  add(fs::current_path(ec), 0);
  add(dos.homeFolder(), 0);
  return out;
}

bool writeRescueBytes(DosServices& dos, char dataDrive, std::string_view lidBytes,
                      std::string& shown, std::string& error) {
  std::string reasons;
  for (const KeepingFolder& k : keepingFolders(dos, dataDrive)) {
    // This reason stands when the loop runs through all the numbers without an attempt to create a
    // file.
    std::string why = "every rescue file name is taken";
    for (int n = 1; n <= kLastRescueNumber; ++n) {
      const std::string name = rescueName(n);
      // Taken whatever the case of the name on disk, as DOS names are.
      if (nameTaken(k.folder, name + ".lid")) continue;
      const fs::path path = k.folder / (name + ".lid");
      bool existed = false;
      if (atomicCreate(path, lidBytes, why, existed)) {
        shown = k.drive != 0 ? std::string(1, k.drive) + ":" + name + ".LID (" + path.string() + ")"
                             : path.string();
        return true;
      }
      if (!existed) break;  // the folder does not take it; else another program took the name
    }
    // One reason for each folder that failed, in the order tried, parted by "; ".
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  error = reasons.empty() ? "no folder to write it to" : reasons;
  return false;
}

std::string rescueUnsavedSamples(Program& p) {
  if (!holdsUnsavedSamples(p)) return "";
  DosServices& dos = p.platform.dos();
  const std::string bytes = encodeLid(p.store, p.scan.pollDivider, dos.dateTime());
  std::string shown, error;
  if (!writeRescueBytes(dos, p.link.dataDrive, bytes, shown, error)) {
    return "PX730: the unsaved samples could not be written to a rescue file: " + error;
  }
  // Comes only after the file is written: a failed write returns above with the memory still
  // marked unsaved.
  noteMemoryClean(p, "rescued");
  return "PX730: the unsaved samples were written to " + shown;
}

}  // namespace px
