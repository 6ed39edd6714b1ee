// Whole-file reads and atomic writes for the command-line tools, and their --version.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace px::tools {

// Reads the whole file into bytes, refusing a folder ("is a folder, not KIND") and anything
// longer than maxBytes ("longer than LONGER (at most N bytes)") without reading more than
// one byte past that bound, also from a device or a pipe. False with the reason in why.
bool readWholeFile(const std::string& path, size_t maxBytes, const std::string& kind,
                   const std::string& longer, std::string& bytes, std::string& why);

// Writes all of text to fd, going on after an interrupted write.
bool writeAll(int fd, std::string_view text);

// Writes bytes to path as every save of the programs does (atomicReplace: a temporary file
// beside it, flushed and renamed over it), so that a failed write leaves any earlier file of
// that name as it was. False with the system's reason in why.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& why);

// True when an argument before any "--" is --version; "NAME VERSION" (the project's
// version) has then been written to standard output.
bool answeredVersion(int argc, char** argv, const char* name);

}  // namespace px::tools
