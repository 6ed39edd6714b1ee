// The three records of the configuration file, written with the fixed-column formats.
#include "config_tool/config_file.h"

#include <string_view>

#include "runtime/formatted_io.h"

namespace px {

std::array<int16_t, 5> configColorTable(int highestColor) {
  // Entry 0 is the background and stays 0 here too, so text and traces drawn in colour 1 still
  // stand out from it.
  if (highestColor == 1) return {0, 1, 1, 1, 1};
  return {0, 15, 10, 11, 14};
}

int32_t niPortBaseFor(int16_t cardType) {
  switch (cardType) {
    case 0:
      return 0x2B8;  // PC2
    case 1:
      return 0x2E1;  // PC2A
    case 2:
      return 0x280;  // PC3
    default:
      return 0;
  }
}

std::string formatConfigRecords(const LinkConfig& c) {
  // The letter has no terminating null, so the view made of it below must be given its length of
  // 1.
  const char drive[1] = {c.dataDrive};
  std::string out;
  // Items must come in record order, as only the column tells a reader which is which. Four fields
  // of 5 columns fill columns 1 to 20, so the drive letter stands in column 21.
  out += formatItems("(4i5,a1)", {int32_t{c.transportSelector}, int32_t{c.computerAddress},
                                  int32_t{c.lockinTalkAddress}, int32_t{c.lockinListenAddress},
                                  std::string_view(drive, 1)});
  out += "\r\n";
  out += formatItems("(4i5)", {c.cardSegment, c.cecPortBase, c.niPortBase, int32_t{c.niCardType}});
  out += "\r\n";
  const auto& t = c.colorTable;
  out += formatItems("(5i5)",
                     {int32_t{t[0]}, int32_t{t[1]}, int32_t{t[2]}, int32_t{t[3]}, int32_t{t[4]}});
  out += "\r\n";
  return out;
}

}  // namespace px
