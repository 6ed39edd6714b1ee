// What happens when the link to the lock-in is lost: the program's hook for the command
// layer's report.
#pragma once

#include <string>

namespace px {

struct Program;

// No more samples or polls; five beeps with short pauses; back to the text screen; the
// console says that the link is lost; the program ends with status 1. A stop asked for
// meanwhile (a signal, a closed window) ends it the same way.
// deviceLine: what was tried, said after the lost-link text (none when empty).
[[noreturn]] void LinkLost(Program& p, const std::string& deviceLine = "");

}  // namespace px
