// The demonstration instrument: fixed answers by the first character of the last command,
// kept in the reply buffer between the send and the read.
#include "link/demo_instrument.h"

#include <algorithm>
#include <cmath>

#include "core/program.h"
#include "core/scan_flags.h"
#include "numeric_io/formatted_io.h"

namespace px {

bool DemoInstrument::open(std::string&) {
  return true;
}

LinkOutcome DemoInstrument::sendLine(std::string_view command, std::string& sent) {
  auto& text = reply_.text;
  const size_t n = std::min(command.size(), static_cast<size_t>(kCommandLength));
  std::fill(text.begin(), text.begin() + kCommandLength, ' ');
  std::copy_n(command.begin(), n, text.begin());
  // What a real line would have carried, for the log.
  sent = framedCommand(command);
  return LinkOutcome::kDone;
}

LinkOutcome DemoInstrument::readLine(std::string& received) {
  auto& text = reply_.text;
  const char first = text[0];
  std::fill(text.begin(), text.begin() + kCommandLength, ' ');
  received = answer(first);
  std::copy_n(received.begin(), std::min(received.size(), static_cast<size_t>(kCommandLength)),
              text.begin());
  return LinkOutcome::kDone;
}

std::string DemoInstrument::answer(char c) {
  switch (c) {
    case 'a':
    case 'b':
    case 'l':
    case 'y':
      return "0";
    case 'd':
    case 'e':
    case 't':
      return "1";
    case 'f':
      return "1.25E3";
    case 'g':
      return "9";
    case 'o':
      return "1.2E-2";
    case 'p':
      return "45.0";
    case 'x':
      return "5.503";
    case 'q': {
      // The tick handler may come here too: the flag goes back to what it was.
      ForegroundWork converting(scan_);
      const float value = 4.0e-6f * std::sin(0.16f * static_cast<float>(store_.elapsedTicks));
      return formatItems("(e10.3)", {value});
    }
    default:
      return "";
  }
}

}  // namespace px
