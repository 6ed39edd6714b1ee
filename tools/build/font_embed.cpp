// Build-time tool: reads two gzip'ed PSF console fonts (PSF1 or PSF2 with a Unicode table),
// picks the glyph of every code page 437 character from each and writes them as a C++ table
// (the 14-row font and the 8-row font, 256 glyphs each, 8 pixels wide).
//
//   font_embed FONT14.psf.gz FONT8.psf.gz OUT.cpp
//
// Exits non-zero with a message if a font cannot be read, is not 8 pixels wide, has the wrong
// height, or has no glyph for some code (neither in the font nor among this tool's own, below).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kit/cp437.h"

namespace {

// Code page 437 to Unicode: the first entry is the preferred code point, the others are
// stand-ins that fonts often carry instead (beta for sharp s, micro for mu, ...).
std::vector<std::vector<char32_t>> cp437Table() {
  std::vector<std::vector<char32_t>> table(256);
  for (int c = 0; c < 32; ++c) table[c] = {px::kCp437Low[c]};
  for (int c = 32; c < 127; ++c) table[c] = {static_cast<char32_t>(c)};
  table[0x7F] = {0x2302};
  for (int c = 0; c < 128; ++c) table[128 + c] = {px::kCp437High[c]};
  // Stand-ins.
  table[0x00].push_back(0x00A0);
  table[0xE1].push_back(0x03B2);                                    // beta
  table[0xE4].push_back(0x2211);                                    // n-ary summation
  table[0xE6].push_back(0x03BC);                                    // mu
  table[0xEA].push_back(0x2126);                                    // ohm sign
  table[0xED].insert(table[0xED].end(), {0x03D5, 0x2205, 0x2300});  // phi, empty set
  table[0xEE].push_back(0x2208);                                    // element of
  table[0xF9].insert(table[0xF9].end(), {0x00B7, 0x22C5});
  table[0xFA].insert(table[0xFA].end(), {0x2219, 0x22C5});
  table[0xFF].push_back(0x0020);
  return table;
}

struct Font {
  int glyphCount = 0;
  int height = 0;
  int width = 0;
  int bytesPerRow = 0;
  std::vector<uint8_t> bitmaps;     // glyphCount * height * bytesPerRow
  std::map<char32_t, int> glyphOf;  // Unicode code point -> glyph index
};

bool readGzip(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  uint8_t buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = n == 0;
  gzclose(f);
  if (!ok) error = "cannot decompress " + path;
  return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// PSF1 header: 36 04, mode, charsize. Mode bit 0: 512 glyphs; bit 1 or 2: a Unicode table
// follows the bitmaps, per glyph little-endian 16-bit code points, FFFE starts the sequences
// (skipped here), FFFF ends the glyph's entry.
bool parsePsf1(const std::vector<uint8_t>& d, Font& font, std::string& error) {
  int mode = d[2];
  font.height = d[3];
  font.width = 8;
  font.bytesPerRow = 1;
  font.glyphCount = (mode & 1) ? 512 : 256;
  size_t bitmapBytes = static_cast<size_t>(font.glyphCount) * font.height;
  if (d.size() < 4 + bitmapBytes) {
    error = "truncated PSF1 font";
    return false;
  }
  font.bitmaps.assign(d.begin() + 4, d.begin() + 4 + bitmapBytes);
  if (!(mode & 6)) {
    error = "PSF1 font has no Unicode table";
    return false;
  }
  size_t at = 4 + bitmapBytes;
  for (int g = 0; g < font.glyphCount; ++g) {
    bool inSequence = false;
    while (true) {
      if (at + 2 > d.size()) {
        error = "truncated PSF1 Unicode table";
        return false;
      }
      uint16_t u = d[at] | (d[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        inSequence = true;
        continue;
      }
      if (!inSequence) font.glyphOf.emplace(u, g);
    }
  }
  return true;
}

// PSF2 header (little-endian 32-bit): magic 72 B5 4A 86, version, header size, flags (bit 0:
// Unicode table), glyph count, bytes per glyph, height, width. The table holds UTF-8 per
// glyph, FE starts the sequences, FF ends the entry.
bool parsePsf2(const std::vector<uint8_t>& d, Font& font, std::string& error) {
  if (d.size() < 32) {
    error = "truncated PSF2 header";
    return false;
  }
  uint32_t headerSize = le32(d, 8), flags = le32(d, 12), count = le32(d, 16),
           charSize = le32(d, 20);
  font.glyphCount = static_cast<int>(count);
  font.height = static_cast<int>(le32(d, 24));
  font.width = static_cast<int>(le32(d, 28));
  font.bytesPerRow = (font.width + 7) / 8;
  if (charSize != static_cast<uint32_t>(font.height * font.bytesPerRow)) {
    error = "PSF2 glyph size does not match its height and width";
    return false;
  }
  size_t bitmapBytes = static_cast<size_t>(count) * charSize;
  if (d.size() < headerSize + bitmapBytes) {
    error = "truncated PSF2 font";
    return false;
  }
  font.bitmaps.assign(d.begin() + headerSize, d.begin() + headerSize + bitmapBytes);
  if (!(flags & 1)) {
    error = "PSF2 font has no Unicode table";
    return false;
  }
  size_t at = headerSize + bitmapBytes;
  for (uint32_t g = 0; g < count; ++g) {
    bool inSequence = false;
    while (true) {
      if (at >= d.size()) {
        error = "truncated PSF2 Unicode table";
        return false;
      }
      uint8_t b = d[at];
      if (b == 0xFF) {
        ++at;
        break;
      }
      if (b == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
      if (len == 0 || at + len > d.size()) {
        error = "bad UTF-8 in PSF2 Unicode table";
        return false;
      }
      char32_t u = len == 1 ? b : (b & (0x7F >> len));
      for (int i = 1; i < len; ++i) u = (u << 6) | (d[at + i] & 0x3F);
      at += len;
      if (!inSequence) font.glyphOf.emplace(u, static_cast<int>(g));
    }
  }
  return true;
}

bool loadFont(const std::string& path, Font& font, std::string& error) {
  std::vector<uint8_t> d;
  if (!readGzip(path, d, error)) return false;
  bool ok;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    ok = parsePsf1(d, font, error);
  } else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    ok = parsePsf2(d, font, error);
  } else {
    error = "not a PSF font";
    ok = false;
  }
  if (ok && font.width != 8) {
    error = "font is " + std::to_string(font.width) + " pixels wide, not 8";
    ok = false;
  }
  if (!ok) error = path + ": " + error;
  return ok;
}

// --- glyphs the fonts lack or draw alike -------------------------------------------------
//
// The VGA console fonts have no glyph for a few code page 437 characters (the pointers, the
// peseta sign, some mathematical signs), and they draw some pairs alike (the triangles as
// arrows, the double-line box pieces as single lines). Those codes get a glyph of their own
// here, in the fonts' style: 2-pixel vertical and 1-pixel horizontal strokes, letters on
// row 11 of 14 and row 6 of 8. The 14-row font's pilcrow is blank, and the 8-row font's
// Greek letters are damaged (alpha drawn as sharp s, Gamma as a box piece, phi as the
// division sign ...): those are always replaced by the PC's own shapes (marked `always`).

struct Drawn {
  int code;
  int height;
  uint8_t rows[14];
  bool always = false;
};
const Drawn kDrawn[] = {
    {0x10, 14, {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0, 0}},
    {0x11, 14, {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0, 0}},
    {0x14, 14, {0x00, 0x00, 0x7F, 0xDB, 0xDB, 0xDB, 0x7B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0, 0}},
    {0x1E, 14, {0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0x00, 0, 0}},
    {0x1F, 14, {0x00, 0x00, 0x00, 0x00, 0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x00, 0, 0}},
    {0x9E, 14, {0x00, 0x00, 0xF8, 0xCC, 0xCC, 0xF8, 0xC4, 0xCC, 0xDE, 0xCC, 0xCC, 0xC6, 0, 0}},
    {0xEC, 14, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xDB, 0xDB, 0xDB, 0x7E, 0x00, 0, 0}},
    {0xEF, 14, {0x00, 0x00, 0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0}},
    {0xF0, 14, {0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0, 0}},
    {0xFC, 14, {0x00, 0xD8, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0}},
    {0x10, 8, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},
    {0x11, 8, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},
    {0x1E, 8, {0x00, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0x00}},
    {0x1F, 8, {0x00, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x00}},
    {0x9E, 8, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0x00}},
    {0xEC, 8, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},
    {0xEF, 8, {0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},
    {0xF0, 8, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},
    {0xFC, 8, {0xD8, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00}},
    {0xE0, 8, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}, true},  // alpha
    {0xE2, 8, {0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}, true},  // Gamma
    {0xE3, 8, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}, true},  // pi
    {0xE4, 8, {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}, true},  // Sigma
    {0xE5, 8, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}, true},  // sigma
    {0xE7, 8, {0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00}, true},  // tau
    {0xE8, 8, {0xFC, 0x30, 0x78, 0xCC, 0xCC, 0x78, 0x30, 0xFC}, true},  // Phi
    {0xE9, 8, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}, true},  // Theta
    {0xEA, 8, {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}, true},  // Omega
    {0xEB, 8, {0x1C, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}, true},  // delta
    {0xED, 8, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}, true},  // phi
    {0xEE, 8, {0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00}, true},  // epsilon
};

