// The catalogue of the data drive's data files ("*.LID", without regard to case): one entry
// at a time in the menu box, Up or Down for the next one (after the last, the first again),
// F1 to take the entry for recall, <Esc> to leave.
#pragma once

#include <optional>
#include <string>

#include "formats/file_name.h"
#include "platform/dos_services.h"

namespace px {

struct Program;

// The file the user took (on the data drive, under its name on disk), or nothing.
std::optional<FileName> catalogue(Program& p);

// One 32-character line: the file name (13 characters), a blank, the date as MM/DD/YY (the
// year modulo 100), five blanks and the time as HH:MM.
std::string catalogueEntry(const FindEntry& entry);

}  // namespace px
