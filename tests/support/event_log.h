// Reading a --log file back: its events with their times, the samples, and the commands
// sent to the instrument.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace px::testing {

struct LogEvent {
  double time = 0;
  std::string text;  // "send \"q\"", "sample 3 4 1.2e-06 - -", ...
};

inline std::vector<LogEvent> readLogEvents(const std::filesystem::path& path) {
  std::vector<LogEvent> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    out.push_back({std::atof(line.substr(0, space).c_str()), line.substr(space + 1)});
  }
  return out;
}

// The events' texts alone.
inline std::vector<std::string> eventTexts(const std::vector<LogEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.text);
  return out;
}

struct LoggedSample {
  int index = 0;
  long ticks = 0;
  std::string v1, v2, v3;  // as logged; "-" for an empty trace
  double time = 0;
};

// A "sample I TICKS V1 V2 V3" event.
inline bool parseSample(const LogEvent& e, LoggedSample& s) {
  if (e.text.rfind("sample ", 0) != 0) return false;
  std::istringstream in(e.text.substr(7));
  s.time = e.time;
  return static_cast<bool>(in >> s.index >> s.ticks >> s.v1 >> s.v2 >> s.v3);
}

inline std::vector<LoggedSample> loggedSamples(const std::vector<LogEvent>& events) {
  std::vector<LoggedSample> out;
  for (const auto& e : events) {
    LoggedSample s;
    if (parseSample(e, s)) out.push_back(s);
  }
  return out;
}

// The command of a `send "..."` event, or "" for other events.
inline std::string sentCommand(const LogEvent& e) {
  if (e.text.rfind("send \"", 0) != 0 || e.text.size() < 7) return "";
  return e.text.substr(6, e.text.size() - 7);
}

}  // namespace px::testing
