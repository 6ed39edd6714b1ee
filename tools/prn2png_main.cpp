// prn2png: a printer file of px730 (PRNnnnn.prn, or what PX730_PRN received) shown as the
// paper an 8-pin printer prints from it, written as a PNG picture: 1 dot = 1 pixel, black ink
// on white paper, 480 pixels across, whole 11-inch pages of 792 rows. Exit status 0 done,
// 1 a file that cannot be read, a stream the printer would not understand, or a picture
// that cannot be written, 2 a bad command line.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "print/printer_stream.h"
#include "tool_files.h"

namespace {

constexpr int kDone = 0;
constexpr int kFileFault = 1;
constexpr int kUsageFault = 2;

// More than the longest plot px730 prints (about 16 MB) with room to spare.
constexpr size_t kMaxStreamBytes = 64u << 20;

constexpr const char* kUsage =
    "usage: prn2png IN.prn OUT.png\n"
    "  renders a printer file of px730 as the page an 8-pin printer prints: 1 dot = 1 pixel\n"
    "  (60 dots per inch across, 72 down), 480 dots across, whole pages of 11 inches from the\n"
    "  first page with ink to the last; text in 8 x 14 character cells\n"
    "  --help      this text\n"
    "  --version   the program's name and version\n"
    "exit status: 0 done; 1 the file cannot be read, holds bytes the printer would not\n"
    "understand or is cut short, or the picture cannot be written; 2 a bad command line\n";

int usageFault(const std::string& why) {
  std::fprintf(stderr, "prn2png: %s\nprn2png --help tells how to use it\n", why.c_str());
  return kUsageFault;
}

int fileFault(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "prn2png: %s: %s\n", name.c_str(), why.c_str());
  return kFileFault;
}

bool readStream(const std::string& path, std::string& bytes, std::string& why) {
  return px::tools::readWholeFile(path, kMaxStreamBytes, "a printer file", "a printout can be",
                                  bytes, why);
}

// --- the PNG -----------------------------------------------------------------------------
// Chunks: length (4, big-endian), type (4), data, CRC-32 of type and data (4). The picture
// is 8-bit RGB (colour type 2), each row a filter byte 0 and its pixels, deflated row by row
// so that only one row is held unpacked.

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void putChunk(std::string& out, const char type[4], std::string_view data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + typeAt),
              static_cast<uInt>(4 + data.size()));
  put32(out, static_cast<uint32_t>(crc));
}

bool encodePng(const px::PrinterPage& page, std::string& file) {
  z_stream z{};
  if (deflateInit(&z, 6) != Z_OK) return false;
  std::string packed;
  std::vector<uint8_t> row(1 + 3 * static_cast<size_t>(px::PrinterPage::kWidthDots));
  std::vector<uint8_t> buffer(1 << 16);
  bool ok = true;
  for (int y = 0; y <= page.height && ok; ++y) {
    const bool last = y == page.height;
    if (!last) {
      row[0] = 0;
      for (int x = 0; x < px::PrinterPage::kWidthDots; ++x) {
        const uint8_t v = page.ink(x, y) ? 0 : 255;
        row[1 + 3 * static_cast<size_t>(x)] = v;
        row[2 + 3 * static_cast<size_t>(x)] = v;
        row[3 + 3 * static_cast<size_t>(x)] = v;
      }
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
    } else {
      z.next_in = nullptr;
      z.avail_in = 0;
    }
    int status = Z_OK;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) ok = false;
      packed.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (ok && (z.avail_out == 0 || (last && status != Z_STREAM_END)));
  }
  deflateEnd(&z);
  if (!ok) return false;

  file = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<uint32_t>(px::PrinterPage::kWidthDots));
  put32(header, static_cast<uint32_t>(page.height));
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, filter 0, no interlace
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", packed);
  putChunk(file, "IEND", {});
  return true;
}

int writePicture(const std::string& path, const std::string& bytes) {
  std::string why;
  if (!px::tools::writeFileAtomically(path, bytes, why))
    return fileFault(path, "cannot write: " + why);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  if (px::tools::answeredVersion(argc, argv, "prn2png")) return kDone;
  std::vector<std::string> names;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnd && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? kDone : kFileFault;
    }
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      return usageFault("unknown option \"" + arg + "\"");
    } else if (arg.empty()) {
      return usageFault("an empty file name");
    } else {
      names.push_back(arg);
    }
  }
  if (names.size() != 2) {
    return usageFault(names.size() < 2 ? "needs the printer file and the picture to write"
                                       : "one printer file and one picture: \"" + names[2] +
                                             "\" is one too many");
  }
  const std::string& in = names[0];
  const std::string& out = names[1];

  std::string bytes, why;
  if (!readStream(in, bytes, why)) return fileFault(in, why);
  px::PrinterPage page;
  px::PrinterStreamError error;
  if (!px::decodePrinterStream(bytes, page, error)) {
    return fileFault(in, "offset " + std::to_string(error.offset) + ": " + error.what);
  }
  std::string png;
  if (!encodePng(page, png)) return fileFault(out, "the picture could not be compressed");
  return writePicture(out, png);
}
