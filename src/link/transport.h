// A transport carries one command line to the lock-in and one reply line back: RS-232 on
// COM1 or COM2, GPIB through one of three cards, or the demonstration instrument. Each is
// built with what it needs (its device or card, its addresses, the reply buffer, the waits)
// and reports how an exchange ended; what a lost link means for the program is decided
// above the command layer.
#pragma once

#include <string>
#include <string_view>

namespace px {

// How a send or a read ended. Anything but kDone means the link is lost.
enum class LinkOutcome {
  kDone,
  kTimedOut,  // the time bound ran out (no answer, a chip that never got ready, a reply
              // that never ended)
  kLineGone,  // the line went away: a hang-up, an I/O error, the end of the file
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Opens the line. False with a reason (naming the device) when it cannot be opened.
  virtual bool open(std::string& error) = 0;
  // Sends the command: its characters up to the first '$', blanks skipped, then a CR.
  // sent: the characters that went out (without the CR), for the log.
  virtual LinkOutcome sendLine(std::string_view command, std::string& sent) = 0;
  // Reads one reply into the reply buffer. received: the reply as received (without the
  // CR), for the log.
  virtual LinkOutcome readLine(std::string& received) = 0;
};

// The line a selector names. Selector values outside 1..6 name COM2, in the open, the send
// and the read alike.
enum class TransportKind { kCom1, kNiGpib, kCec9914, kDemo, kCec7210, kCom2 };
TransportKind transportKindFor(int selector);
// "RS-232 on COM1", "GPIB (NEC uPD7210 card)", ...: for console texts.
std::string_view transportName(TransportKind kind);

// Framing shared by every transport: the characters of a command that go on the line, those
// before the first '$' with the blanks left out. The CR that ends the line is not included.
std::string framedCommand(std::string_view command);
constexpr char kCarriageReturn = '\r';

// The time bound for a reply (and for a send) in ms: PX730_REPLY_TIMEOUT_MS's value when it
// is a whole number above 0 (at most an hour), else the default. text is null when the
// setting is not there.
constexpr int kDefaultReplyTimeoutMs = 500;
int replyTimeoutMsFrom(const char* text);

}  // namespace px
