// Reading PX730.CFG: three fixed-column records, each field checked before anything is
// used, so that a damaged file ends the program with a message that names the record and
// what is wrong in it.
#pragma once

#include <string>
#include <vector>

#include "link/link_config.h"

namespace px {

class DosServices;

// Parses the records (lines without their CR LF / LF). False with a message such as
// "PX730.CFG record 3: colour 99 is outside 0..15" in error.
bool parseConfigRecords(const std::vector<std::string>& lines, LinkConfig& config,
                        std::string& error);

// Reads PX730.CFG from the working folder. False with a message when it cannot be read.
bool readConfigFile(DosServices& dos, LinkConfig& config, std::string& error);

}  // namespace px
