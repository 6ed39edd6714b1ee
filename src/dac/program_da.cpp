// Program D/A: which output, the start and stop voltages on the gauge, the ramp time, Repeat
// or Single and Log or Linear, then the ramp stored for the scan to step.
//
// Every screen of the dialogue stands in the menu box. While the user moves a voltage the
// output follows at once; what the dialogue sends (and each number it turns into text) it does
// inside a ForegroundWork bracket, so that the tick handler of a running scan keeps off the
// link meanwhile. The ramp block changes only at the end, when every step has been answered,
// or at F1, which turns the output's ramp off.
#include "dac/program_da.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "core/units.h"
#include "dac/dac_ramp.h"
#include "link/lockin_link.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

// Start and stop must lie at least this far apart: 0.1 V.
constexpr int kMinimumDeltaCounts = 40;
// The picker's step: it grows with each key that follows the last within kFastKeyTicks,
// shrinks after a pause up to kSlowKeyTicks and starts again at 1 after a longer one.
constexpr int kFastKeyTicks = 6, kSlowKeyTicks = 10, kLargestStep = 200;
// The ramp time: 1.0 s < T <= 1500 s, stored in ticks rounded to nearest; the default shown
// is the present ramp time by the slightly slower rate of its readout.
constexpr float kShortestSeconds = 1.0f, kLongestSeconds = 1500.0f;
constexpr float kDefaultTicksPerSecond = 18.2048f;
// The tick counts an accepted time can give (1.0+ s and 1500 s): an empty entry keeps a
// present ramp time between them as it is.
constexpr int kShortestTicks = 18, kLongestTicks = RampBlock::kMaxTicks;
// The status poll's interval once a ramp is programmed.
constexpr int16_t kRampPollDivider = 20;
// Counts of 2.5 mV per volt, and the gauge's span in counts (-10 V .. +10 V).
constexpr int kCountsPerVolt = 400;
constexpr int kGaugeHalfCounts = 10 * kCountsPerVolt;

constexpr char kRightArrow = '\x1A';
constexpr std::string_view kBlanks = "                    ";

enum class Picked { kAccepted, kLeft, kTurnedOff };

size_t at(int channel) {
  return static_cast<size_t>(channel);
}

int16_t limited(int v) {
  return static_cast<int16_t>(std::clamp(v, -kDacLimit, kDacLimit));
}

// The column of v counts on the gauge (its ends for values beyond +-10 V).
int gaugeColumn(int v) {
  const int counts = std::clamp(v, -kGaugeHalfCounts, kGaugeHalfCounts);
  return gauge::kLeft +
         (counts + kGaugeHalfCounts) * (gauge::kRight - gauge::kLeft) / (2 * kGaugeHalfCounts);
}

void drawLine(GraphicsKit& kit, int x1, int y1, int x2, int y2) {
  kit.MoveTo(x1, y1);
  kit.LineTo(x2, y2);
}

// The end labels, written with "(i3)".
void drawGaugeLabels(Program& p) {
  std::string low, high;
  {
    ForegroundWork converting(p);
    low = formatItems("(i3)", {int32_t{-10}});
    high = formatItems("(i3)", {int32_t{10}});
  }
  DrawText(p, gauge::kLowLabelX, gauge::kLabelY, 3, low);
  DrawText(p, gauge::kHighLabelX, gauge::kLabelY, 3, high);
}

// The gauge's line, its ticks and the marker at v, on a band erased first.
void drawGauge(Program& p, int16_t v) {
  GraphicsKit& kit = p.platform.kit();
  EraseBox(p, gauge::kLeft - 3, gauge::kMarkerTop - 1, gauge::kRight + 3, gauge::kMarkerBottom + 1);
  drawLine(kit, gauge::kLeft, gauge::kLineY, gauge::kRight, gauge::kLineY);
  for (int volts = -10; volts <= 10; volts += 4) {
    const int x = gaugeColumn(volts * kCountsPerVolt);
    drawLine(kit, x, gauge::kTickTop, x, gauge::kTickBottom);
  }
  const int x = gaugeColumn(v);
  Rect marker;
  GraphicsKit::SetRect(marker, x - 1, gauge::kMarkerTop, x + 1, gauge::kMarkerBottom);
  kit.PaintRect(marker);
}

