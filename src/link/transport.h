// A transport carries one command line to the lock-in and one reply line back: RS-232 on
// COM1 or COM2, GPIB through one of three cards, or the demonstration instrument. The
// transport is chosen once from the configuration's selector.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace px {

struct Program;

class Transport {
 public:
  virtual ~Transport() = default;
  // Opens the line. False with a reason (naming the device) when it cannot be opened.
  virtual bool open(Program& p, std::string& error) = 0;
  // Sends the command: its characters up to the first '$', blanks skipped, then a CR.
  // Returns the characters that went out (without the CR), for the log.
  virtual std::string sendLine(Program& p, std::string_view command) = 0;
  // Reads one reply into the program's replyBuffer. Returns the reply as received (no CR),
  // for the log. A wait that runs out calls LinkLost, which does not return.
  virtual std::string readLine(Program& p) = 0;
};

// The transport for a selector: 1 COM1, 2 NI GPIB, 3 CEC 9914, 4 demonstration,
// 5 CEC 7210, 6 and any other value COM2. Null when that transport is not available.
std::unique_ptr<Transport> makeTransport(int selector, std::string& error);

}  // namespace px
