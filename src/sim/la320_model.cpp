// The simulated LA320: command parsing, the front-panel settings, the output filter, and the
// status answers (the command table is in la320_model.h).
#include "sim/la320_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sim/reply_formats.h"

namespace px::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDacLimitV = 10.2375;  // 4095 steps of 2.5 mV
// How far past the (expanded) full scale a reading stays true, by dynamic reserve digit.
constexpr double kHeadroomFullScales[3] = {100.0, 1000.0, 10000.0};
// How many time constants (of tc1 + tc2) the output needs to come within 0.1 % of a step.
constexpr double kSettleTimeConstants = 7.0;

// "12", "-3": an optional sign and digits, nothing else.
bool parseInt(std::string_view text, int& value) {
  // Six characters at most keep the sum below in the range of int. On failure the caller's value
  // stays untouched; the allowed range is the caller's business.
  if (text.empty() || text.size() > 6) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  int v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = text[0] == '-' ? -v : v;
  return true;
}

// "45.0", "-10.003", ".010", "1.2E-3": the whole text must be the number.
bool parseReal(std::string_view text, double& value) {
  if (text.empty() || text.size() > 32) return false;
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // strtod stops at the first character it cannot use, so comparing end with the end of the copy
  // rejects "1.2V". It also accepts "inf" and "nan", which the finite test turns away.
  if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The reference phase as the instrument holds it, in (-180, 180].
double wrapPhaseDeg(double degrees) {
  // fmod leaves a value strictly between -360 and 360, so a single turn is enough: 190 becomes
  // -170, and -180 becomes 180.
  double v = std::fmod(degrees, 360.0);
  if (v > 180.0) v -= 360.0;
  if (v <= -180.0) v += 360.0;
  return v;
}

bool isDigitIn(std::string_view text, char low, char high) {
  return text.size() == 1 && text[0] >= low && text[0] <= high;
}

}  // namespace