// The value as the command carries it, from the sign to the third decimal.
void drawValue(Program& p, const DacCommand& command) {
  DrawText(p, 405, 310, 7, std::string_view(command.data() + 3, 7));
}

// The D/A command for v, and sending one: each inside its own bracket.
DacCommand filledCommand(Program& p, int channel, int16_t v) {
  ForegroundWork converting(p);
  return dacCommand(channel, v);
}

void send(Program& p, const DacCommand& command) {
  ForegroundWork sending(p);
  SendCommand(p, std::string_view(command.data(), command.size()));
}

int nextStep(int step, int pauseTicks) {
  if (pauseTicks < kFastKeyTicks) return std::min(step + 1, kLargestStep);
  if (pauseTicks <= kSlowKeyTicks) return std::max(step - 1, 1);
  return 1;
}

// The voltage picker, from value: Up and Down move it (the output follows), <CR> accepts it,
// <Esc> leaves the dialogue, F1 turns the ramp off.
Picked pickVoltage(Program& p, int channel, int16_t& value) {
  value = limited(value);
  drawGauge(p, value);
  drawValue(p, filledCommand(p, channel, value));
  int step = 1;
  bool firstKey = true;
  uint32_t lastKey = 0;
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kUp, key::kDown, key::kEnter, key::kEsc, key::kF1, key::kF1, key);
    if (which == 3) return Picked::kAccepted;
    if (which == 4) return Picked::kLeft;
    if (which >= 5) return Picked::kTurnedOff;
    const uint32_t now = p.platform.biosTicks();
    if (!firstKey) step = nextStep(step, biosTicksSince(now, lastKey));
    firstKey = false;
    lastKey = now;
    const int16_t moved = limited(which == 1 ? value + step : value - step);
    if (moved == value) continue;
    value = moved;
    const DacCommand command = filledCommand(p, channel, value);
    drawGauge(p, value);
    drawValue(p, command);
    send(p, command);
  }
}

// The voltage screen of the start voltage; the stop voltage reuses it.
void drawVoltageScreen(Program& p) {
  ClearMenuBox(p);
  DrawText(p, 370, 290, 18, "Set Start Voltage:");
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 370, 340, 14, "F1 to Turn Off");
  SetTextStyle(p, kStyleNormal);
  DrawText(p, 370, 310, 3, "V= ");
  drawGaugeLabels(p);
}

// Which output (remembered once accepted); false when the user left with <Esc>.
bool chooseOutput(Program& p, int& channel) {
  ClearMenuBox(p);
  DrawText(p, 390, 290, 10, "Which D/A?");
  bool firstOutput = p.dac.firstOutput;
  if (TwoWayChoice(p, firstOutput, "X5", 2, "X6", 2, 500, 290) != Outcome::kAccepted) return false;
  p.dac.firstOutput = firstOutput;
  channel = firstOutput ? 1 : 2;
  return true;
}

// The start voltage, then (with a beep) the stop voltage on the same screen, each picker
// starting at the value given.
Picked pickVoltages(Program& p, int channel, int16_t& start, int16_t& stop) {
  drawVoltageScreen(p);
  const Picked picked = pickVoltage(p, channel, start);
  if (picked != Picked::kAccepted) return picked;
  p.platform.Beep();
  DrawText(p, 406, 290, 5, "Stop ");
  return pickVoltage(p, channel, stop);
}

