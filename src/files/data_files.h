// The file work of Store/Recall, without its screens: the memory saved to a data file,
// a data file read and checked, and what it holds taken into memory, whole or one trace.
#pragma once

#include <cstddef>

#include "formats/file_name.h"
#include "formats/lid_file.h"

namespace px {

struct Program;

enum class SaveOutcome { kSaved, kDriveNotReady, kCannotOpen };

// Saves the memory under the name, dated now: written beside the file and renamed over it
// (an existing file of that name in another case is the one replaced), so that an earlier
// file survives a save that fails.
SaveOutcome saveDataFile(Program& p, const FileName& name);

enum class ReadOutcome { kRead, kDriveNotReady, kNotFound, kRefused };

// Reads the named file and checks it whole. kNotFound when there is no such file (or no
// usable name), kRefused when it cannot be read or is damaged; contents is then untouched.
ReadOutcome readDataFile(Program& p, const FileName& name, LidContents& contents);

// The whole file into memory (the window's end recomputed for this display), and the status
// area, the plot and the axes drawn for it.
void takeWholeFile(Program& p, const LidContents& contents);

// The lowest-numbered empty trace, which a single trace is recalled into; 0 when none is.
int emptyTraceForRecall(const Program& p);

// Trace source (1..3) of the file into the empty trace destination as Temp1 (Temp2 when a
// Temp1 is there): its scale, and as many of its values as the memory holds samples, the
// rest of the trace zero. Not shown until the user switches it on.
void takeSingleTrace(Program& p, const LidContents& contents, int source, int destination);

}  // namespace px
