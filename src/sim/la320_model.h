// A model of the LA320 lock-in amplifier, good enough for every exchange PX730 makes: its
// front-panel settings, an input signal, the output that follows the signal through the
// time constants, the quadrature state ("k19" / "k20"), settling, overload, refused
// settings, unlock, the ports X1-X6 (X5 and X6 are the D/A outputs) and the S/O/M/R values.
// It answers in the instrument's short number formats. Time is passed in, so the model runs
// on a virtual or a real clock alike.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace px::sim {

// The signal at the instrument's input, and the voltages on the ports X1..X4.
struct SignalSettings {
  double amplitudeV = 1.0e-3;                   // rms amplitude of the input signal
  double phaseDeg = 30.0;                       // signal phase against the reference
  double frequencyHz = 1000.0;                  // reference frequency
  double noiseV = 0.0;                          // rms noise added to each output reading
  std::array<double, 5> portsV{0, 0, 0, 0, 0};  // [1..4] for X1..X4
};

// What stands behind the input: the fixed signal of SignalSettings, or a sample whose signal
// depends on time and on the D/A outputs, so that a scan measures what a real experiment
// gives:
//   decay:TAU             the in-phase signal falls as exp(-t/TAU) (TAU in seconds) from
//                         each Run: a reading after a pause of more than 1.5 s and three
//                         times the longest of the last intervals between readings
//   resonance:X5:F0:WIDTH amplitude and phase follow a resonance over the voltage on X5 (or
//                         X6, named so):
//                         amplitude / sqrt(1 + (2 (X5 - F0) / WIDTH)^2), the phase
//                         90 + atan(2 (X5 - F0) / WIDTH) degrees (0 well below F0, 90 at it,
//                         180 well above), F0 and WIDTH in volts; --phase is not used
//   drift:RATE            the amplitude drifts by RATE volts a second from the start, with
//                         the noise of SignalSettings on each reading
// A change of X5 counts as a step of the signal (for "y3"); the decay and the drift do not.
struct SampleModel {
  enum class Kind { kFixed, kDecay, kResonance, kDrift } kind = Kind::kFixed;
  double tauSeconds = 1.0;
  int dacOutput = 5;  // resonance: the D/A output that drives it (X5, or X6)
  double centreV = 0.0, widthV = 1.0;
  double rateVPerSecond = 0.0;
};
// Parses "decay:TAU", "resonance:X5:F0:WIDTH", "drift:RATE" (TAU and WIDTH above 0, all
// finite numbers); false with a message that says what the text may be.
bool parseSampleModel(std::string_view text, SampleModel& model, std::string& error);

// The front panel, in the instrument's own codes.
struct FrontPanel {
  int sensitivity = 19;                                // 1..24 (10 nV .. 500 mV full scale)
  double phaseDeg = 0.0;                               // reference phase
  int tc1 = 5;                                         // 1..11 (1 ms .. 100 s)
  int tc2 = 0;                                         // digit 0..2 (none, 0.1 s, 1 s)
  int bandpass = 0, lineFilter = 0, lineFilter2 = 0;   // 0/1
  int dynamicReserve = 1;                              // digit 0..2 (low, normal, high)
  int expand = 0;                                      // digit 0..1
  int rel = 0;                                         // digit 0..1
  double relOffsetV = 0.0;                             // the output taken when Rel was switched on
  int sValue = 0, oValue = 0, mValue = 0, rValue = 0;  // "S", "O", "M", "R"
  std::string offsetText = "0.0";                      // the text set with "O1,..."
  double dac5V = 0.0, dac6V = 0.0;                     // X5, X6 (set with "X5,", "X6,")
  bool unlocked = false;                               // reference unlock ("y2")
};

