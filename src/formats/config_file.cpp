// PX730.CFG as bytes: the three records read with their fixed-column formats and checked
// field by field, and written the same way.
#include "formats/config_file.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "numeric_io/formatted_io.h"

namespace px {

namespace {

std::string recordName(int record) {
  return std::string(kConfigFileName) + " record " + std::to_string(record);
}

// A damaged field as the message shows it: printable characters as they are, others as
// \xNN, so that nothing raw reaches the terminal or the log.
std::string shown(std::string_view field) {
  std::string out;
  for (unsigned char c : field) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The records at the start of the file, one after the other: lines ended by LF (a CR
// before it is dropped); the last may end with the file.
class Records {
 public:
  explicit Records(std::string_view bytes) : bytes_(bytes) {}
  // Record n (1, 2, 3 in turn). False with a message when it is missing or longer than a
  // record may be.
  bool next(int n, std::string_view& line, std::string& error) {
    if (at_ >= bytes_.size()) {
      error = recordName(n) + " is missing";
      return false;
    }
    const size_t lf = bytes_.find('\n', at_);
    const size_t end = lf == std::string_view::npos ? bytes_.size() : lf;
    line = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxConfigRecordLength) {
      error = recordName(n) + " is longer than " + std::to_string(kMaxConfigRecordLength) +
              " characters";
      return false;
    }
    return true;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Reads the count five-column integer fields at the start of a record.
bool readFields(std::string_view line, int record, int count, std::vector<int32_t>& values,
                std::string& error) {
  std::string padded(line);
  if (padded.size() < static_cast<size_t>(5 * count)) padded.resize(5 * count, ' ');
  values.clear();
  for (int i = 0; i < count; ++i) {
    const std::string field = padded.substr(static_cast<size_t>(5 * i), 5);
    int32_t v = 0;
    if (!readInteger("(i5)", field, v)) {
      error = recordName(record) + ": field " + std::to_string(i + 1) + " (columns " +
              std::to_string(5 * i + 1) + "-" + std::to_string(5 * i + 5) + ", \"" + shown(field) +
              "\") is not a whole number";
      return false;
    }
    values.push_back(v);
  }
  return true;
}

bool fitsInt16(int32_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

bool checkInt16(const std::vector<int32_t>& values, size_t first, size_t last, int record,
                std::string& error) {
  for (size_t i = first; i <= last; ++i) {
    if (!fitsInt16(values[i])) {
      error = recordName(record) + ": field " + std::to_string(i + 1) + " (" +
              std::to_string(values[i]) + ") is out of range";
      return false;
    }
  }
  return true;
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool parseConfigFile(std::string_view bytes, LinkConfig& config, std::string& error) {
  Records records(bytes);
  std::string_view line;
  LinkConfig c;
  std::vector<int32_t> v;

  if (!records.next(1, line, error)) return false;
  if (!readFields(line, 1, 4, v, error) || !checkInt16(v, 0, 3, 1, error)) return false;
  c.transportSelector = static_cast<int16_t>(v[0]);
  c.computerAddress = static_cast<int16_t>(v[1]);
  c.lockinTalkAddress = static_cast<int16_t>(v[2]);
  c.lockinListenAddress = static_cast<int16_t>(v[3]);
  // The drive letter names a folder: anything but a letter would join a path in ways it
  // must not.
  const char drive = line.size() > 20 ? line[20] : ' ';
  if (!isDriveLetter(drive)) {
    error = recordName(1) + ": the data drive (column 21, \"" + shown(std::string_view(&drive, 1)) +
            "\") is not a letter A-Z";
    return false;
  }
  c.dataDrive = drive;

  if (!records.next(2, line, error)) return false;
  if (!readFields(line, 2, 4, v, error) || !checkInt16(v, 3, 3, 2, error)) return false;
  c.cardSegment = v[0];
  c.cecPortBase = v[1];
  c.niPortBase = v[2];
  c.niCardType = static_cast<int16_t>(v[3]);

  if (!records.next(3, line, error)) return false;
  if (!readFields(line, 3, 5, v, error)) return false;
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

std::array<int16_t, 5> configColorTable(int highestColor) {
  if (highestColor == 1) return {0, 1, 1, 1, 1};
  return {0, 15, 10, 11, 14};
}

int32_t niPortBaseFor(int16_t cardType) {
  switch (cardType) {
    case 0:
      return 0x2B8;  // PC2
    case 1:
      return 0x2E1;  // PC2A
    case 2:
      return 0x280;  // PC3
    default:
      return 0;
  }
}

std::string formatConfigRecords(const LinkConfig& c) {
  const char drive[1] = {c.dataDrive};
  std::string out;
  out += formatItems("(4i5,a1)", {int32_t{c.transportSelector}, int32_t{c.computerAddress},
                                  int32_t{c.lockinTalkAddress}, int32_t{c.lockinListenAddress},
                                  std::string_view(drive, 1)});
  out += "\r\n";
  out += formatItems("(4i5)", {c.cardSegment, c.cecPortBase, c.niPortBase, int32_t{c.niCardType}});
  out += "\r\n";
  const auto& t = c.colorTable;
  out += formatItems("(5i5)",
                     {int32_t{t[0]}, int32_t{t[1]}, int32_t{t[2]}, int32_t{t[3]}, int32_t{t[4]}});
  out += "\r\n";
  return out;
}

}  // namespace px
