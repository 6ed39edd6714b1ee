// Reading PX730.CFG from the working folder: no more of it than the three records can take.
#include "app/configuration.h"

#include "formats/config_file.h"
#include "platform/dos_services.h"

namespace px {

bool readConfigFile(DosServices& dos, LinkConfig& config, std::string& error) {
  DosReader reader;
  std::string openError;
  if (!reader.open(dos.resolve(kConfigFileName), openError)) {
    error = std::string(kConfigFileName) + ": " + openError;
    return false;
  }
  std::string bytes;
  if (!reader.readUpTo(bytes, kConfigReadLimit)) {
    error = std::string(kConfigFileName) + ": the file cannot be read";
    return false;
  }
  return parseConfigFile(bytes, config, error);
}

}  // namespace px
