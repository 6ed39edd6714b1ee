// The D/A ramps and the D/A command. A ramp advances on the scan clock: on every sample the
// step works out the value for the ticks since the pass began, linear or logarithmic, and
// sends a new value only when the count changes. A single ramp ends at its stop voltage
// (which the step does not send) and ends the scan with it; a repeated ramp jumps back to
// its start voltage and begins a new pass.
#include "dac/dac_ramp.h"

#include <algorithm>
#include <cmath>

#include "core/program.h"
#include "core/scan_flags.h"

namespace px {

namespace {

size_t at(int channel) {
  return static_cast<size_t>(channel);
}

// The low 16 bits of the scan clock, as the ramp's start ticks are kept.
int16_t clockWord(const Program& p) {
  return static_cast<int16_t>(p.store.elapsedTicks & 0xFFFF);
}

// The ramp's value dt ticks into its pass, limited to the outputs' range. False when the
// channel has none: no ramp time (never programmed, or a damaged data file) or a rate that is
// not a number.
bool rampValue(const RampBlock& r, size_t c, int16_t dt, int& v) {
  if (r.rampTicks[c] <= 0) return false;
  if (r.rampLog[c] == 1) {
    // Single precision throughout, as the rate is kept. A huge rate overflows to infinity,
    // which the limit catches before the value becomes an integer.
    const float x =
        static_cast<float>(r.rampStart[c]) * std::exp(r.rampRate[c] * static_cast<float>(dt));
    if (std::isnan(x)) return false;
    v = static_cast<int>(
        std::clamp(x, static_cast<float>(-kDacLimit), static_cast<float>(kDacLimit)));
    return true;
  }
  // A signed 16-bit tick difference times the delta in 32 bits; the division truncates
  // toward zero.
  const int32_t product = static_cast<int32_t>(dt) * static_cast<int32_t>(r.rampDelta[c]);
  v = std::clamp(r.rampStart[c] + product / r.rampTicks[c], -kDacLimit, kDacLimit);
  return true;
}

}  // namespace

void formatDA(int16_t v, DacCommand& command) {
  FormatDacValue(v, command);
}

DacCommand dacCommand(int channel, int16_t v) {
  DacCommand command;
  const size_t first = channel == 2 ? command.size() : 0;
  std::copy_n(kDacTemplates.begin() + static_cast<std::ptrdiff_t>(first), command.size(),
              command.begin());
  formatDA(v, command);
  return command;
}

void sendDacValue(Program& p, int channel, int16_t v) {
  const DacCommand command = dacCommand(channel, v);
  SendCommand(p, std::string_view(command.data(), command.size()));
}

bool rampStep(Program& p) {
  if (p.store.scanStopped == 1) return false;
  RampBlock& r = p.store.rampBlock;
  const int16_t now = clockWord(p);
  bool ended = false;
  for (int channel = 1; channel <= 2; ++channel) {
    const size_t c = at(channel);
    if (r.rampActive[c] != 1) continue;
    int v = 0;
    if (!rampValue(r, c, static_cast<int16_t>(now - r.rampT0[c]), v)) continue;
    // Below zero while the ramp has not reached its stop voltage, whichever way it runs.
    int reached = v - r.rampStop[c];
    if (r.rampDelta[c] < 0) reached = -reached;
    if (reached >= 0) {
      if (r.rampRepeat[c] != 1) {
        r.rampActive[c] = 0;
        ended = true;
        continue;
      }
      r.rampT0[c] = now;
      v = r.rampStart[c];
    }
    if (v != r.rampLast[c]) {
      sendDacValue(p, channel, static_cast<int16_t>(v));
      r.rampLast[c] = static_cast<int16_t>(v);
    }
  }
  return ended;
}

void resetRamps(Program& p) {
  RampBlock& r = p.store.rampBlock;
  ForegroundWork sending(p);
  for (int channel = 1; channel <= 2; ++channel) {
    const size_t c = at(channel);
    if (r.rampOff[c] != 0 || r.rampTicks[c] <= 0) continue;
    r.rampActive[c] = 1;
    r.rampLast[c] = r.rampStart[c];
    r.rampT0[c] = 0;
    sendDacValue(p, channel, r.rampStart[c]);
  }
}

}  // namespace px
