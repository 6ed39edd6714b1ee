/*
 * Bounded reads, complete writes and the version answer shared by the command-line tools. The read
 * and the atomic write give their reason in why without the path, since callers print the name in
 * front; writeAll leaves its reason in errno.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos_services.h"

namespace px::tools {

bool readWholeFile(const std::string& path, size_t maxBytes, const std::string& kind,
                   const std::string& longer, std::string& bytes, std::string& why) {
  // An empty why means success at the end, so each failing branch must fill it.
  why.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string tooLong =
      "longer than " + longer + " (at most " + std::to_string(maxBytes) + " bytes)";
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a folder read-only succeeds, so it has to be caught here.
    why = "is a folder, not " + kind;
  } else if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > maxBytes) {
    why = tooLong;
  } else {
    // Devices and pipes have no size to look at first: read one byte past the bound at most.
    bytes.resize(maxBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    // With maxBytes 10 the buffer holds 11: a pipe giving 10 bytes passes, an eleventh is refused.
    // A read error keeps its own reason.
    if (why.empty() && got > maxBytes) why = tooLong;
  }
  ::close(fd);
  return why.empty();
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write may take only part of the text; the rest goes round again.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& why) {
  if (atomicReplace(path, bytes, why)) return true;
  // The reason without the name in front, which the caller puts there itself.
  const std::string named = path + ": ";
  if (why.compare(0, named.size(), named) == 0) why.erase(0, named.size());
  return false;
}

bool answeredVersion(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    // Stopping here lets a file named --version be given after "--".
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", name, PX730_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace px::tools