// The box pieces B3h-DAh: the line type (0 none, 1 single, 2 double) of the arm going up,
// down, left and right.
const char* const kBoxArms[40] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",  // B3-BA
    "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111",  // BB-C2
    "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022",  // C3-CA
    "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211",  // CB-D2
    "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // D3-DA
};

// Draws a box piece from the font's own single lines: the row of "─" and the columns of "│".
// A double line is two strokes beside the single one's place (columns 2 left and right of
// it, rows 1 above and below). Where double lines meet, the inner strokes stop at each
// other and the outer ones turn the corner, as in the PC's own character set.
bool drawBox(int code, const Font& font, uint8_t* rows) {
  if (code < 0xB3 || code > 0xDA) return false;
  auto glyph = [&](char32_t u) -> const uint8_t* {
    auto it = font.glyphOf.find(u);
    return it == font.glyphOf.end() ? nullptr
                                    : &font.bitmaps[static_cast<size_t>(it->second) * font.height];
  };
  const uint8_t* horizontal = glyph(0x2500);
  const uint8_t* vertical = glyph(0x2502);
  if (!horizontal || !vertical || vertical[0] == 0) return false;
  const int h = font.height;
  int hr = -1;
  for (int r = 0; r < h; ++r)
    if (horizontal[r]) hr = r;
  int v0 = 0, v1 = 7;  // the columns of the single vertical line
  while (!(vertical[0] & (0x80 >> v0))) ++v0;
  while (!(vertical[0] & (0x80 >> v1))) --v1;
  if (hr < 1 || hr > h - 2 || v0 < 2 || v1 > 5) return false;

  const char* arms = kBoxArms[code - 0xB3];
  const int up = arms[0] - '0', down = arms[1] - '0', left = arms[2] - '0', right = arms[3] - '0';
  const int vType = std::max(up, down), hType = std::max(left, right);
  const int top = hr - 1, bottom = hr + 1;                       // double horizontal strokes
  const int l0 = v0 - 2, l1 = v1 - 2, r0 = v0 + 2, r1 = v1 + 2;  // double vertical strokes
  const int last = h - 1;

  std::fill(rows, rows + h, 0);
  auto span = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) rows[y] |= 0x80 >> x;
  };
  auto column = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) span(y, x0, x1);
  };

  if (vType <= 1 && hType <= 1) {
    if (up) column(v0, v1, 0, hr);
    if (down) column(v0, v1, hr, last);
    if (left) span(hr, 0, v1);
    if (right) span(hr, v0, 7);
  } else if (vType <= 1) {  // single vertical, double horizontal
    const bool both = left && right;
    for (int y : {top, bottom}) {
      if (left) span(y, 0, v1);
      if (right) span(y, v0, 7);
    }
    if (up) column(v0, v1, 0, down ? last : (both ? top : bottom));
    if (down) column(v0, v1, up ? 0 : (both ? bottom : top), last);
  } else if (hType == 1) {  // double vertical, single horizontal
    const bool through = up && down;
    for (auto [x0, x1] : {std::pair{l0, l1}, std::pair{r0, r1}}) {
      if (up) column(x0, x1, 0, hr);
      if (down) column(x0, x1, hr, last);
    }
    if (left && right) {
      span(hr, 0, 7);
    } else if (left) {
      span(hr, 0, through ? l1 : r1);
    } else if (right) {
      span(hr, through ? r0 : l0, 7);
    }
  } else {  // double lines only
    if (vType) {
      // Each vertical stroke is broken where an arm on its side crosses it; without an arm
      // above (below) it ends at the far horizontal stroke on the outside of a corner and at
      // the near one on the inside. The horizontal strokes follow the same rule.
      int yTop = up ? 0 : (left ? bottom : top);
      int yBottom = down ? last : (left ? top : bottom);
      if (left && up && down) {
        column(l0, l1, 0, top);
        column(l0, l1, bottom, last);
      } else {
        column(l0, l1, yTop, yBottom);
      }
      yTop = up ? 0 : (right ? bottom : top);
      yBottom = down ? last : (right ? top : bottom);
      if (right && up && down) {
        column(r0, r1, 0, top);
        column(r0, r1, bottom, last);
      } else {
        column(r0, r1, yTop, yBottom);
      }
    }
    if (hType) {
      int xLeft = left ? 0 : (up ? r0 : l0);
      int xRight = right ? 7 : (up ? l1 : r1);
      if (up && left && right) {
        span(top, 0, l1);
        span(top, r0, 7);
      } else {
        span(top, xLeft, xRight);
      }
      xLeft = left ? 0 : (down ? r0 : l0);
      xRight = right ? 7 : (down ? l1 : r1);
      if (down && left && right) {
        span(bottom, 0, l1);
        span(bottom, r0, 7);
      } else {
        span(bottom, xLeft, xRight);
      }
    }
  }
  return true;
}