bool parseSampleModel(std::string_view text, SampleModel& model, std::string& error) {
  std::vector<std::string_view> fields;
  // Splits at each colon and adds at least one field even for an empty text, so fields[0] below
  // exists. A trailing colon gives an empty last field, which parseReal rejects.
  for (size_t start = 0;;) {
    const size_t end = text.find(':', start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  double a = 0, b = 0;
  SampleModel m;
  const std::string_view kind = fields[0];
  // The time constant and the width must be above 0 because sampleSignal divides by them.
  if (kind == "decay" && fields.size() == 2 && parseReal(fields[1], a) && a > 0) {
    m.kind = SampleModel::Kind::kDecay;
    m.tauSeconds = a;
  } else if (kind == "resonance" && fields.size() == 4 &&
             (fields[1] == "X5" || fields[1] == "X6") && parseReal(fields[2], a) &&
             parseReal(fields[3], b) && b > 0) {
    m.kind = SampleModel::Kind::kResonance;
    m.dacOutput = fields[1] == "X5" ? 5 : 6;
    m.centreV = a;
    m.widthV = b;
  } else if (kind == "drift" && fields.size() == 2 && parseReal(fields[1], a)) {
    m.kind = SampleModel::Kind::kDrift;
    m.rateVPerSecond = a;
  } else {
    error = "--sample " + std::string(text) +
            ": not decay:TAU, resonance:X5:F0:WIDTH (or X6) or drift:RATE, with TAU and WIDTH "
            "above 0";
    return false;
  }
  // The caller's model is replaced only after the whole text has been accepted.
  model = m;
  return true;
}

La320Model::La320Model(const SignalSettings& signal, uint32_t seed, const SampleModel& sample)
    : signal_(signal), random_(seed), sample_(sample) {
  // Both stages start at the target, so the output begins settled. The snapshot follows at once,
  // or the first line would see a change that nobody made.
  stage1_ = stage2_ = targetV();
  last_ = snapshot();
}

double La320Model::fullScaleV(int sensitivity) {
  // Codes step 1-2-5 through the decades, three to each. Code 19 gives index 18, mantissa 1 and
  // exponent -2, thus 10 mV; code 24 gives 5 times 0.1, thus 500 mV. A code out of range is held
  // at the nearest end.
  const int code = std::clamp(sensitivity, 1, 24) - 1;
  static constexpr double kMantissa[3] = {1.0, 2.0, 5.0};
  return kMantissa[code % 3] * std::pow(10.0, -8 + code / 3);
}

double La320Model::tc1Seconds(int tc1) {
  static constexpr double kSeconds[11] = {0.001, 0.003, 0.01, 0.03, 0.1,  0.3,
                                          1.0,   3.0,   10.0, 30.0, 100.0};
  return kSeconds[std::clamp(tc1, 1, 11) - 1];
}

double La320Model::tc2Seconds(int digit) {
  static constexpr double kSeconds[3] = {0.0, 0.1, 1.0};
  return kSeconds[std::clamp(digit, 0, 2)];
}

double La320Model::settleSeconds() const {
  // With the default panel, tc1 code 5 (0.1 s) and no second stage, this is 0.7 s.
  return kSettleTimeConstants * (tc1Seconds(panel_.tc1) + tc2Seconds(panel_.tc2));
}

std::optional<std::string> La320Model::handleLine(std::string_view line, double timeSeconds) {
  // A change made at the panel or in the signal since the last line counts as made right
  // after that line; then the output moves on to this line's time.
  noteChanges();
  // The order matters: noteChanges stamps a change with the old now_, and the output must move
  // under the old settings before this line's commands alter them. All commands of one line then
  // share one instant.
  advanceTo(timeSeconds);
  std::string reply;
  bool answered = false;
  size_t start = 0;
  while (true) {
    const size_t end = line.find(';', start);
    const auto command = line.substr(start, end == std::string_view::npos ? end : end - start);
    const auto answer = handleCommand(command);
    // Checked after each command, so that a status query later on the same line sees the step: in
    // "p90;y3" the second command answers 1 if the phase really changed.
    noteChanges();
    if (answer) {
      if (answered) reply += ',';
      reply += *answer;
      answered = true;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!answered) return std::nullopt;
  return reply;
}

std::optional<std::string> La320Model::handleCommand(std::string_view raw) {
  std::string text;
  // Spaces are dropped anywhere, so "t1, 5" reads as "t1,5".
  for (char c : raw) {
    if (c != ' ') text += c;
  }
  if (text.empty()) return std::nullopt;
  const char head = text[0];
  // This view points into the local text and is valid only during this call; anything kept longer
  // must be copied.
  const std::string_view rest = std::string_view(text).substr(1);
  FrontPanel& p = panel_;
  int n = 0;
  double v = 0;

  // A query (nothing after the head) answers; a setting with a number in range is taken.
  auto digitSetting = [&](int& field, int low, int high) -> std::optional<std::string> {
    // The field is written only with a whole number in range. Anything else is ignored without a
    // reply and without touching the flag behind "y1".
    if (rest.empty()) return formatCode(field);
    if (parseInt(rest, n) && n >= low && n <= high) field = n;
    return std::nullopt;
  };
  // "t1" answers, "t1,<n>" sets: the same for "t2", "l1", "l2".
  auto commaSetting = [&](std::string_view tail, int& field, int low,
                          int high) -> std::optional<std::string> {
    if (tail.empty()) return formatCode(field);
    // The comma is required: "t15" leaves the tail "5" and sets nothing.
    if (tail[0] == ',' && parseInt(tail.substr(1), n) && n >= low && n <= high) field = n;
    return std::nullopt;
  };

  switch (head) {
    case 'q':
      if (!rest.empty()) return std::nullopt;
      // Called first, so that a pause is judged before this reading counts. The reading that
      // starts a new decay still returns the output reached so far; the stages move only when time
      // advances.
      noteReading();
      return formatOutputV(readingV());
      return std::nullopt;
    case 'f':
      if (rest.empty()) return formatFrequencyHz(signal_.frequencyHz);
      return std::nullopt;
    case 'x':
      // The digit check also keeps the index into portsV within its bounds.
      if (!isDigitIn(rest, '1', '6')) return std::nullopt;
      n = rest[0] - '0';
      return formatPortV(n == 5 ? p.dac5V : n == 6 ? p.dac6V : signal_.portsV[n]);
    // A voltage beyond the converter's range is limited, not refused: "X5,12" sets 10.2375 V.
    case 'X':
      // "X5,-10.003", "X6,.010": a D/A output in volts.
      if (rest.size() > 2 && (rest[0] == '5' || rest[0] == '6') && rest[1] == ',' &&
          parseReal(rest.substr(2), v)) {
        (rest[0] == '5' ? p.dac5V : p.dac6V) = std::clamp(v, -kDacLimitV, kDacLimitV);
      }
      return std::nullopt;
    case 'k':
      // The state is switched, not added up: a second "k19" does not turn the reference by another
      // 90 degrees.
      if (rest == "19") quadrature_ = true;
      if (rest == "20") quadrature_ = false;
      return std::nullopt;
    case 'p':
      if (rest.empty()) return formatPhaseDeg(p.phaseDeg);
      if (parseReal(rest, v)) {
        p.phaseDeg = wrapPhaseDeg(v);
        quadrature_ = false;  // the reference goes to exactly the phase set
      }
      return std::nullopt;
    case 'g':
      if (rest.empty()) return formatCode(p.sensitivity);
      if (parseInt(rest, n)) {
        // The same rule is tested here and under "d", so neither command can bring codes 1..3
        // together with high reserve. The flag holds until the next numeric "g" or "d": with
        // reserve 2, "g3" is refused and "y1" answers 1; after "g4" it answers 0.
        lastChangeRefused_ = n < 1 || n > 24 || (n <= 3 && p.dynamicReserve == 2);
        if (!lastChangeRefused_) p.sensitivity = n;
      }
      return std::nullopt;
    case 'd':
      if (rest.empty()) return formatCode(p.dynamicReserve);
      if (parseInt(rest, n)) {
        lastChangeRefused_ = n < 0 || n > 2 || (n == 2 && p.sensitivity <= 3);
        if (!lastChangeRefused_) p.dynamicReserve = n;
      }
      return std::nullopt;
    case 't':
      if (rest.starts_with('1')) return commaSetting(rest.substr(1), p.tc1, 1, 11);
      if (rest.starts_with('2')) return commaSetting(rest.substr(1), p.tc2, 0, 2);
      return std::nullopt;
    case 'l':
      if (rest.starts_with('1')) return commaSetting(rest.substr(1), p.lineFilter, 0, 1);
      if (rest.starts_with('2')) return commaSetting(rest.substr(1), p.lineFilter2, 0, 1);
      return std::nullopt;
    case 'b':
      return digitSetting(p.bandpass, 0, 1);
    case 'e':
      return digitSetting(p.expand, 0, 1);
    case 'a':
      if (rest.empty()) return formatCode(p.rel);
      if (parseInt(rest, n) && (n == 0 || n == 1)) {
        // The offset is taken only on the change from off to on, so a repeated "a1" keeps the
        // first one. It comes from the noise-free second stage. "a0" leaves it stored, where "s1"
        // can still show it.
        if (n == 1 && p.rel == 0) {
          p.relOffsetV = stage2_;
          p.offsetText = formatOutputV(p.relOffsetV);
        }
        p.rel = p.oValue = n;
      }
      return std::nullopt;
    case 'y':
      if (rest == "1") return formatCode(lastChangeRefused_ ? 1 : 0);
      if (rest == "2") return formatCode(p.unlocked ? 1 : 0);
      // Measured with the present time constants, so lengthening one also lengthens the wait
      // counted from the last step.
      if (rest == "3") return formatCode(now_ - lastChangeTime_ < settleSeconds() ? 1 : 0);
      if (rest == "4") return formatCode(overloaded() ? 1 : 0);
      return std::nullopt;
    case 'S':
      if (rest.empty()) return formatCode(p.sValue);
      [[fallthrough]];
    case 's':
      // Reached from "S" as well, but only with an argument; a bare "s" gets no reply.
      if (isDigitIn(rest, '0', '1')) offsetReadout_ = rest[0] == '1';
      return std::nullopt;
    case 'O':
      if (rest.empty()) return formatCode(p.oValue);
      if (rest == "0") p.rel = p.oValue = 0;
      if (rest.starts_with("1,")) {
        // The offset text as a settings file keeps it: its leading number is the offset.
        p.offsetText = std::string(rest.substr(2, 10));
        // At most ten characters are kept and parsed. Text without a leading number gives offset
        // 0, yet Rel is still switched on. A non-finite result becomes 0, since it would otherwise
        // spoil each reading the offset is subtracted from.
        const std::string copy = p.offsetText;
        p.relOffsetV = std::strtod(copy.c_str(), nullptr);
        if (!std::isfinite(p.relOffsetV)) p.relOffsetV = 0;
        p.rel = p.oValue = 1;
      }
      return std::nullopt;
    case 'M':
      if (rest.empty()) return formatCode(p.mValue);
      return std::nullopt;
    case 'R':
      if (rest.empty()) return formatCode(p.rValue);
      return std::nullopt;
    case 'n':
    case 'm':
    case 'r':
      // The setters use other letters than the queries: "n5" is read back with "S". Values outside
      // -9..99 are ignored.
      if (!rest.empty() && parseInt(rest, n) && n >= -9 && n <= 99) {
        (head == 'n' ? p.sValue : head == 'm' ? p.mValue : p.rValue) = n;
      }
      return std::nullopt;
    case 'w':  // character pacing
    case 'j':  // line terminator
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void La320Model::sampleSignal(double& amplitudeV, double& phaseDeg, bool timeFactor) const {
  amplitudeV = signal_.amplitudeV;
  phaseDeg = signal_.phaseDeg;
  switch (sample_.kind) {
    case SampleModel::Kind::kFixed:
      break;
    case SampleModel::Kind::kDecay:
      if (timeFactor) amplitudeV *= std::exp(-std::max(0.0, now_ - runStart_) / sample_.tauSeconds);
      break;
    case SampleModel::Kind::kResonance: {
      const double driveV = sample_.dacOutput == 6 ? panel_.dac6V : panel_.dac5V;
      // Detuning counts in half widths. With centre 1 V, width 0.2 V and drive 1.1 V it is 1: the
      // amplitude falls to 0.707 of its value and the phase is 135 degrees.
      const double detuning = 2.0 * (driveV - sample_.centreV) / sample_.widthV;
      amplitudeV /= std::sqrt(1.0 + detuning * detuning);
      phaseDeg = 90.0 + std::atan(detuning) * 180.0 / kPi;
      break;
    }
    case SampleModel::Kind::kDrift:
      if (timeFactor) amplitudeV += sample_.rateVPerSecond * now_;
      break;
  }
}

double La320Model::targetV() const {
  double amplitudeV = 0, phaseDeg = 0;
  sampleSignal(amplitudeV, phaseDeg, true);
  const double shiftDeg = quadrature_ ? 90.0 : 0.0;
  // With the default signal of 1 mV at 30 degrees and reference phase 0 this is 0.866 mV; in
  // quadrature the angle is -60 degrees and the result 0.5 mV.
  return amplitudeV * std::cos((phaseDeg - panel_.phaseDeg - shiftDeg) * kPi / 180.0);
}

// Only snapshot uses this. With targetV there, a decay or drift would look like a new step on each
// line and "y3" would keep answering 1.
double La320Model::stepTargetV() const {
  double amplitudeV = 0, phaseDeg = 0;
  sampleSignal(amplitudeV, phaseDeg, false);
  const double shiftDeg = quadrature_ ? 90.0 : 0.0;
  return amplitudeV * std::cos((phaseDeg - panel_.phaseDeg - shiftDeg) * kPi / 180.0);
}

void La320Model::noteReading() {
  constexpr double kMinPauseSeconds = 1.5;
  constexpr double kPauseIntervals = 3.0;
  constexpr size_t kGapsKept = 8;
  const double gap = now_ - lastReading_;
  double longest = 0;
  for (double g : readingGaps_) longest = std::max(longest, g);
  // For a decay sample, readings 0.2 s apart need a gap above 1.5 s to start a new Run, readings 1
  // s apart one above 3 s. lastReading_ starts far in the past, so the first "q" starts a Run too.
  if (sample_.kind == SampleModel::Kind::kDecay &&
      gap > std::max(kMinPauseSeconds, kPauseIntervals * longest)) {
    // A new Run: the sample is excited again, which moves the output as a step does.
    runStart_ = now_;
    // Set by hand, because the snapshot leaves the decay out and noteChanges would not see this
    // step.
    lastChangeTime_ = now_;
    readingGaps_.clear();
  } else {
    readingGaps_.push_back(gap);
    if (readingGaps_.size() > kGapsKept) readingGaps_.pop_front();
  }
  lastReading_ = now_;
}

double La320Model::readingV() {
  if (offsetReadout_) return panel_.relOffsetV;
  double v = stage2_;
  if (panel_.rel) v -= panel_.relOffsetV;
  // The guard is needed because a normal distribution requires a deviation above 0. Noise is added
  // before the limit, so even a noisy reading stays within the headroom.
  if (signal_.noiseV > 0) v += std::normal_distribution<double>(0.0, signal_.noiseV)(random_);
  return std::clamp(v, -headroomV(), headroomV());
}

double La320Model::headroomV() const {
  // Expand lowers the headroom too, through overloadLimitV: code 19 with normal reserve gives 10
  // V, or 1 V with expand.
  return kHeadroomFullScales[std::clamp(panel_.dynamicReserve, 0, 2)] * overloadLimitV();
}

double La320Model::overloadLimitV() const {
  return fullScaleV(panel_.sensitivity) / (panel_.expand ? 10.0 : 1.0);
}

bool La320Model::overloaded() const {
  // Judged without noise, so "y4" does not flicker near the limit.
  const double v = stage2_ - (panel_.rel ? panel_.relOffsetV : 0.0);
  return std::fabs(v) > overloadLimitV();
}

// The two stages approach the target in force since the last line: stage 1 with tc1,
// stage 2 follows stage 1 with tc2 (or equals it when tc2 is "none").
void La320Model::advanceTo(double timeSeconds) {
  if (!(timeSeconds > now_)) return;  // the clock never runs back
  const double dt = timeSeconds - now_;
  // Set before targetV is called, which reads now_ for the decay and the drift. That target is
  // then held constant over the whole interval.
  now_ = timeSeconds;
  // The target in force since the last line, the sample's change in time as of then.
  const double target = targetV();
  const double tau1 = tc1Seconds(panel_.tc1);
  const double tau2 = tc2Seconds(panel_.tc2);
  // Both distances from the target are taken before stage1_ is overwritten, since the second stage
  // needs the first one's starting point. The formulas are exact for a constant target, so a long
  // interval needs no small steps; after one tau1 about 37 % of the first distance is left.
  const double a0 = stage1_ - target, b0 = stage2_ - target;
  const double e1 = std::exp(-dt / tau1);
  stage1_ = target + a0 * e1;
  if (tau2 <= 0) {
    stage2_ = stage1_;
  } else if (std::fabs(tau1 - tau2) < 1e-12) {
    // Equal time constants, such as tc1 code 5 with tc2 digit 1 (both 0.1 s), would divide by zero
    // in the general formula; this is its limit.
    stage2_ = target + (b0 + a0 * dt / tau1) * e1;
  } else {
    const double e2 = std::exp(-dt / tau2);
    stage2_ = target + b0 * e2 + a0 * tau1 / (tau1 - tau2) * (e1 - e2);
  }
}

La320Model::Snapshot La320Model::snapshot() const {
  // The values must stand in the order of Snapshot's fields. Rel, expand and the dynamic reserve
  // are absent, so changing them does not restart settling.
  return Snapshot{panel_.sensitivity, panel_.tc1,  panel_.tc2,
                  panel_.phaseDeg,    quadrature_, stepTargetV()};
}

void La320Model::noteChanges() {
  const Snapshot now = snapshot();
  // Exact comparison works because unchanged settings repeat the same calculation. Setting a value
  // that is already in force is therefore no step.
  if (now == last_) return;
  last_ = now;
  lastChangeTime_ = now_;
}

}  // namespace px::sim
