// Screenshots: the framebuffer written as an 8-bit RGB PNG (one IDAT chunk, filter 0 rows,
// deflated with zlib).
#include "platform/kit/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace px {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Chunk layout: length (4, big-endian), type (4), data, CRC-32 of type and data (4).
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool writePng(const Framebuffer& fb, const std::string& path, std::string& error) {
  if (fb.width <= 0 || fb.height <= 0 ||
      fb.pixels.size() < static_cast<size_t>(fb.width) * fb.height) {
    error = "empty picture";
    return false;
  }
  // Raw image: each row is a filter byte (0 = none) and width RGB triples.
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(fb.width);
  std::vector<uint8_t> raw(rowBytes * fb.height);
  for (int y = 0; y < fb.height; ++y) {
    uint8_t* row = &raw[y * rowBytes];
    row[0] = 0;
    for (int x = 0; x < fb.width; ++x) {
      uint32_t rgb = fb.rgbAt(x, y);
      row[1 + 3 * x] = static_cast<uint8_t>(rgb >> 16);
      row[2 + 3 * x] = static_cast<uint8_t>(rgb >> 8);
      row[3 + 3 * x] = static_cast<uint8_t>(rgb);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    error = "compression failed";
    return false;
  }
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // IHDR: width, height, bit depth 8, colour type 2 (RGB), compression, filter, interlace 0.
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(fb.width));
  put32(header, static_cast<uint32_t>(fb.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", packed);
  putChunk(file, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = "cannot write " + path;
  return ok;
}

}  // namespace px
