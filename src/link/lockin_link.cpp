// The command layer over the chosen transport: sending and reading with their log lines, the
// queries with their conversions, the setting, phase and D/A command texts, the greeting,
// and the report of a lost link.
#include "link/lockin_link.h"

#include <cstring>

#include "core/hooks.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "link/transport.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"

namespace px {

namespace {

// Replies are read as numbers from their first 14 (reals) or 2 (integers) characters.
constexpr size_t kRealWidth = 14;
constexpr size_t kIntegerWidth = 2;

std::string_view replyText(const Program& p, size_t width) {
  return std::string_view(p.replyBuffer.text.data(), width);
}

float realOfReply(const Program& p) {
  float v = 0;
  realOfReplyText(replyText(p, kRealWidth), v);
  return v;
}

int16_t integerOfReply(const Program& p) {
  int16_t n = 0;
  integerOfReplyText(replyText(p, kIntegerWidth), n);
  return n;
}

}  // namespace

// A reply the number reader cannot read gives 0, as blanks do.
bool realOfReplyText(std::string_view buffer, float& value) {
  float v = 0;
  const bool read = readReal("(bn,f14.0)", buffer.substr(0, kRealWidth), v);
  value = read ? v : 0;
  return read;
}

bool integerOfReplyText(std::string_view buffer, int16_t& value) {
  int32_t n = 0;
  const bool read = readInteger("(bn,i2)", buffer.substr(0, kIntegerWidth), n);
  value = read ? static_cast<int16_t>(n) : 0;
  return read;
}

void greetLockin(Program& p) {
  ForegroundWork busy(p);
  SendCommand(p, "$");
  SendCommand(p, "$");
  SendCommand(p, "w0;j13$");
  SendCommand(p, "b$");
  // A reply left over from before (a reading, say) is skipped.
  do {
    ReadReply(p);
  } while (!p.linkGone && p.replyBuffer.text[0] != '0' && p.replyBuffer.text[0] != '1');
}

void SendCommand(Program& p, std::string_view text) {
  if (p.linkGone) return;
  std::string sent;
  if (p.transport->sendLine(text, sent) != LinkOutcome::kDone) {
    reportLinkLost(p);
    return;
  }
  p.platform.log().send(sent);
}

void ReadReply(Program& p) {
  if (p.linkGone) {
    p.replyBuffer.text.fill(' ');
    return;
  }
  std::string received;
  if (p.transport->readLine(received) != LinkOutcome::kDone) {
    reportLinkLost(p);
    return;
  }
  p.platform.log().reply(received);
}

void QueryReal(Program& p, std::string_view command, float& value) {
  ForegroundWork busy(p);
  SendCommand(p, command);
  ReadReply(p);
  value = realOfReply(p);
}

void QueryInteger(Program& p, std::string_view command, int16_t& value) {
  ForegroundWork busy(p);
  SendCommand(p, command);
  ReadReply(p);
  value = integerOfReply(p);
}

void SendSetting(Program& p, std::string_view head, int n) {
  ForegroundWork busy(p);
  std::string work(head.substr(0, 3));
  work.resize(3, ' ');
  work += formatItems("(i2)", {static_cast<int32_t>(n)});
  work += '$';
  SendCommand(p, work);
}

std::string phaseField(Program& p, float phase) {
  std::string field;
  {
    ForegroundWork busy(p);
    field = formatItems("(f7.2)", {phase});
  }
  field.resize(7, ' ');
  return field;
}

void SendPhaseField(Program& p, std::string_view field) {
  std::string command = "p";
  command.append(field.substr(0, 6));
  command += '$';
  ForegroundWork busy(p);
  SendCommand(p, command);
}

void ConvertReply(Program& p) {
  const float v = realOfReply(p);
  std::memcpy(p.replyBuffer.text.data(), &v, sizeof v);
}

float convertedReply(const Program& p) {
  float v;
  std::memcpy(&v, p.replyBuffer.text.data(), sizeof v);
  return v;
}

// The head "X5," or "X6," is left as it is. Thousandths: 2.5 mV rounds up to 3, 7.5 mV to 8;
// a leading volts digit 0 is a blank, and so are both digits when the volts are 0.
void FormatDacValue(int16_t v, DacCommand& text) {
  const int magnitude = v < 0 ? -static_cast<int>(v) : v;
  const int q = magnitude / 4;
  const int r = magnitude % 4;
  static constexpr char kThousandths[4] = {'0', '3', '5', '8'};
  const int volts = q / 100;
  const int hundredths = q % 100;
  text[3] = v < 0 ? '-' : ' ';
  text[4] = volts / 10 == 0 ? ' ' : static_cast<char>('0' + volts / 10);
  text[5] = volts == 0 ? ' ' : static_cast<char>('0' + volts % 10);
  text[6] = '.';
  text[7] = static_cast<char>('0' + hundredths / 10);
  text[8] = static_cast<char>('0' + hundredths % 10);
  text[9] = kThousandths[r];
  text[10] = '$';
}

}  // namespace px
