// The command layer over the chosen transport: sending and reading with their log lines, the
// queries with their conversions, the setting, phase and D/A command texts, the greeting,
// and the stop when the link is lost.
#include "link/lockin_link.h"

#include <cstring>

#include "acquisition/scan_engine.h"
#include "link/lockin_panel.h"
#include "platform/platform.h"
#include "runtime/formatted_io.h"
#include "shell/program.h"
#include "shell/screen_helpers.h"
#include "shell/widgets.h"

namespace px {

namespace {

// Replies are read as numbers from their first 14 (reals) or 2 (integers) characters.
constexpr size_t kRealWidth = 14;
constexpr size_t kIntegerWidth = 2;

std::string_view replyText(const Program& p, size_t width) {
  return std::string_view(p.replyBuffer.text.data(), width);
}

// A reply the number reader cannot read gives 0, as blanks do.
float realOfReply(const Program& p) {
  float v = 0;
  if (!readReal("(bn,f14.0)", replyText(p, kRealWidth), v)) v = 0;
  return v;
}

int16_t integerOfReply(const Program& p) {
  int32_t n = 0;
  if (!readInteger("(bn,i2)", replyText(p, kIntegerWidth), n)) n = 0;
  return static_cast<int16_t>(n);
}


}  // namespace

bool startTransport(Program& p, std::string& error) {
  p.transport = makeTransport(p.link.transportSelector, error);
  if (!p.transport) return false;
  return p.transport->open(p, error);
}

void greetLockin(Program& p) {
  beginForegroundWork(p);
  SendCommand(p, "$");
  SendCommand(p, "$");
  SendCommand(p, "w0;j13$");
  SendCommand(p, "b$");
  // A reply left over from before (a reading, say) is skipped.
  do {
    ReadReply(p);
  } while (p.replyBuffer.text[0] != '0' && p.replyBuffer.text[0] != '1');
  endForegroundWork(p);
}

void SendCommand(Program& p, std::string_view text) {
  const std::string sent = p.transport->sendLine(p, text);
  p.platform.log().send(sent);
}

void ReadReply(Program& p) {
  const std::string reply = p.transport->readLine(p);
  p.platform.log().reply(reply);
}

void QueryReal(Program& p, std::string_view command, float& value) {
  beginForegroundWork(p);
  SendCommand(p, command);
  ReadReply(p);
  value = realOfReply(p);
  endForegroundWork(p);
}

void QueryInteger(Program& p, std::string_view command, int16_t& value) {
  beginForegroundWork(p);
  SendCommand(p, command);
  ReadReply(p);
  value = integerOfReply(p);
  endForegroundWork(p);
}

void SendSetting(Program& p, std::string_view head, int n) {
  beginForegroundWork(p);
  std::string work(head.substr(0, 3));
  work.resize(3, ' ');
  work += formatItems("(i2)", {static_cast<int32_t>(n)});
  work += '$';
  SendCommand(p, work);
  endForegroundWork(p);
}

void SendPhase(Program& p, float phase, bool show) {
  beginForegroundWork(p);
  std::string field = formatItems("(f7.2)", {phase});
  endForegroundWork(p);
  field.resize(7, ' ');
  if (show) DrawPhaseValue(p, field);
  // One decimal, cut from the two-decimal field.
  const std::string command = "p" + field.substr(0, 6) + "$";
  beginForegroundWork(p);
  SendCommand(p, command);
  endForegroundWork(p);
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

void LinkLost(Program& p) {
  removeTimerHooks(p);
  for (int i = 0; i < 5; ++i) {
    p.platform.Beep();
    TimedPause(p, 0.2f);
  }
  LeaveGraphics(p);
  p.platform.console("Communication with the LA320 has been lost!");
  p.platform.console("");
  p.platform.console(" Please check the connection and try again");
  p.platform.exit(1);
}

}  // namespace px
