// The tick handler and what it measures: the scan clock and the sample countdown, the sample
// itself (trace 3, 2, 1, the ramp step, then nextIndex), the magnitude/phase pair with its
// settling waits, and the status poll on the ticks where neither side is busy.
//
// The handler runs at the platform's yield points. While it waits for a reply it yields
// itself, and the ticks that fall due meanwhile arrive as nested calls: they find
// handlerBusy set, count the tick and, when a sample falls due, mark it missed.
#include "acquisition/scan_engine.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "acquisition/scan_control.h"
#include "acquisition/status_poll.h"
#include "core/key_codes.h"
#include "core/memory_state.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "dac/dac_ramp.h"
#include "link/lockin_link.h"
#include "platform/platform.h"
#include "ui/kit_state_saver.h"

namespace px {

namespace {

// The measurement commands, back to back: the port command (its blank becomes the port's
// digit), the output, the frequency, quadrature on and off, and the settling status.
constexpr std::string_view kMeasureCommands = "x $q$f$k19$k20$y3$";
constexpr std::string_view kOutputCommand = kMeasureCommands.substr(3, 2);
constexpr std::string_view kFrequencyCommand = kMeasureCommands.substr(5, 2);
constexpr std::string_view kQuadratureOn = kMeasureCommands.substr(7, 4);
constexpr std::string_view kQuadratureOff = kMeasureCommands.substr(11, 4);
constexpr std::string_view kSettlingStatus = kMeasureCommands.substr(15, 3);

constexpr float kDegreesPerRadian = 57.2958f;

float readValue(Program& p, std::string_view command) {
  SendCommand(p, command);
  ReadReply(p);
  ConvertReply(p);
  return convertedReply(p);
}

// The settling wait after quadrature is switched on or off. False when F1 ended it: the
// scan is then stopped and the instrument's phase returned if it was half-way; the readings
// are half a measurement, and the sample is not stored.
bool settle(Program& p) {
  ScanState& s = p.scan;
  do {
    SendCommand(p, kSettlingStatus);
    ReadReply(p);
  } while (p.replyBuffer.text[0] == '1');

  const uint32_t start = p.platform.biosTicks();
  while (biosTicksSince(p.platform.biosTicks(), start) < s.settleTicks) {
    // Sleeps until the next tick or key when none waits. Keys other than F1 are lost.
    int16_t code = 0;
    bool ordinary = true;
    p.platform.ReadKeyCode(code, ordinary);
    if (!ordinary && code == key::kF1) {
      stopScan(p);
      if (s.pairHalfway) {
        SendCommand(p, kQuadratureOff);
        s.pairHalfway = 0;
      }
      p.platform.Beep();
      return false;
    }
    if (biosTicksSince(p.platform.biosTicks(), start) >= s.settleTicks) break;
    pollStep(p);
    refreshLockinPanel(p);
  }
  return true;
}

// The in-phase reading, quadrature on, the quadrature reading, quadrature off, each switch
// followed by the settling wait; once per sample however many of the pair are recorded.
// False when F1 ended a settling wait.
bool measurePair(Program& p) {
  ScanState& s = p.scan;
  if (s.pairMeasured) return true;
  s.inPhaseReading = readValue(p, kOutputCommand);
  SendCommand(p, kQuadratureOn);
  s.pairHalfway = 1;
  if (!settle(p)) return false;
  s.quadratureReading = readValue(p, kOutputCommand);
  SendCommand(p, kQuadratureOff);
  s.pairHalfway = 0;
  if (!settle(p)) return false;
  s.pairMeasured = 1;
  return true;
}

// The value of quantity code into value; false when F1 ended the pair's settling wait.
bool measure(Program& p, int code, float& value) {
  ScanState& s = p.scan;
  if (code == kMagnitude || code == kPhase) {
    s.pairCode = static_cast<int16_t>(code);
    if (!measurePair(p)) return false;
    const float x = s.inPhaseReading, y = s.quadratureReading;
    value = code == kMagnitude ? std::sqrt(x * x + y * y)
                               : std::atan2(y, x) * kDegreesPerRadian + p.lockin.phase;
    return true;
  }
  if (code == kOutput) {
    value = readValue(p, kOutputCommand);
  } else if (code == kFrequency) {
    value = readValue(p, kFrequencyCommand);
  } else {
    std::string port(kMeasureCommands.substr(0, 3));
    port[1] = static_cast<char>('0' + (code - kPortX1 + 1));
    value = readValue(p, port);
  }
  return true;
}

// "sample I TICKS V1 V2 V3", "-" for an empty trace.
void logSample(Program& p, int i) {
  EventLog& log = p.platform.log();
  if (!log.active()) return;
  const TraceStore& t = p.store;
  std::string line = "sample " + std::to_string(i) + " " + std::to_string(t.sampleTicks[i]);
  for (size_t k = 1; k <= 3; ++k) {
    if (t.quantity[k] == kEmpty) {
      line += " -";
      continue;
    }
    char value[32];
    std::snprintf(value, sizeof value, " %.7g", static_cast<double>(t.trace[k][i]));
    line += value;
  }
  log.write(line);
}

void takeSample(Program& p) {
  ScanState& s = p.scan;
  TraceStore& t = p.store;
  const int i = t.nextIndex;
  if (i > TraceStore::kCapacity) {
    // Nothing is ever written past the memory, whatever the header says.
    t.memoryFull = 1;
    stopSampling(p);
    return;
  }
  s.handlerBusy = 1;
  s.sampleMissed = 0;
  bool complete = true;
  {
    // What the handler draws (the Run/Stop indicator at a ramp's end, the panel inside a
    // settling wait) it draws in the normal style on the whole screen; the foreground finds
    // the kit as it left it.
    KitStateSaver saved(p);
    UseNormalDrawing(p);
    t.sampleTicks[i] = t.elapsedTicks;
    for (size_t k = 3; k >= 1; --k) {
      const int code = t.quantity[k];
      if (code < 1 || code >= kEmpty) continue;
      complete = measure(p, code, t.trace[k][i]);
      // A sample that fell due during a long measurement comes two ticks later.
      if (s.sampleMissed == 1) sampleSoon(p);
      if (!complete) break;
    }
    if (complete && rampStep(p)) {
      // A single ramp reached its stop voltage: the scan ends with it.
      stopScan(p);
      p.platform.Beep();
    }
  }
  s.pairMeasured = 0;
  if (!complete) {
    // F1 ended a settling wait: the readings are half a measurement. Nothing of this sample
    // is stored, for any trace; the index is taken by the next sample.
    s.handlerBusy = 0;
    return;
  }
  t.nextIndex = static_cast<int16_t>(i + 1);
  if (t.nextIndex == TraceStore::kCapacity + 1) {
    t.memoryFull = 1;
    stopSampling(p);
  }
  s.handlerBusy = 0;
  // The journal has the sample before anything else is told of it.
  noteSampleStored(p, i);
  logSample(p, i);
}

}  // namespace

void onTick(Program& p) {
  ScanState& s = p.scan;
  TraceStore& t = p.store;
  if (s.samplingEnabled != 0) {
    t.elapsedTicks += 1;
    s.sampleCountdown = static_cast<int16_t>(s.sampleCountdown - 1);
    if (s.sampleCountdown < 0) {
      s.sampleCountdown = static_cast<int16_t>(t.ticksPerSample - 1);
      if (s.foregroundBusy || s.handlerBusy) {
        // No sample and no poll on this tick.
        s.sampleMissed = 1;
        return;
      }
      takeSample(p);
    }
  }
  if (!s.handlerBusy && !s.foregroundBusy) {
    s.handlerBusy = 1;
    pollStep(p);
    s.handlerBusy = 0;
  }
}

}  // namespace px
