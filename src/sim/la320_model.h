// A model of the LA320 lock-in amplifier, good enough for every exchange PX730 makes: its
// front-panel settings, an input signal, the output that follows the signal through the
// time constants, the quadrature state ("k19" / "k20"), settling, overload, refused
// settings, unlock, the ports X1-X6 (X5 and X6 are the D/A outputs) and the S/O/M/R values.
// It answers in the instrument's short number formats. Time is passed in, so the model runs
// on a virtual or a real clock alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace px::sim {

// The signal at the instrument's input, and the voltages on the ports X1..X4.
struct SignalSettings {
  double amplitudeV = 1.0e-3;   // rms amplitude of the input signal
  double phaseDeg = 30.0;       // signal phase against the reference
  double frequencyHz = 1000.0;  // reference frequency
  double noiseV = 0.0;          // rms noise added to each output reading
  std::array<double, 5> portsV{0, 0, 0, 0, 0};  // [1..4] for X1..X4
};

// The front panel, in the instrument's own codes.
struct FrontPanel {
  int sensitivity = 19;      // 1..24 (10 nV .. 500 mV full scale)
  double phaseDeg = 0.0;     // reference phase
  int tc1 = 5;               // 1..11 (1 ms .. 100 s)
  int tc2 = 0;               // digit 0..2 (none, 0.1 s, 1 s)
  int bandpass = 0, lineFilter = 0, lineFilter2 = 0;  // 0/1
  int dynamicReserve = 1;    // digit 0..2 (low, normal, high)
  int expand = 0;            // digit 0..1
  int rel = 0;               // digit 0..1
  double relOffsetV = 0.0;   // the output taken when Rel was switched on
  int sValue = 0, oValue = 0, mValue = 0, rValue = 0;  // "S", "O", "M", "R"
  std::string offsetText = "0.0";                      // the text set with "O1,..."
  double dac5V = 0.0, dac6V = 0.0;                     // X5, X6 (set with "X5,", "X6,")
  bool unlocked = false;     // reference unlock ("y2")
};

class La320Model {
 public:
  explicit La320Model(const SignalSettings& signal = {}, uint32_t seed = 1);

  // Handles one command line as received (without its CR); several commands may stand on
  // one line separated by ";". Returns the reply line (without CR), or nothing when none of
  // the commands asks for a reply (setting commands, unknown commands). timeSeconds is the
  // model's clock: the output settles towards its new value through the time constants.
  std::optional<std::string> handleLine(std::string_view line, double timeSeconds);

  FrontPanel& panel() { return panel_; }
  const FrontPanel& panel() const { return panel_; }
  SignalSettings& signal() { return signal_; }

  // Full-scale sensitivity in volts for a code 1..24.
  static double fullScaleV(int sensitivity);
  // Time constants in seconds.
  static double tc1Seconds(int tc1);
  static double tc2Seconds(int digit);

 private:
  FrontPanel panel_;
  SignalSettings signal_;
  std::mt19937 random_;
  bool quadrature_ = false;      // between "k19" and "k20"
  double lastChangeTime_ = 0;    // when the output last stepped (phase, sensitivity, k19 ...)
  double now_ = 0;
};

}  // namespace px::sim
