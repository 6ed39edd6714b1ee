// Autophase and autogain: both talk to the lock-in through the command layer while
// "Calculating: Please Wait" stands in the menu box, wait on TimedPause (<Esc> shortens a
// wait, the procedure goes on), and leave LockinState holding what they set, with the
// changed-flags up so that the panel's refresh draws it.
#include "lockin/autophase_autogain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/lockin_state.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "link/lockin_link.h"
#include "lockin/phase_setting.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr int kLeastSensitive = 24;
// Autogain reads at a short time constant without the post filter: "t1,6" (0.3 s), "t2,0".
constexpr int kAutogainTc1 = 6;
constexpr int kAutogainTc2Digit = 0;
// The limits of the search start at 100 nV full scale.
constexpr int kFirstSearchedRange = 4;
constexpr float kRangeSettleSeconds = 1.0f;
constexpr float kQuadratureSettleSeconds = 0.25f;
constexpr float kDegreesPerRadian = 57.2958f;

void showCalculating(Program& p) {
  ClearMenuBox(p);
  SetTextStyle(p, kStyleNormal);
  DrawText(p, 432, 300, 24, "Calculating: Please Wait");
}

// A code as the status poll keeps its reply: left-aligned in two characters.
void storeCode(std::array<char, 2>& text, int code) {
  char digits[4] = {};
  std::snprintf(digits, sizeof digits, "%-2d", std::clamp(code, 0, 99));
  text = {digits[0], digits[1]};
}

void markChanged(LockinState& l, LockinField f) {
  l.changed[static_cast<size_t>(f)] = 1;
}

// "y4": true when the lock-in reports an overload. The answer is the panel's overload
// indicator from now on, as the poll's would be.
bool overloadReported(Program& p) {
  int16_t status = 0;
  QueryInteger(p, "y4$", status);
  p.lockin.overload = status == 1 ? 1 : 0;
  return status == 1;
}

void sendSensitivity(Program& p, int s) {
  SendSetting(p, "  g", s);
  LockinState& l = p.lockin;
  l.sensitivity = static_cast<int16_t>(s);
  storeCode(l.sensitivityText, s);
  markChanged(l, kFieldSensitivity);
}

// The most sensitive range whose limit lies above the reading, plus one range of headroom
// (at most the least sensitive); the present range when the reading is beyond every limit
// (or is not a number).
int rangeFor(float reading, int expand, int present) {
  const float magnitude = std::fabs(reading);
  const float divisor = 9.0f * static_cast<float>(expand - 1) + 1.0f;
  for (int j = kFirstSearchedRange; j <= kLeastSensitive; ++j) {
    if (sensitivityVolts[static_cast<size_t>(j)] / divisor > magnitude) {
      return std::min(j + 1, kLeastSensitive);
    }
  }
  return present;
}

float readOutput(Program& p) {
  float v = 0;
  QueryReal(p, "q$", v);
  return v;
}

}  // namespace

void Autogain(Program& p) {
  LockinState& l = p.lockin;
  showCalculating(p);

  // Indices outside their tables (a garbled poll) are taken at the nearest end, so that
  // the restore sends settings the instrument takes.
  const int tc1 = std::clamp<int>(l.tc1, 1, 11);
  const int tc2 = std::clamp<int>(l.tc2, 1, 3);
  SendSetting(p, "t1,", kAutogainTc1);
  SendSetting(p, "t2,", kAutogainTc2Digit);
  TimedPause(p, kRangeSettleSeconds);

  const int expand = std::clamp<int>(l.expand, 1, 2);
  int s = std::clamp<int>(l.sensitivity, 1, kLeastSensitive);
  bool done = false;
  for (;;) {
    if (overloadReported(p)) {
      if (s >= kLeastSensitive) {
        ShowMessage(p, msg::kInputTooHigh);
        break;
      }
      ++s;
      sendSensitivity(p, s);
      TimedPause(p, kRangeSettleSeconds);
      continue;
    }
    // Once the range is set, only an overload still moves it.
    if (done) break;
    s = rangeFor(readOutput(p), expand, s);
    sendSensitivity(p, s);
    done = true;
  }

  // The instrument counts post-filter settings from 0, the program from 1.
  SendSetting(p, "t1,", tc1);
  SendSetting(p, "t2,", tc2 - 1);
  // The poll may have seen the short time constant meanwhile: the panel shows them again.
  l.tc1 = static_cast<int16_t>(tc1);
  storeCode(l.tc1Text, tc1);
  l.tc2 = static_cast<int16_t>(tc2);
  markChanged(l, kFieldTc1);
  markChanged(l, kFieldTc2);
}

void Autophase(Program& p) {
  LockinState& l = p.lockin;
  if (l.overload == 1) Autogain(p);
  showCalculating(p);

  const float startPhase = l.phase;
  const float settleSeconds = static_cast<float>(settleTicksFor(l)) / 15.0f + 1.0f;

  TimedPause(p, settleSeconds);
  const float inPhase = readOutput(p);
  {
    ForegroundWork busy(p);
    SendCommand(p, "k19$");
  }
  TimedPause(p, kQuadratureSettleSeconds);
  if (overloadReported(p)) Autogain(p);
  TimedPause(p, settleSeconds);
  const float quadrature = readOutput(p);

  float turn = std::atan2(quadrature, inPhase) * kDegreesPerRadian;
  // Readings that are not numbers give no direction: the phase is sent back as it was,
  // which still ends the quadrature state.
  if (!std::isfinite(turn)) turn = 0;
  // No reduction to a range: the instrument holds the phase it is sent in its own range.
  const float phase = startPhase + turn;
  l.phase = phase;
  // The panel's phase follows when the poll reads the instrument's phase back.
  SendPhase(p, phase, false);
}

}  // namespace px
