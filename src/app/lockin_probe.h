// The check of the line to the lock-in that la320term --probe makes: the greeting, then the
// queries of the status poll (frequency, phase, both time constants, sensitivity, the three
// filters, dynamic reserve, expand, Rel, reference lock and overload), each answer put in
// words with its unit. It is the first thing to run when PX730 reports a lost link.
#pragma once

#include <string>
#include <vector>

namespace px {

struct Program;

struct ProbeResult {
  bool answered = false;           // the greeting and every query got a sensible answer
  std::vector<std::string> lines;  // what was learnt, one setting a line
  std::string reason;              // why not, when not answered
};

// Talks to the lock-in through the program's transport and the command layer. A lost link
// ends the probe; the program's link-lost hook must only note the loss (it is called once).
ProbeResult probeLockin(Program& p);

// A value with an SI prefix and the unit: "10 nV", "500 mV", "100 ms", "1 kHz".
std::string withPrefix(double value, const std::string& unit);

// A reply as received, with each character that is not printable as \xNN.
std::string shownReply(const std::string& text);

}  // namespace px
