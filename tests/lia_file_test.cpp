// The settings file's 64-byte record: written field by field at the layout's offsets (read
// back with the test's own reader), the date and time of saving with the year modulo 100,
// and the checks that refuse a file of another length or with a value outside its range
// while they leave the record as it was.
#include "formats/lia_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/lia_builder.h"

namespace px {
namespace {

using testing::buildLia;
using testing::LiaFields;
using testing::readLia;

// Checks encodeLia, stampLia and decodeLia against a second description of the record, the support
// code's LiaFields with buildLia and readLia. The encode tests fill a LiaRecord, encode it and
// read the bytes back with readLia; the decode tests go the other way, from LiaFields through
// buildLia into decodeLia. Neither direction checks the codec with its own other half, so an
// offset wrong in both halves would still show. distinctRecord supplies the record to write, and
// in the refusal test the contents that must survive. Text fields are compared at full width, so
// their trailing blanks count too.
template <size_t N>
std::string str(const std::array<char, N>& a) {
  return std::string(a.data(), N);
}

// The blanks go in first, so a short text ends padded, with no NUL after it, and one longer than N
// is cut: "AB" in ten characters becomes AB and eight blanks.
template <size_t N>
void set(std::array<char, N>& a, const std::string& text) {
  a.fill(' ');
  for (size_t i = 0; i < N && i < text.size(); ++i) a[i] = text[i];
}

// Every field a value of its own, none equal to a neighbour's.
LiaRecord distinctRecord() {
  LiaRecord r;
  r.sensitivity = 23;
  r.phase = -179.95f;
  r.tc1 = 11;
  r.tc2 = 3;
  r.bandpass = 1;
  r.lineFilter = 0;
  r.lineFilter2 = 1;
  r.dynamicReserve = 2;
  r.expand = 2;
  r.rel = 1;
  r.offset = -3.5e-4f;
  set(r.saveDate, "12-30-26  ");
  set(r.saveTime, "09:00:00  ");
  // The digits stay within -9..99, the span the decoder takes, with both of its ends present.
  r.sValue = 7;
  r.oValue = 0;
  r.mValue = -9;
  r.rValue = 99;
  set(r.offsetText, "ABCDEFGHIJ");
  return r;
}

TEST(LiaEncode, TheRecordIsSixtyFourBytesWithEveryFieldAtItsOffset) {
  const std::string bytes = encodeLia(distinctRecord());
  // Stops the test on a wrong length, because the checks below index bytes up to 51.
  ASSERT_EQ(bytes.size(), 64u);
  const LiaFields f = readLia(bytes);
  EXPECT_EQ(f.sensitivity, 23);
  // Exact comparison is right for these floats: the same literal goes in, and a stored float must
  // come back bit for bit.
  EXPECT_EQ(f.phase, -179.95f);
  EXPECT_EQ(f.tc1, 11);
  EXPECT_EQ(f.tc2, 3);
  EXPECT_EQ(f.bandpass, 1);
  EXPECT_EQ(f.lineFilter, 0);
  EXPECT_EQ(f.lineFilter2, 1);
  EXPECT_EQ(f.dynamicReserve, 2);
  EXPECT_EQ(f.expand, 2);
  EXPECT_EQ(f.rel, 1);
  EXPECT_EQ(f.offset, -3.5e-4f);
  EXPECT_EQ(f.saveDate, "12-30-26  ");
  EXPECT_EQ(f.saveTime, "09:00:00  ");
  EXPECT_EQ(f.sValue, 7);
  EXPECT_EQ(f.oValue, 0);
  EXPECT_EQ(f.mValue, -9);
  EXPECT_EQ(f.rValue, 99);
  EXPECT_EQ(f.offsetText, "ABCDEFGHIJ");
  // Little-endian: the low byte first.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 23);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0);
  // -9 in 16 bits is 0xFFF7, so F7 comes first and FF after it. The cast matters where char is
  // signed: without it the byte would compare as -9, not 247.
  EXPECT_EQ(static_cast<uint8_t>(bytes[50]), 0xF7);  // -9
  EXPECT_EQ(static_cast<uint8_t>(bytes[51]), 0xFF);
}

TEST(LiaEncode, TheDateAndTimeOfSavingHaveTwoDigitsEachAndTheYearModulo100) {
  struct Case {
    CivilTime saved;
    const char* date;
    const char* time;
  };
  // Month comes before day, and 2105 modulo 100 is 5, which has to be written as "05". None of
  // these dates or times is the one distinctRecord holds, so a stamp that wrote nothing would
  // fail.
  const Case cases[] = {
      {{1999, 12, 31, 23, 59, 59, 0}, "12-31-99  ", "23:59:59  "},
      {{2000, 1, 2, 3, 4, 5, 0}, "01-02-00  ", "03:04:05  "},
      {{2031, 7, 4, 13, 45, 9, 0}, "07-04-31  ", "13:45:09  "},
      {{2105, 10, 9, 0, 0, 0, 0}, "10-09-05  ", "00:00:00  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    LiaRecord r = distinctRecord();
    stampLia(r, c.saved);
    const LiaFields f = readLia(encodeLia(r));
    EXPECT_EQ(f.saveDate, c.date);
    EXPECT_EQ(f.saveTime, c.time);
  }
}

// The expected values are the defaults of LiaFields written out by hand; a change of those
// defaults has to be repeated here.
TEST(LiaDecode, ASoundFileGivesEveryFieldAsTheLayoutHoldsIt) {
  LiaRecord r;
  std::vector<std::string> faults;
  ASSERT_TRUE(decodeLia(buildLia(LiaFields{}), r, faults)) << faults.front();
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(r.sensitivity, 12);
  EXPECT_EQ(r.phase, -45.5f);
  EXPECT_EQ(r.tc1, 7);
  EXPECT_EQ(r.tc2, 2);
  EXPECT_EQ(r.bandpass, 1);
  EXPECT_EQ(r.lineFilter, 0);
  EXPECT_EQ(r.lineFilter2, 1);
  EXPECT_EQ(r.dynamicReserve, 3);
  EXPECT_EQ(r.expand, 2);
  EXPECT_EQ(r.rel, 2);
  EXPECT_EQ(r.offset, 1.25e-3f);
  EXPECT_EQ(str(r.saveDate), "07-04-31  ");
  EXPECT_EQ(str(r.saveTime), "13:45:09  ");
  EXPECT_EQ(r.sValue, 5);
  EXPECT_EQ(r.oValue, 1);
  EXPECT_EQ(r.mValue, -3);
  EXPECT_EQ(r.rValue, 42);
  EXPECT_EQ(str(r.offsetText), "1.250E-03 ");
}

TEST(LiaDecode, ValuesAtTheEndsOfTheirRangesAreTaken) {
  struct Case {
    const char* name;
    std::function<void(LiaFields&)> change;
  };
  // Only the fields a case names are moved; the rest keep the builder's values. That is why the
  // highest codes leave out expand and rel, which already stand at 2.
  const Case cases[] = {
      {"lowest codes",
       [](LiaFields& f) {
         f.sensitivity = 1;
         f.tc1 = 1;
         f.tc2 = 1;
         f.bandpass = f.lineFilter = f.lineFilter2 = 0;
         f.dynamicReserve = 1;
         f.expand = 1;
         f.rel = 1;
         f.sValue = f.mValue = f.rValue = -9;
         f.phase = -360.0f;
       }},
      {"highest codes",
       [](LiaFields& f) {
         f.sensitivity = 24;
         f.tc1 = 11;
         f.tc2 = 3;
         f.dynamicReserve = 3;
         f.sValue = f.mValue = f.rValue = 99;
         f.phase = 360.0f;
       }},
      // With no offset in use the text is whatever memory held at saving; it is not sent.
      {"an unused offset text of NULs",
       [](LiaFields& f) {
         f.oValue = 0;
         // The constructor with a count is needed: a string made from a literal would end at its
         // first NUL and not be ten characters long.
         f.offsetText = std::string(10, '\0');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh fields for each case, so that one case's changes do not reach the next.
    LiaFields f;
    c.change(f);
    LiaRecord r;
    std::vector<std::string> faults;
    EXPECT_TRUE(decodeLia(buildLia(f), r, faults)) << (faults.empty() ? "" : faults.front());
  }
}

TEST(LiaDecode, ADamagedFileIsRefusedWithItsFaultAndTheRecordStaysAsItWas) {
  // Turns an edit of LiaFields into an edit of the byte string, so that field cases and length
  // cases fit in one table.
  const auto field = testing::withFields;
  // Many numeric cases lie one step past an end the test above accepts, such as 0 and 25 around
  // 1..24. 256 has a low byte of zero, so it would pass as 0 if only one byte were read. NaN fails
  // every ordered comparison, so a check that only asks "below the low end or above the high end"
  // would let it through.
  const testing::LiaDamage cases[] = {
      {"63 bytes", [](std::string& b) { b.pop_back(); }},
      {"65 bytes", [](std::string& b) { b += ' '; }},
      {"no bytes", [](std::string& b) { b.clear(); }},
      {"sensitivity 0", field([](LiaFields& f) { f.sensitivity = 0; })},
      {"sensitivity 25", field([](LiaFields& f) { f.sensitivity = 25; })},
      {"tc1 12", field([](LiaFields& f) { f.tc1 = 12; })},
      {"tc1 0", field([](LiaFields& f) { f.tc1 = 0; })},
      {"tc2 4", field([](LiaFields& f) { f.tc2 = 4; })},
      {"bandpass 2", field([](LiaFields& f) { f.bandpass = 2; })},
      {"lineFilter -1", field([](LiaFields& f) { f.lineFilter = -1; })},
      {"lineFilter2 256", field([](LiaFields& f) { f.lineFilter2 = 256; })},
      {"dynamicReserve 0", field([](LiaFields& f) { f.dynamicReserve = 0; })},
      {"expand 3", field([](LiaFields& f) { f.expand = 3; })},
      {"rel 0", field([](LiaFields& f) { f.rel = 0; })},
      {"S 100", field([](LiaFields& f) { f.sValue = 100; })},
      {"O 2", field([](LiaFields& f) { f.oValue = 2; })},
      {"M -10", field([](LiaFields& f) { f.mValue = -10; })},
      {"R 1000", field([](LiaFields& f) { f.rValue = 1000; })},
      {"phase NaN", field([](LiaFields& f) { f.phase = std::numeric_limits<float>::quiet_NaN(); })},
      {"phase 361", field([](LiaFields& f) { f.phase = 361.0f; })},
      {"offset NaN",
       field([](LiaFields& f) { f.offset = std::numeric_limits<float>::quiet_NaN(); })},
      {"date with slashes", field([](LiaFields& f) { f.saveDate = "07/04/31  "; })},
      {"date with a letter", field([](LiaFields& f) { f.saveDate = "07-O4-31  "; })},
      {"time with dashes", field([](LiaFields& f) { f.saveTime = "13-45-09  "; })},
      {"time without its blanks", field([](LiaFields& f) { f.saveTime = "13:45:09xx"; })},
      {"offset text with a second command",
       field([](LiaFields& f) { f.offsetText = "1E-3;g1   "; })},
      {"offset text with the end mark", field([](LiaFields& f) { f.offsetText = "1E-3$     "; })},
      {"offset text with a control byte",
       field([](LiaFields& f) { f.offsetText = "1E-3\r     "; })},
  };
  for (const testing::LiaDamage& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = buildLia(LiaFields{});
    c.damage(bytes);
    // Starts from a filled record rather than a default one, so a decoder that stored some fields
    // before it met the fault would be noticed.
    LiaRecord r = distinctRecord();
    const std::string before = encodeLia(r);
    std::vector<std::string> faults;
    EXPECT_FALSE(decodeLia(bytes, r, faults));
    // One damage gives one fault; a wrong length must not bring a list of field faults with it.
    EXPECT_EQ(faults.size(), 1u);
    EXPECT_EQ(encodeLia(r), before) << "the record was changed";
  }
}

}  // namespace
}  // namespace px