uint8_t mirrored(uint8_t row) {
  uint8_t out = 0;
  for (int b = 0; b < 8; ++b)
    if (row & (1 << b)) out |= 0x80 >> b;
  return out;
}

// A glyph of this tool's own for the code, if it has one: a drawn one, a double-line box
// piece, or the reversed not sign (the font's not sign seen in a mirror).
const Drawn* drawnFor(int code, int height) {
  for (const Drawn& d : kDrawn)
    if (d.code == code && d.height == height) return &d;
  return nullptr;
}

bool ownGlyph(int code, const Font& font, uint8_t* rows) {
  if (const Drawn* d = drawnFor(code, font.height)) {
    std::copy(d->rows, d->rows + font.height, rows);
    return true;
  }
  const char* arms = code >= 0xB3 && code <= 0xDA ? kBoxArms[code - 0xB3] : nullptr;
  if (arms && std::string_view(arms).find('2') != std::string_view::npos)
    return drawBox(code, font, rows);
  auto notSign = font.glyphOf.find(0x00AC);
  if (code == 0xA9 && notSign != font.glyphOf.end()) {
    for (int r = 0; r < font.height; ++r)
      rows[r] = mirrored(font.bitmaps[static_cast<size_t>(notSign->second) * font.height + r]);
    return true;
  }
  return false;
}

