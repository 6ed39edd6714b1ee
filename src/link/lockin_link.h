// The command layer: every exchange with the lock-in goes through SendCommand and
// ReadReply over the transport chosen at start-up; the other operations combine an
// exchange with its conversion. Commands are texts ended by '$', often several back to back
// ("s1$q$s0$"); a call sends only the first.
//
// When a transport reports the link lost, the layer calls the program's link-lost hook
// (once) and from then on sends nothing: a send does nothing and a reply reads blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct Program;

// Two empty commands, "w0;j13" and "b", then replies until one begins with "0" or "1".
void greetLockin(Program& p);

void SendCommand(Program& p, std::string_view text);
void ReadReply(Program& p);
void QueryReal(Program& p, std::string_view command, float& value);
void QueryInteger(Program& p, std::string_view command, int16_t& value);
// head: 3 characters ("  g", "t1,"); n written with "(i2)".
void SendSetting(Program& p, std::string_view head, int n);
// The phase written with "(f7.2)" (7 characters), as the panel shows it.
std::string phaseField(Program& p, float phase);
// Sends "p" and the first 6 characters of that field: one decimal, cut, not rounded. (The
// phase setting's SendPhase shows the field on the panel first.)
void SendPhaseField(Program& p, std::string_view field);
// Converts replyBuffer as a real and stores the value in place of its first four characters.
void ConvertReply(Program& p);
float convertedReply(const Program& p);  // the value ConvertReply stored
// The conversions of a reply as the buffer holds it: its first 14 characters read as a real
// with "(bn,f14.0)", its first 2 as an integer with "(bn,i2)" (a buffer shorter than that
// reads as if blank-filled). False when the number reader cannot read them; the value is
// then 0, as blanks give.
bool realOfReplyText(std::string_view buffer, float& value);
bool integerOfReplyText(std::string_view buffer, int16_t& value);
// A D/A command text: "X5," or "X6,", the value, "$" (11 characters).
using DacCommand = std::array<char, 11>;
// Fills the value of a D/A command text from a count of 2.5 mV: characters 4..11, sign,
// two digits of volts, ".", two digits of hundredths, the thousandths digit, and the "$".
void FormatDacValue(int16_t v, DacCommand& text);

}  // namespace px