// How the model answers (the reply texts are those of reply_formats.h):
//
//   command            reply / effect
//   "q"                the output: amplitude * cos(signal phase - reference phase), shifted
//                      by 90 degrees while "k19" holds, through the time constants, minus
//                      the Rel offset when Rel is on, plus noise, held within the headroom
//                      of the dynamic reserve (below); the offset itself while "s1" / "S1"
//                      holds
//   "f"                the reference frequency
//   "x1".."x6"         the ports X1-X4, and the D/A outputs X5, X6
//   "k19" / "k20"      quadrature on / off (the reference turns by 90 degrees)
//   "p" / "p<deg>"     the reference phase / set it (held in -180.0 .. 180.0; setting the
//                      phase also ends the quadrature state)
//   "g" / "g<n>"       sensitivity 1..24
//   "t1" / "t1,<n>"    pre-filter time constant 1..11
//   "t2" / "t2,<n>"    post-filter time constant digit 0..2
//   "b", "l1", "l2"    band-pass, line and twice-line filter 0/1 ("b<n>", "l1,<n>", "l2,<n>")
//   "d" / "d<n>"       dynamic reserve digit 0..2
//   "e" / "e<n>"       expand 0/1
//   "a" / "a<n>"       Rel 0/1; switching it on takes the present output as the offset
//   "y1"               1 when the last sensitivity or dynamic reserve change was refused
//   "y2"               1 while the reference is unlocked (a front-panel state)
//   "y3"               1 while the output has not settled after a change
//   "y4"               1 when |output| exceeds the full scale (a tenth of it with expand)
//   "S", "M", "R"      stored values, set with "n<n>", "m<n>", "r<n>"
//   "O"                1 while an offset is in use (Rel on); "O1,<text>" sets the offset
//                      from its text and switches Rel on, "O0" switches it off
//   "s1" / "s0", "S1" / "S0"   "q" answers the offset / the output again
//   "w<n>", "j<n>"     accepted (line pacing and terminator), no effect
//   ""                 nothing
//
// Refusal rule: high dynamic reserve ("d2") is not possible on the three most sensitive
// ranges (codes 1..3, 10 nV .. 50 nV): "d2" there and "g1".."g3" with high reserve are
// refused, as is a code out of range; the refused setting is not taken.
// Quadrature: "k19" turns the reference by 90 degrees, so that "q" reads the quadrature
// component of what it read before; the state holds until "k20" or until a phase is set
// ("p<deg>"): the reference then goes to exactly the phase set. The pair measurement of a
// scan ends the state with "k20", autophase with its phase command. Nothing else ends it:
// settings, status queries and "q" itself leave it as it is.
// Overload and clipping: the output is judged against the full scale of the sensitivity (a
// tenth of it with expand x10), after the Rel offset; "y4" answers 1 while |output| is
// beyond it. Past the full scale a reading stays true up to the headroom the dynamic
// reserve gives (100, 1000 or 10000 times that limit for low, normal and high reserve); a "q"
// reading that would be larger reads the headroom's limit with the output's sign, so that a
// badly overloaded in-phase and quadrature pair no longer tells the signal's phase.
// Settling: a change of the reference phase, the quadrature state, the sensitivity, a time
// constant or the signal itself counts as a step; "y3" answers 1 until 7 * (tc1 + tc2) have
// passed since the last step. The output follows two first-order stages (tc1, then tc2).
// A change made through panel() or signal() between two lines counts as made at the time
// of the earlier line.
class La320Model {
 public:
  explicit La320Model(const SignalSettings& signal = {}, uint32_t seed = 1,
                      const SampleModel& sample = {});

  // Handles one command line as received (without its CR); several commands may stand on
  // one line separated by ";". Returns the reply line (without CR), or nothing when none of
  // the commands asks for a reply (setting commands, unknown commands). timeSeconds is the
  // model's clock: the output settles towards its new value through the time constants.
  // When several commands on one line answer, their replies are joined by ",".
  std::optional<std::string> handleLine(std::string_view line, double timeSeconds);

  FrontPanel& panel() { return panel_; }
  const FrontPanel& panel() const { return panel_; }
  SignalSettings& signal() { return signal_; }

  bool quadrature() const { return quadrature_; }
  // The output (without noise and before Rel) as of the last line handled.
  double filteredOutputV() const { return stage2_; }

  // Full-scale sensitivity in volts for a code 1..24.
  static double fullScaleV(int sensitivity);
  // Time constants in seconds.
  static double tc1Seconds(int tc1);
  static double tc2Seconds(int digit);
  // How long the output takes to settle with the present time constants.
  double settleSeconds() const;

 private:
  // What a step of the output is measured against: the settings that move it.
  struct Snapshot {
    int sensitivity, tc1, tc2;
    double phaseDeg;
    bool quadrature;
    double targetV;
    bool operator==(const Snapshot&) const = default;
  };
  std::optional<std::string> handleCommand(std::string_view command);
  double targetV() const;  // where the output goes with the present settings and signal
  // The same without the sample's change in time (the decay, the drift): what a step is
  // measured against.
  double stepTargetV() const;
  // The signal's amplitude and phase at the input as the sample makes them; timeFactor
  // leaves the change in time out when false.
  void sampleSignal(double& amplitudeV, double& phaseDeg, bool timeFactor) const;
  // A "q" reading: starts the decay when it follows a pause (a new Run).
  void noteReading();
  double readingV();              // one "q" reading
  double overloadLimitV() const;  // the full scale, a tenth of it with expand
  double headroomV() const;       // where a reading saturates
  bool overloaded() const;
  void advanceTo(double timeSeconds);
  void noteChanges();
  Snapshot snapshot() const;

  FrontPanel panel_;
  SignalSettings signal_;
  std::mt19937 random_;
  bool quadrature_ = false;     // between "k19" and "k20"
  bool offsetReadout_ = false;  // between "s1" and "s0"
  bool lastChangeRefused_ = false;
  double lastChangeTime_ = -1e9;  // when the output last stepped (phase, sensitivity, k19 ...)
  double now_ = 0;
  double stage1_ = 0, stage2_ = 0;  // the two filter stages
  Snapshot last_{};
  SampleModel sample_;
  double runStart_ = 0;  // the decay's start
  double lastReading_ = -1e9;
  std::deque<double> readingGaps_;  // the last intervals between readings
};

}  // namespace px::sim
