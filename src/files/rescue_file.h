// Rescue files: when the program ends without the user's say (a lost link, a closed window,
// a stop signal) while the memory holds samples that no file has, the memory is first
// written as an ordinary data file RESCUEnn.lid, the next free number, on the data drive; in
// the working folder when that drive is not ready or cannot take the file (read-only, full,
// no permission), and in the user's home folder when that fails too. The journal of a run
// that died becomes one the same way at the next start.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace px {

class DosServices;
struct Program;

// A folder that files keeping recorded samples may go to; drive is its letter when it is the
// data drive, 0 otherwise.
struct KeepingFolder {
  std::filesystem::path folder;
  char drive = 0;
};
// In the order they are tried: the data drive's folder (when it is ready), the working
// folder, the home folder; each folder once.
std::vector<KeepingFolder> keepingFolders(DosServices& dos, char dataDrive);

// Writes the data file bytes under the next free rescue name of the first keeping folder that
// takes them. shown: how the console names it, "C:RESCUE01.LID (/data/RESCUE01.lid)" on the
// data drive, the path elsewhere. False with the reasons when no rescue file could be
// written.
bool writeRescueBytes(DosServices& dos, char dataDrive, std::string_view lidBytes,
                      std::string& shown, std::string& error);

// When the memory holds unsaved samples: writes them to a rescue file and marks the memory
// clean (which lets the journal go). Returns the console line that tells the user, to be
// printed once the graphics have ended; empty when nothing was unsaved. When no rescue file
// can be written the line says why, and the journal is kept for the next start.
std::string rescueUnsavedSamples(Program& p);

}  // namespace px
