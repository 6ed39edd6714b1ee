// The demonstration instrument: fixed answers by the first character of the last command,
// kept in replyBuffer between the send and the read.
#include "link/demo_instrument.h"

#include <algorithm>
#include <cmath>

#include "runtime/formatted_io.h"
#include "shell/program.h"

namespace px {

bool DemoInstrument::open(Program&, std::string&) {
  return true;
}

std::string DemoInstrument::sendLine(Program& p, std::string_view command) {
  auto& text = p.replyBuffer.text;
  const size_t n = std::min(command.size(), static_cast<size_t>(kCommandLength));
  std::fill(text.begin(), text.begin() + kCommandLength, ' ');
  std::copy_n(command.begin(), n, text.begin());
  // What a real line would have carried, for the log.
  return framedCommand(command);
}

std::string DemoInstrument::readLine(Program& p) {
  auto& text = p.replyBuffer.text;
  const char first = text[0];
  std::fill(text.begin(), text.begin() + kCommandLength, ' ');
  const std::string answer = demoAnswer(p, first);
  std::copy_n(answer.begin(), std::min(answer.size(), static_cast<size_t>(kCommandLength)),
              text.begin());
  return answer;
}

std::string demoAnswer(Program& p, char c) {
  switch (c) {
    case 'a':
      return "0";
    case 'b':
      return "0";
    case 'd':
      return "1";
    case 'e':
      return "1";
    case 'f':
      return "1.25E3";
    case 'g':
      return "9";
    case 'l':
      return "0";
    case 'o':
      return "1.2E-2";
    case 'p':
      return "45.0";
    case 't':
      return "1";
    case 'x':
      return "5.503";
    case 'y':
      return "0";
    case 'q': {
      // The tick handler may call this too: the flag goes back to what it was.
      const uint8_t wasBusy = p.scan.foregroundBusy;
      p.scan.foregroundBusy = 1;
      const int32_t n = p.store.elapsedTicks;
      const float value = 4.0e-6f * std::sin(0.16f * static_cast<float>(n));
      std::string field = formatItems("(e10.3)", {value});
      p.scan.foregroundBusy = wasBusy;
      return field;
    }
    default:
      return "";
  }
}

std::unique_ptr<Transport> makeDemoInstrument() {
  return std::make_unique<DemoInstrument>();
}

}  // namespace px
