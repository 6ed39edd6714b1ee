// Reading PX730.CFG: record 1 "(4i5,a1)", record 2 "(4i5)", record 3 "(5i5)". A record
// shorter than its format reads as if padded with blanks, and a blank field reads as 0,
// as formatted input does; letters in a number field, a missing record or a colour number
// the display does not have are refused.
#include "shell/configuration.h"

#include <cstdint>
#include <limits>

#include "platform/dos_services.h"
#include "runtime/formatted_io.h"

namespace px {

namespace {

constexpr const char* kFileName = "PX730.CFG";

std::string recordName(int record) { return std::string(kFileName) + " record " + std::to_string(record); }

// Reads the count five-column integer fields at the start of a record.
bool readFields(const std::string& line, int record, int count, std::vector<int32_t>& values,
                std::string& error) {
  // Padding to 5 * count characters gives each substr below a full five-character field; on a
  // shorter line a start past the end would throw. A longer line keeps its tail, which the loop
  // doesn't look at.
  std::string padded = line;
  if (padded.size() < static_cast<size_t>(5 * count)) padded.resize(5 * count, ' ');
  // Cleared here because parseConfigRecords passes the same vector for each record, and its checks
  // rely on the indexes starting at 0.
  values.clear();
  for (int i = 0; i < count; ++i) {
    // For i = 2 this takes offsets 10 to 14, which the message reports as field 3, columns 11-15.
    std::string field = padded.substr(static_cast<size_t>(5 * i), 5);
    int32_t v = 0;
    if (!readInteger("(i5)", field, v)) {
      error = recordName(record) + ": field " + std::to_string(i + 1) + " (columns " +
              std::to_string(5 * i + 1) + "-" + std::to_string(5 * i + 5) + ", \"" + field +
              "\") is not a whole number";
      return false;
    }
    values.push_back(v);
  }
  return true;
}

// The test is made on the 32-bit value, before the cast to int16_t could change it: 40000 is
// refused here.
bool fitsInt16(int32_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

bool checkInt16(const std::vector<int32_t>& values, int record, std::string& error) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (!fitsInt16(values[i])) {
      error = recordName(record) + ": field " + std::to_string(i + 1) + " (" +
              std::to_string(values[i]) + ") is out of range";
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseConfigRecords(const std::vector<std::string>& lines, LinkConfig& config,
                        std::string& error) {
  // Makes lines[0] to lines[2] valid for the code below and names the lowest missing record; lines
  // after the third are ignored.
  for (int record = 1; record <= 3; ++record) {
    if (lines.size() < static_cast<size_t>(record)) {
      error = recordName(record) + " is missing";
      return false;
    }
  }
  // Filled in locally and copied to config only at the end, so a refused record leaves the
  // caller's config as it was.
  LinkConfig c;
  std::vector<int32_t> v;

  // The || matters: the range check runs only once all four fields have been read.
  if (!readFields(lines[0], 1, 4, v, error) || !checkInt16(v, 1, error)) return false;
  c.transportSelector = static_cast<int16_t>(v[0]);
  c.computerAddress = static_cast<int16_t>(v[1]);
  c.lockinTalkAddress = static_cast<int16_t>(v[2]);
  c.lockinListenAddress = static_cast<int16_t>(v[3]);
  // Index 20 is column 21, just after four five-column fields. It is taken from the unpadded line,
  // hence the length test.
  c.dataDrive = lines[0].size() > 20 ? lines[0][20] : ' ';

  if (!readFields(lines[1], 2, 4, v, error)) return false;
  // Only field 4 is cast to 16 bits below, so only it is range-checked.
  if (!fitsInt16(v[3])) {
    error = recordName(2) + ": field 4 (" + std::to_string(v[3]) + ") is out of range";
    return false;
  }
  c.cardSegment = v[0];
  c.cecPortBase = v[1];
  c.niPortBase = v[2];
  c.niCardType = static_cast<int16_t>(v[3]);

  if (!readFields(lines[2], 3, 5, v, error)) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (v[i] < 0 || v[i] > 15) {
      error = recordName(3) + ": colour " + std::to_string(v[i]) + " is outside 0..15";
      return false;
    }
    c.colorTable[i] = static_cast<int16_t>(v[i]);
  }
  config = c;
  return true;
}

bool readConfigFile(DosServices& dos, LinkConfig& config, std::string& error) {
  DosReader reader;
  std::string openError;
  if (!reader.open(dos.resolve(kFileName), openError)) {
    error = std::string(kFileName) + ": " + openError;
    return false;
  }
  // A file with fewer than three lines is passed on as it is, and parseConfigRecords reports the
  // missing record.
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 3 && reader.readLine(line)) lines.push_back(line);
  return parseConfigRecords(lines, config, error);
}

}  // namespace px