// The 256 glyphs of a font in code page 437 order, or false naming the codes without one.
// A code takes the font's glyph unless the font has none for it or draws it like another
// code, and this tool has one of its own.
bool pickGlyphs(const Font& font, const std::string& path, std::vector<uint8_t>& out,
                std::string& error) {
  auto table = cp437Table();
  int glyphOfCode[256];
  std::map<int, int> users;  // font glyph -> how many codes take it
  for (int c = 0; c < 256; ++c) {
    glyphOfCode[c] = -1;
    for (char32_t u : table[c]) {
      auto it = font.glyphOf.find(u);
      if (it != font.glyphOf.end()) {
        glyphOfCode[c] = it->second;
        ++users[it->second];
        break;
      }
    }
  }
  out.assign(256 * font.height, 0);
  std::string missing;
  for (int c = 0; c < 256; ++c) {
    int glyph = glyphOfCode[c];
    // A blank glyph for a printing character is no glyph (00h, 20h and FFh are blanks).
    if (glyph >= 0 && c != 0x00 && c != 0x20 && c != 0xFF) {
      const uint8_t* g = &font.bitmaps[static_cast<size_t>(glyph) * font.height];
      if (std::all_of(g, g + font.height, [](uint8_t row) { return row == 0; })) glyph = -1;
    }
    uint8_t* rows = &out[c * font.height];
    const Drawn* drawn = drawnFor(c, font.height);
    bool replace = glyph < 0 || users[glyph] > 1 || (drawn && drawn->always);
    if (replace && ownGlyph(c, font, rows)) continue;
    if (glyph < 0) {
      char name[48];
      std::snprintf(name, sizeof name, " %02Xh (U+%04X)", c, static_cast<unsigned>(table[c][0]));
      missing += name;
      continue;
    }
    std::copy_n(&font.bitmaps[static_cast<size_t>(glyph) * font.height], font.height, rows);
  }
  if (!missing.empty()) {
    error = path + ": no glyph for code page 437 code(s)" + missing;
    return false;
  }
  return true;
}

