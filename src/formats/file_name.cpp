// The name rule of the data and settings files.
#include "formats/file_name.h"

#include <cctype>

namespace px {

namespace {

constexpr std::string_view kExtensions = ".lia.lid";  // the two 4-character fields
constexpr size_t kTypedLength = 20;
constexpr size_t kNameLength = 8;
constexpr size_t kFieldLength = 14;

bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The characters that end a name part: a blank and "." as ever, the path separators so that
// the name stays a plain name in the drive's folder, and NUL.
bool endsName(char c) {
  return c == ' ' || c == '.' || c == '/' || c == '\\' || c == '\0';
}

}  // namespace

std::string_view fileExtension(FileKind kind) {
  return kExtensions.substr(kind == FileKind::kSettings ? 0 : 4, 4);
}

std::string FileName::field() const {
  std::string f = dosName.substr(0, kFieldLength);
  f.resize(kFieldLength, ' ');
  return f;
}

FileName buildFileName(std::string_view typed, FileKind kind, char dataDrive) {
  typed = typed.substr(0, kTypedLength);
  FileName out;
  std::string_view rest = typed;
  char drive = dataDrive;
  if (typed.size() >= 2 && typed[1] == ':') {
    drive = typed[0];
    out.driveTyped = true;
    rest = typed.substr(2);
  }
  out.driveValid = isLetter(drive);
  out.drive = out.driveValid ? upper(drive) : drive;
  rest = rest.substr(0, kNameLength);
  size_t n = 0;
  while (n < rest.size() && !endsName(rest[n])) ++n;
  out.name = std::string(rest.substr(0, n));
  out.dosName = std::string(1, out.drive) + ":" + out.name + std::string(fileExtension(kind));
  return out;
}

}  // namespace px
