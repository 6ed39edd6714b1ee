// The status poll of the tick handler: the thirteen setting queries, sent one per poll step
// from pollIndex 12 down to 0, and how each reply is stored into LockinState.
#include "acquisition/status_poll.h"

#include <algorithm>
#include <string_view>

#include "core/program.h"
#include "link/lockin_link.h"

namespace px {

namespace {

// Thirteen 3-character fields, in pollIndex order; a 2-character command is followed by a
// blank, which is not sent.
constexpr std::string_view kPollCommands = "f$ p$ t1$t2$g$ b$ l1$l2$d$ e$ a$ y2$y4$";
constexpr int kLastPollIndex = 12;

// Replaces the first n characters of stored by the reply's when any of the first compared
// characters differ; true when they did.
template <size_t N>
bool storeTextIfChanged(std::array<char, N>& stored, const ReplyBuffer& reply, size_t compared) {
  const auto& text = reply.text;
  if (std::equal(text.begin(), text.begin() + static_cast<long>(compared), stored.begin())) {
    return false;
  }
  std::copy_n(text.begin(), N, stored.begin());
  return true;
}

// A digit reply less the given base (30h: "0" is 0; 2Fh: "0" is 1) into value; the flag is
// set when the value changes. A reply that is not a digit leaves the value as it was, so
// that a garbled line never puts an index outside its table.
void storeDigit(Program& p, int16_t& value, int base, int flag) {
  const char c = p.replyBuffer.text[0];
  if (c < '0' || c > '9') return;
  const auto n = static_cast<int16_t>(c - base);
  if (n == value) return;
  value = n;
  if (flag >= 0) p.lockin.changed[static_cast<size_t>(flag)] = 1;
}

void applyReply(Program& p, int index) {
  LockinState& s = p.lockin;
  const ReplyBuffer& r = p.replyBuffer;
  auto flag = [&s](int field) { s.changed[static_cast<size_t>(field)] = 1; };
  constexpr int kNoFlag = -1;
  switch (index) {
    case 0:
      if (storeTextIfChanged(s.frequencyText, r, 6)) flag(kFieldFrequency);
      break;
    case 1:
      if (storeTextIfChanged(s.phaseText, r, 4)) flag(kFieldPhase);
      break;
    case 2:
      if (storeTextIfChanged(s.tc1Text, r, 2)) flag(kFieldTc1);
      break;
    case 3:
      storeDigit(p, s.tc2, 0x2F, kFieldTc2);
      break;
    case 4:
      if (storeTextIfChanged(s.sensitivityText, r, 2)) flag(kFieldSensitivity);
      break;
    case 5:
      storeDigit(p, s.bandpass, 0x30, kFieldBandpass);
      break;
    case 6:
      storeDigit(p, s.lineFilter, 0x30, kFieldLineFilter);
      break;
    case 7:
      storeDigit(p, s.lineFilter2, 0x30, kFieldLineFilter2);
      break;
    case 8:
      storeDigit(p, s.dynamicReserve, 0x2F, kFieldDynamicReserve);
      break;
    case 9:
      storeDigit(p, s.expand, 0x2F, kFieldExpand);
      break;
    case 10:
      storeDigit(p, s.rel, 0x2F, kFieldRel);
      break;
    case 11:
      storeDigit(p, s.unlocked, 0x30, kNoFlag);
      break;
    default:
      storeDigit(p, s.overload, 0x30, kNoFlag);
      break;
  }
}

}  // namespace

void pollStep(Program& p) {
  ScanState& s = p.scan;
  s.pollCountdown = static_cast<uint8_t>(s.pollCountdown - 1);
  if (s.pollCountdown != 0) return;
  s.pollCountdown = static_cast<uint8_t>(s.pollDivider & 0xFF);
  const int index = std::clamp<int>(s.pollIndex, 0, kLastPollIndex);
  SendCommand(p, kPollCommands.substr(static_cast<size_t>(3 * index), 3));
  ReadReply(p);
  applyReply(p, index);
  s.pollIndex = static_cast<int16_t>(index == 0 ? kLastPollIndex : index - 1);
}

}  // namespace px
