// The adaptor table, the start-up switch scan and detection from the driver's masks.
#include "platform/kit/adaptors.h"

#include <string>

namespace px {

namespace {

// Every code the start-up report knows, with the resolution and colour count its line
// states ("monochrome" and "2-color" are two colours).
const Adaptor kAdaptors[] = {
    {128, 640, 400, 2, " AT&T Graphics Adaptor, 640x400 monochrome"},
    {129, 640, 200, 16, " AT&T DEB Graphics Adaptor, 640x200 16-color"},
    {130, 640, 400, 16, " AT&T DEB Graphics Adaptor, 640x400 16-color"},
    {6, 640, 200, 2, " IBM Color Graphics Adaptor, 640x200 2-color"},
    {4, 320, 200, 4, " IBM Color Graphics Adaptor, 320x200 4-color"},
    {32, 640, 400, 16, " Sigma Design Color-400, 640x400 16-color"},
    {528, 640, 200, 16, " IBM Enhanced Graphics Adaptor, 640x200 16-color"},
    {512, 640, 350, 2, " IBM Enhanced Graphics Adaptor, 640x350 monochrome"},
    {544, 320, 200, 16, " IBM Enhanced Graphics Adaptor, 320x200 16-color"},
    {560, 640, 350, 16, " IBM Enhanced Graphics Adaptor, 640x350 16-color"},
    {8, 720, 348, 2, " Hercules Monochrome Adaptor, 720x348 monochrome"},
    {4096, 512, 512, 256, " Number Nine Adaptor, 512x512 256-color"},
    {256, 640, 352, 2, " STB GraphicsPlus-II, 640x352 monochrome"},
    {257, 320, 200, 16, " STB GraphicsPlus-II, 320x200 16-color"},
    {258, 640, 200, 4, " STB GraphicsPlus-II, 640x200 4-color"},
    {384, 640, 400, 2, " STB GraphicsPlus-III, 640x400  monochrome"},
    {16, 720, 352, 2, " Tecmar Graphics-Master, 720x352 monochrome"},
    {17, 720, 704, 2, " Tecmar Graphics-Master, 720x704 monochrome"},
    {18, 320, 200, 16, " Tecmar Graphics-Master, 320x200 16-color"},
    {19, 640, 200, 16, " Tecmar Graphics-Master, 640x200 16-color"},
    {20, 640, 400, 16, " Tecmar Graphics-Master, 640x400 16-color"},
    {1024, 640, 200, 16, " Everex Edge Adaptor, 640x200 16-color"},
    {1025, 640, 400, 4, " Everex Edge Adaptor, 640x400 4-color"},
    {64, 1280, 800, 2, " Wyse WY-700 Display, 1280x800 monochrome"},
    {65, 1280, 400, 2, " Wyse WY-700 Display, 1280x400 monochrome"},
    {66, 640, 400, 2, " Wyse WY-700 Display, 640x400 monochrome"},
    {2048, 720, 350, 2, " IBM 3270/PC, 720x350 monochrome"},
    {2049, 360, 350, 4, " IBM 3270/PC, 360x350 4-color"},
    {8192, 640, 400, 16, " Conographics Adaptor, 640x400 16-color"},
    {8193, 512, 512, 16, " Conographics Adaptor, 512x512 16-color"},
    {2, 738, 1004, 2, " MDS Genius Display, 738x1004 monochrome"},
};

// Mouse codes are a number space of their own: 2, 16, 17, 18 and 32 are adaptor codes as well, so
// the two must not be mixed.
struct MouseLine {
  int code;
  const char* line;
};
const MouseLine kMice[] = {
    {1, " Mouse Systems mouse attached to COM1"}, {2, " Mouse Systems mouse attached to COM2"},
    {16, " Microsoft bus mouse in use"},          {17, " Microsoft serial mouse in use, COM1"},
    {18, " Microsoft serial mouse in use, COM2"}, {32, " Microsoft Mouse driver in use"},
};

// One switch letter: the value it gives alone, and the values after ":" and a suffix
// character (a digit, or "D" for the mouse driver).
struct SwitchLetter {
  char letter;
  bool mouse;
  // Not always the first entry of values: /E alone gives 528, which is its suffix 3, and /W alone
  // gives 65, its suffix 2.
  int plain;
  const char* suffixes;  // the characters allowed after ":"
  // At most four suffixes fit. Entries past the end of suffixes stay 0 and are not read, since the
  // index comes from a match in suffixes.
  int values[4];         // the value for each suffix, in the same order
};
const SwitchLetter kLetters[] = {
    {'A', false, 128, "123", {128, 129, 130}},
    {'C', false, 6, "12", {6, 4}},
    {'D', false, 32, "", {}},
    {'E', false, 528, "1234", {512, 544, 528, 560}},
    {'H', false, 8, "", {}},
    {'N', false, 4096, "", {}},
    {'S', false, 256, "1234", {256, 257, 258, 384}},
    {'T', false, 16, "1234", {16, 17, 19, 20}},
    {'V', false, 1024, "12", {1024, 1025}},
    {'W', false, 65, "123", {64, 65, 66}},
    {'X', false, 2048, "12", {2048, 2049}},
    {'1', true, 1, "", {}},
    {'2', true, 2, "", {}},
    {'M', true, 16, "12D", {17, 18, 32}},
};

// Matches upper case only, so the text must be raised before the lookup.
const SwitchLetter* findLetter(char c) {
  for (const SwitchLetter& s : kLetters)
    if (s.letter == c) return &s;
  return nullptr;
}

}  // namespace

// The pointer leads into the constant table and stays valid, so GraphicsKit can keep it in
// adaptor_. StartGraphics turns a null result into -1 before it changes any state.
const Adaptor* findAdaptor(int code) {
  for (const Adaptor& a : kAdaptors)
    if (a.code == code) return &a;
  return nullptr;
}

KitSwitches scanKitSwitches(std::string_view text) {
  // The switch text is 16 characters, upper-cased, ended at the first NUL.
  std::string t(text.substr(0, 16));
  if (size_t nul = t.find('\0'); nul != std::string::npos) t.resize(nul);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  KitSwitches result;
  size_t i = 0;
  while (i < t.size()) {
    // Requiring a character after the "/" keeps t[i + 1] in range; a "/" at the very end is passed
    // over.
    if (t[i] != '/' || i + 1 >= t.size()) {
      ++i;
      continue;
    }
    const SwitchLetter* s = findLetter(t[i + 1]);
    if (!s) {  // an unknown letter is ignored; scanning goes on after the "/"
      // One step rather than two, so in "//H" the second "/" still starts a switch.
      ++i;
      continue;
    }
    int value = s->plain;
    size_t next = i + 2;
    // Both the ":" and a character after it must be present: "/E:" at the end of the text keeps
    // 528.
    if (next + 1 < t.size() && t[next] == ':') {
      std::string_view suffixes(s->suffixes);
      if (size_t k = suffixes.find(t[next + 1]); k != std::string_view::npos) {
        // For "/E:4" k is 3, so 560 replaces 528 and the scan resumes after the "4".
        value = s->values[k];
        next += 2;
      }
      // Otherwise the ":" and the character are scanned again as ordinary text.
    }
    (s->mouse ? result.mouse : result.device) = value;
    // A later switch of the same kind replaces an earlier one: "/E/H" ends with device 8, while a
    // mouse switch leaves device alone.
    i = next;
  }
  return result;
}

// The first match wins, so the order of the tests decides masks with several bits. Bits 16, 32, 64
// and 128 only refine the choice while 512 is set; otherwise they select adaptors of their own.
int detectAdaptor(uint32_t mask) {
  auto has = [mask](uint32_t bit) { return (mask & bit) != 0; };
  if (has(512)) {
    if (has(32) && !has(16)) return 512;
    // The mask from QueryAdaptors, 512 + 64 + 32 + 16, fails the test above because of bit 16 and
    // ends here with 560.
    if (has(32) && has(16) && (has(64) || has(128))) return 560;
    // Reached without bit 32, or with 32 and 16 but neither 64 nor 128.
    return 528;
  }
  // Bit 1 counts only beside 128; alone it gives 0.
  if (has(128)) return has(1) ? 130 : 128;
  // Mask bits are not codes: bit 4 gives code 6, while code 4 is the 320x200 mode.
  if (has(4)) return 6;
  if (has(8)) return 8;
  if (has(16)) return has(2) ? 19 : 16;
  if (has(1024)) return 1024;
  if (has(8192)) return 8192;
  if (has(256)) return 256;
  if (has(2048)) return 2048;
  if (has(32)) return 32;
  if (has(4096)) return 4096;
  if (has(64)) return 65;
  if (has(2)) return 2;
  return 0;
}

// The highest of the four bits wins: mask 3 gives 2, and mask 17 gives 16, not the serial mouse
// code 17.
int detectMouse(uint32_t mask) {
  if (mask & 32) return 32;
  if (mask & 16) return 16;
  if (mask & 2) return 2;
  if (mask & 1) return 1;
  return 0;
}

const char* mouseLine(int code) {
  for (const MouseLine& m : kMice)
    if (m.code == code) return m.line;
  // Code 0, no mouse, ends here too, so callers must check before printing.
  return nullptr;
}

}  // namespace px
