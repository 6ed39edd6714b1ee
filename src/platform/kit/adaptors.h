// The display adaptors the kit knows: each start-up code with its resolution, colour count
// and the line the start-up report prints; the adaptor and mouse switches of the command
// line; and detection from the driver's adaptor mask.
#pragma once

#include <cstdint>
#include <string_view>

namespace px {

struct Adaptor {
  int code;   // the kit's adaptor code (8: Hercules 720 x 348)
  int width;  // device pixels
  int height;
  int colors;        // distinct colours: 2 (monochrome), 4, 16 or 256
  const char* line;  // the start-up report's line, e.g. " Hercules Monochrome Adaptor, ..."
};

constexpr int kDefaultAdaptorCode = 560;  // EGA 640 x 350, 16 colours

// The adaptor for a code, or nullptr for a code the kit does not know.
const Adaptor* findAdaptor(int code);

// Result of scanning the switch text ("/H", "/E:4", "/M:1" ...). 0 = not set by a switch.
struct KitSwitches {
  int device = 0;
  int mouse = 0;
};
// Scans the switch text as the kit's start-up does: upper-cased, ended at the first NUL,
// at most 16 characters; unknown letters are ignored; ":" with a digit not listed for the
// letter leaves the letter's first value and the digit is scanned again as ordinary text.
KitSwitches scanKitSwitches(std::string_view text);

// Adaptor code chosen from the driver's mask of installed adaptors (0: none matches).
int detectAdaptor(uint32_t mask);
// Mouse code chosen from the driver's mouse mask (0: none).
int detectMouse(uint32_t mask);

// The report line of a mouse code, or nullptr.
const char* mouseLine(int code);

}  // namespace px
