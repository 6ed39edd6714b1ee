// The demonstration instrument (selector 4): no line at all. A send leaves the command in
// replyBuffer; the read that follows answers by the command's first character with a fixed
// value, and "q" with a slow sine of the scan clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"

namespace px {

class DemoInstrument : public Transport {
 public:
  // Characters of replyBuffer the instrument uses to remember the command, and blanks
  // before it answers.
  static constexpr int kCommandLength = 20;

  bool open(Program& p, std::string& error) override;
  std::string sendLine(Program& p, std::string_view command) override;
  std::string readLine(Program& p) override;
};

std::unique_ptr<Transport> makeDemoInstrument();

// The answer to a command beginning with c; "q" is 4e-6 * sin(0.16 * scan clock) written
// with "(e10.3)". Empty for a character the instrument does not know (upper case included).
std::string demoAnswer(Program& p, char c);

}  // namespace px