// The baseline is the lowest lit row of "H": the row letters stand on.
int baselineOf(const std::vector<uint8_t>& glyphs, int height) {
  int base = -1;
  for (int r = 0; r < height; ++r)
    if (glyphs['H' * height + r]) base = r;
  return base;
}

void writeTable(std::ostringstream& out, const char* name, const std::vector<uint8_t>& glyphs,
                int height) {
  out << "const uint8_t " << name << "[256][" << height << "] = {\n";
  for (int c = 0; c < 256; ++c) {
    out << "    {";
    for (int r = 0; r < height; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", glyphs[c * height + r]);
      out << hex << (r + 1 < height ? ", " : "");
    }
    char code[16];
    std::snprintf(code, sizeof code, "},  // %02Xh\n", c);
    out << code;
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: font_embed FONT14.psf.gz FONT8.psf.gz OUT.cpp\n");
    return 2;
  }
  const int heights[2] = {14, 8};
  std::vector<uint8_t> glyphs[2];
  int baselines[2];
  for (int i = 0; i < 2; ++i) {
    Font font;
    std::string error;
    if (!loadFont(argv[1 + i], font, error) || !pickGlyphs(font, argv[1 + i], glyphs[i], error)) {
      std::fprintf(stderr, "font_embed: %s\n", error.c_str());
      return 1;
    }
    if (font.height != heights[i]) {
      std::fprintf(stderr, "font_embed: %s: %d rows, expected %d\n", argv[1 + i], font.height,
                   heights[i]);
      return 1;
    }
    baselines[i] = baselineOf(glyphs[i], font.height);
    if (baselines[i] < 0) {
      std::fprintf(stderr, "font_embed: %s: the glyph of \"H\" is blank\n", argv[1 + i]);
      return 1;
    }
  }

  std::ostringstream out;
  out << "// Generated by font_embed from " << argv[1] << " and " << argv[2]
      << ". Do not edit.\n#include \"platform/kit/font.h\"\n\nnamespace px::fontdata {\n\n";
  writeTable(out, "kGlyphs14", glyphs[0], 14);
  out << "\n";
  writeTable(out, "kGlyphs8", glyphs[1], 8);
  out << "\nconst int kBaseline14 = " << baselines[0]
      << ";\nconst int kBaseline8 = " << baselines[1] << ";\n\n}  // namespace px::fontdata\n";

  std::string tmp = std::string(argv[3]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << out.str();
    if (!f.flush()) {
      std::fprintf(stderr, "font_embed: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "font_embed: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