// The ramp time in ticks; false when the user left with <Esc> or F1.
bool askRampTime(Program& p, int16_t presentTicks, int16_t& ticks) {
  ClearMenuBox(p);
  const float defaultSeconds = static_cast<float>(presentTicks) / kDefaultTicksPerSecond;
  std::string text;
  {
    ForegroundWork converting(p);
    text = formatItems("('default =',f6.1)", {defaultSeconds});
  }
  DrawText(p, 370, 325, 15, text);
  DrawText(p, 370, 290, 22, "Enter Ramp Time (sec):");
  DrawText(p, 370, 310, 1, std::string_view(&kRightArrow, 1));
  for (;;) {
    float seconds = defaultSeconds;
    int status = 0;
    EnterValue(p, seconds, 380, 310, status);
    if (status == 1 || status == 4) return false;
    if (status == 3 && presentTicks >= kShortestTicks && presentTicks <= kLongestTicks) {
      ticks = presentTicks;  // the default, exactly as it is
      return true;
    }
    // Written so that a value that is not a number fails too.
    if (status == 2 && seconds > kShortestSeconds && seconds <= kLongestSeconds) {
      ticks =
          static_cast<int16_t>(std::floor(static_cast<double>(seconds) * kTicksPerSecond + 0.5));
      return true;
    }
    ShowMessage(p, msg::kRampTimeRange);
    DrawText(p, 380, 310, 20, kBlanks);  // what was typed
  }
}

// Repeat or Single, then Log or Linear; asked again while a logarithmic ramp has a voltage
// at or below 0 V. False when the user left with <Esc>. An accepted choice is remembered.
bool askModes(Program& p, int16_t start, int16_t stop, bool& repeat, bool& logarithmic) {
  DrawText(p, 370, 325, 15, kBlanks);  // the default's line
  for (;;) {
    repeat = p.dac.repeat;
    if (TwoWayChoice(p, repeat, "Repeat", 6, "Single", 6, 370, 325) != Outcome::kAccepted)
      return false;
    p.dac.repeat = repeat;
    logarithmic = p.dac.logarithmic;
    if (TwoWayChoice(p, logarithmic, "Log", 3, "Linear", 6, 370, 340) != Outcome::kAccepted)
      return false;
    p.dac.logarithmic = logarithmic;
    if (!logarithmic || (start >= 1 && stop >= 1)) return true;
    ShowMessage(p, msg::kLogScanNeedsPositive);
  }
}

void storeRamp(Program& p, int channel, int16_t start, int16_t stop, int16_t ticks, bool repeat,
               bool logarithmic) {
  RampBlock& r = p.store.rampBlock;
  const size_t c = at(channel);
  r.rampActive[c] = 1;
  r.rampOff[c] = 0;
  r.rampStart[c] = start;
  r.rampLast[c] = start;
  r.rampStop[c] = stop;
  r.rampDelta[c] = static_cast<int16_t>(stop - start);
  r.rampRepeat[c] = repeat ? 1 : 0;
  r.rampLog[c] = logarithmic ? 1 : 0;
  r.rampT0[c] = static_cast<int16_t>(p.store.elapsedTicks & 0xFFFF);
  r.rampTicks[c] = ticks;
  if (logarithmic) {
    r.rampRate[c] =
        std::log(static_cast<float>(stop) / static_cast<float>(start)) / static_cast<float>(ticks);
  }
  p.scan.pollDivider = kRampPollDivider;
}

}  // namespace

void programDA(Program& p) {
  RampBlock& r = p.store.rampBlock;
  SetTextStyle(p, kStyleNormal);
  int channel = 1;
  int16_t start = 0, stop = 0;
  // Starts again from the choice of output while start and stop lie too close together.
  for (;;) {
    if (!chooseOutput(p, channel)) return;
    const size_t c = at(channel);
    start = r.rampStart[c];
    stop = r.rampStop[c];
    const Picked picked = pickVoltages(p, channel, start, stop);
    if (picked == Picked::kTurnedOff) {
      r.rampActive[c] = 0;
      r.rampOff[c] = 1;
      return;
    }
    if (picked == Picked::kLeft) return;
    if (std::abs(stop - start) >= kMinimumDeltaCounts) break;
    ShowMessage(p, msg::kDeltaVTooSmall);
  }
  send(p, filledCommand(p, channel, start));
  int16_t ticks = 0;
  bool repeat = false, logarithmic = false;
  if (!askRampTime(p, r.rampTicks[at(channel)], ticks)) return;
  if (!askModes(p, start, stop, repeat, logarithmic)) return;
  storeRamp(p, channel, start, stop, ticks, repeat, logarithmic);
}

}  // namespace px
