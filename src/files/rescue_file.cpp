// Writing rescue files under a name no other file has.
#include "files/rescue_file.h"

#include <cstdio>
#include <filesystem>

#include "core/memory_state.h"
#include "core/program.h"
#include "formats/lid_file.h"
#include "platform/platform.h"

namespace px {

namespace {

// RESCUE01 .. RESCUE99, then RESCU100 .. RESCU999: 8.3 names all.
std::string rescueName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, n < 100 ? "RESCUE%02d" : "RESCU%03d", n);
  return name;
}

constexpr int kLastRescueNumber = 999;

}  // namespace

bool writeRescueBytes(DosServices& dos, char dataDrive, std::string_view lidBytes,
                      std::string& shown, std::string& error) {
  const bool onDrive = dos.CheckDataDrive(dataDrive) == 0;
  const std::string drive = onDrive ? std::string(1, dataDrive) + ":" : "";
  for (int n = 1; n <= kLastRescueNumber; ++n) {
    const std::string name = rescueName(n);
    // Taken whatever the case of the name on disk, as DOS names are.
    if (dos.fileExists(drive + name + ".LID")) continue;
    const std::filesystem::path path =
        (onDrive ? dos.driveFolder(dataDrive) : std::filesystem::current_path()) / (name + ".lid");
    bool existed = false;
    if (atomicCreate(path, lidBytes, error, existed)) {
      shown = onDrive ? drive + name + ".LID" : path.string();
      return true;
    }
    if (!existed) return false;  // another program took the name meanwhile: the next one
  }
  error = "every rescue file name is taken";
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
  noteMemoryClean(p);
  return "PX730: the unsaved samples were written to " + shown;
}

}  // namespace px
