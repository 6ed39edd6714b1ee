// The file name rule as a table: the drive typed or the data drive, the name cut after 8
// characters or at a blank, ".", "/" or "\", the kind's extension in place of a typed one,
// and the names that name nothing.
#include "formats/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace px {
namespace {

struct NameCase {
  const char* typed;
  FileKind kind;
  char dataDrive;
  const char* dosName;  // as built
  char drive;
  bool driveTyped;
  bool usable;
};

constexpr FileKind kLid = FileKind::kData;
constexpr FileKind kLia = FileKind::kSettings;

TEST(BuildFileName, FollowsTheNameRule) {
  const NameCase cases[] = {
      // Given a plain name, the data drive and the extension of the kind.
      {"RUN1", kLid, 'C', "C:RUN1.lid", 'C', false, true},
      {"RUN1", kLia, 'C', "C:RUN1.lia", 'C', false, true},
      {"run1", kLid, 'A', "A:run1.lid", 'A', false, true},  // the name keeps its case
      // A drive letter and ":" name the drive; a lower-case letter is the same drive.
      {"B:RUN1", kLid, 'C', "B:RUN1.lid", 'B', true, true},
      {"d:x", kLia, 'C', "D:x.lia", 'D', true, true},
      // Eight name characters; the extension follows the eighth.
      {"ABCDEFGH", kLid, 'C', "C:ABCDEFGH.lid", 'C', false, true},
      {"ABCDEFGHIJKL", kLid, 'C', "C:ABCDEFGH.lid", 'C', false, true},
      {"B:ABCDEFGHIJ", kLid, 'C', "B:ABCDEFGH.lid", 'B', true, true},
      // A typed extension gives way to the kind's.
      {"RUN1.DAT", kLid, 'C', "C:RUN1.lid", 'C', false, true},
      {"RUN1.lia", kLid, 'C', "C:RUN1.lid", 'C', false, true},
      {"SET.lid", kLia, 'C', "C:SET.lia", 'C', false, true},
      // The name ends at the first blank: the rest of the 20-character field is ignored.
      {"RUN 1               ", kLid, 'C', "C:RUN.lid", 'C', false, true},
      {"RUN1                ", kLid, 'C', "C:RUN1.lid", 'C', false, true},
      // ... and at a path separator, so that it stays a name in the drive's folder.
      {"C:a/b", kLid, 'B', "C:a.lid", 'C', true, true},
      {"C:a\\b", kLid, 'B', "C:a.lid", 'C', true, true},
      {"x/../../etc/passwd", kLid, 'C', "C:x.lid", 'C', false, true},
      // ":" after the second character is an ordinary name character.
      {"AB:C", kLid, 'C', "C:AB:C.lid", 'C', false, true},
      // Names that name nothing: refused by the caller.
      {"", kLid, 'C', "C:.lid", 'C', false, false},
      {"                    ", kLid, 'C', "C:.lid", 'C', false, false},
      {"C:", kLid, 'B', "C:.lid", 'C', true, false},
      {".x", kLid, 'C', "C:.lid", 'C', false, false},
      {"C:../x", kLid, 'C', "C:.lid", 'C', true, false},
      {"/etc/x", kLid, 'C', "C:.lid", 'C', false, false},
      {"\\x", kLid, 'C', "C:.lid", 'C', false, false},
      {" RUN1", kLid, 'C', "C:.lid", 'C', false, false},
      // A character before ":" that is no drive letter names no drive.
      {"1:RUN1", kLid, 'C', "1:RUN1.lid", '1', true, false},
      {"/:RUN1", kLid, 'C', "/:RUN1.lid", '/', true, false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << c.typed << "\"");
    const FileName n = buildFileName(c.typed, c.kind, c.dataDrive);
    EXPECT_EQ(n.dosName, c.dosName);
    EXPECT_EQ(n.drive, c.drive);
    EXPECT_EQ(n.driveTyped, c.driveTyped);
    EXPECT_EQ(n.usable(), c.usable);
    EXPECT_EQ(n.field(), (std::string(c.dosName) + "              ").substr(0, 14));
  }
}

TEST(BuildFileName, ReadsNoMoreThanTheTwentyTypedCharacters) {
  // Given a text longer than the field: the drive is still read from its start, and what
  // lies past the 20th character plays no part.
  const std::string typed = std::string(19, ' ') + "X:NAME";
  const FileName n = buildFileName(typed, kLid, 'C');
  EXPECT_EQ(n.dosName, "C:.lid");
  EXPECT_FALSE(n.usable());
}

}  // namespace
}  // namespace px
