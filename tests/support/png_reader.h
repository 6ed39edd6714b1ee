// Reads back the screenshots of scripted runs (8-bit RGB PNG, rows with filter 0, as the
// platform writes them) so a test can look at their pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace px::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t be32(const std::string& s, size_t i) {
  return (uint32_t(uint8_t(s[i])) << 24) | (uint32_t(uint8_t(s[i + 1])) << 16) |
         (uint32_t(uint8_t(s[i + 2])) << 8) | uint32_t(uint8_t(s[i + 3]));
}

// False when the file is not a PNG of that kind.
inline bool readPicture(const std::string& path, Picture& out) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string packed;
  size_t i = 8;
  while (i + 8 <= s.size()) {
    uint32_t length = be32(s, i);
    std::string type = s.substr(i + 4, 4);
    if (i + 12 + length > s.size()) return false;
    if (type == "IHDR") {
      out.width = static_cast<int>(be32(s, i + 8));
      out.height = static_cast<int>(be32(s, i + 12));
      if (s[i + 16] != 8 || s[i + 17] != 2) return false;
    } else if (type == "IDAT") {
      packed += s.substr(i + 8, length);
    }
    i += 12 + length;
  }
  size_t rowBytes = 1 + 3 * static_cast<size_t>(out.width);
  std::vector<uint8_t> raw(rowBytes * out.height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK ||
      rawSize != raw.size())
    return false;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = &raw[y * rowBytes];
    if (row[0] != 0) return false;
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* px = row + 1 + 3 * x;
      out.rgb[static_cast<size_t>(y) * out.width + x] =
          (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
    }
  }
  return true;
}

}  // namespace px::testing
