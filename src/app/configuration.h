// Reading PX730.CFG at start-up: the start of the file, in bounded memory whatever its size,
// checked record by record, so that a damaged file ends the program with a message that
// names the record and what is wrong in it.
#pragma once

#include <string>

#include "core/link_config.h"

namespace px {

class DosServices;

// Reads PX730.CFG from the working folder. False with a message when it cannot be read or
// is damaged; config is then unchanged.
bool readConfigFile(DosServices& dos, LinkConfig& config, std::string& error);

}  // namespace px
