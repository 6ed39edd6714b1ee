// Little-endian integers and IEEE single floats in byte strings, read at an offset and
// appended at the end: the files are written and read through these, never by copying raw
// bytes into a struct.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Reads at offset at; the caller makes sure the bytes are there.
inline uint16_t readU16le(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}
inline int16_t readI16le(std::string_view b, size_t at) {
  return static_cast<int16_t>(readU16le(b, at));
}
inline uint32_t readU32le(std::string_view b, size_t at) {
  return static_cast<uint32_t>(readU16le(b, at)) |
         (static_cast<uint32_t>(readU16le(b, at + 2)) << 16);
}
inline int32_t readI32le(std::string_view b, size_t at) {
  return static_cast<int32_t>(readU32le(b, at));
}
inline float readF32le(std::string_view b, size_t at) {
  return std::bit_cast<float>(readU32le(b, at));
}

inline void writeU16le(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void writeI16le(std::string& out, int16_t v) {
  writeU16le(out, static_cast<uint16_t>(v));
}
inline void writeU32le(std::string& out, uint32_t v) {
  writeU16le(out, static_cast<uint16_t>(v & 0xFFFF));
  writeU16le(out, static_cast<uint16_t>(v >> 16));
}
inline void writeI32le(std::string& out, int32_t v) {
  writeU32le(out, static_cast<uint32_t>(v));
}
inline void writeF32le(std::string& out, float v) {
  writeU32le(out, std::bit_cast<uint32_t>(v));
}

}  // namespace px
