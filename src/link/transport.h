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

// The line a selector names. Selector values outside 1..6 name COM2, in the open, the send
// and the read alike.
enum class TransportKind { kCom1, kNiGpib, kCec9914, kDemo, kCec7210, kCom2 };
TransportKind transportKindFor(int selector);
// "RS-232 on COM1", "GPIB (NEC uPD7210 card)", ...: for console texts.
std::string_view transportName(TransportKind kind);

// The transport for a selector: 1 COM1, 2 NI GPIB, 3 CEC 9914, 4 demonstration,
// 5 CEC 7210, 6 and any other value COM2. Null, with a reason naming the transport, when
// that transport is not available.
std::unique_ptr<Transport> makeTransport(int selector, std::string& error);

// Framing shared by every transport: the characters of a command that go on the line, those
// before the first '$' with the blanks left out. The CR that ends the line is not included.
std::string framedCommand(std::string_view command);
constexpr char kCarriageReturn = '\r';

}  // namespace px
