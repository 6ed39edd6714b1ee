// The simulated LA320: its answers and their formats, the settings it takes, the
// in-phase/quadrature pair, settling through the time constants, overload, refused
// settings, Rel and its offset, the S/O/M/R values and lines of several commands.
#include "sim/la320_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "sim/reply_formats.h"

namespace px::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A model on a clock the test moves: ask() sends one line at the present time.
class ModelTest : public ::testing::Test {
 protected:
  std::optional<std::string> ask(const std::string& line) { return model_.handleLine(line, t_); }
  // The reply of a query that must answer.
  std::string reply(const std::string& line) {
    const auto r = ask(line);
    EXPECT_TRUE(r.has_value()) << line;
    return r.value_or("<none>");
  }
  double number(const std::string& line) { return std::strtod(reply(line).c_str(), nullptr); }
  void wait(double seconds) { t_ += seconds; }
  // Polls "y3" every 10 ms until it answers 0; the time that took.
  double settle(double limitSeconds = 60) {
    const double start = t_;
    while (reply("y3") == "1" && t_ - start < limitSeconds) wait(0.01);
    return t_ - start;
  }

  La320Model model_{SignalSettings{}};
  double t_ = 1.0;
};

TEST_F(ModelTest, GivenAFreshInstrumentWhenQueriedThenEachQuantityAnswersInItsFormat) {
  model_.signal().portsV = {0, 5.503, -1.25, 0, 10.0};
  const std::pair<const char*, const char*> cases[] = {
      {"q", "8.660E-04"},  // 1 mV * cos(30 - 0)
      {"f", "1.0000E3"},  {"p", "0.0"},     {"g", "19"},     {"t1", "5"},      {"t2", "0"},
      {"b", "0"},         {"l1", "0"},      {"l2", "0"},     {"d", "1"},       {"e", "0"},
      {"a", "0"},         {"y1", "0"},      {"y2", "0"},     {"y3", "0"},      {"y4", "0"},
      {"x1", "5.503"},    {"x2", "-1.250"}, {"x3", "0.000"}, {"x4", "10.000"}, {"x5", "0.000"},
      {"x6", "0.000"},    {"S", "0"},       {"O", "0"},      {"M", "0"},       {"R", "0"},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(reply(command), expected) << command;
  }
}

TEST_F(ModelTest, GivenASettingCommandWhenTheSettingIsQueriedThenItReadsBack) {
  struct Case {
    const char* set;
    const char* query;
    const char* expected;
  };
  const Case cases[] = {
      {"g9", "g", "9"},
      {"g24", "g", "24"},
      {"t1,11", "t1", "11"},
      {"t1,1", "t1", "1"},
      {"t2,2", "t2", "2"},
      {"b1", "b", "1"},
      {"l1,1", "l1", "1"},
      {"l2,1", "l2", "1"},
      {"d0", "d", "0"},
      {"e1", "e", "1"},
      {"p45.0", "p", "45.0"},
      {"p-179.9", "p", "-179.9"},
      {"p200.0", "p", "-160.0"},
      {"p0.0", "p", "0.0"},
      {"n5", "S", "5"},
      {"m12", "M", "12"},
      {"r3", "R", "3"},
      {"X5,-10.003", "x5", "-10.003"},
      {"X6,.010", "x6", "0.010"},
      {"X5,  1.238", "x5", "1.238"},
      // out of range or malformed: the setting stays
      {"t1,12", "t1", "1"},
      {"t2,3", "t2", "2"},
      {"e2", "e", "1"},
      {"l1,x", "l1", "1"},
      {"X6,abc", "x6", "0.010"},
      {"pabc", "p", "0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ask(c.set).has_value()) << c.set;
    EXPECT_EQ(reply(c.query), c.expected) << c.set;
  }
  EXPECT_NEAR(model_.panel().dac6V, 0.010, 1e-12);
  ask("X5,12.5");  // beyond the D/A range: held at 4095 steps
  EXPECT_NEAR(number("x5"), 10.2375, 0.001);
}

TEST_F(ModelTest, GivenUnknownOrEmptyCommandsThenNothingAnswers) {
  for (const char* command : {"", "Q", "F", "zz", "x0", "x7", "y", "y5", "y33", "t3", "k5", "qq",
                              "f1", "S2", "o", "w0;j13", "j13", ";;"}) {
    EXPECT_FALSE(ask(command).has_value()) << command;
  }
}

TEST_F(ModelTest, GivenSeveralCommandsOnALineThenOnlyTheQueriesAnswer) {
  EXPECT_EQ(reply("g9;g"), "9");
  EXPECT_EQ(reply("k19;k20;f"), "1.0000E3");
  EXPECT_EQ(reply("t1;f"), "5,1.0000E3");
  EXPECT_EQ(reply("S1;q;S0"), "0.000E+00");  // the offset, none yet
  EXPECT_EQ(reply("q"), "8.660E-04");        // and "S0" gave the output back
}

// Magnitude and phase from q, k19, q, k20 as the scan engine computes them: sqrt of the sum
// of squares, and atan2 plus the reference phase.
TEST_F(ModelTest, GivenASignalWhenThePairIsMeasuredThenMagnitudeAndPhaseMatchIt) {
  struct Case {
    double amplitudeV, signalDeg, referenceDeg;
    int tc1, tc2;
    double noiseV;
  };
  const Case cases[] = {
      {1e-3, 30, 0, 5, 0, 0},  {5e-6, -120, 45, 3, 1, 0},    {0.2, 170, -100, 7, 2, 0},
      {2e-8, 90, 90, 1, 0, 0}, {1e-3, -30, 150, 6, 1, 1e-6},
  };
  for (const auto& c : cases) {
    La320Model model(SignalSettings{c.amplitudeV, c.signalDeg, 1000, c.noiseV, {}});
    model_ = model;
    ask("t1," + std::to_string(c.tc1));
    ask("t2," + std::to_string(c.tc2));
    ask("p" + formatPhaseDeg(c.referenceDeg));
    settle();
    const double inPhase = number("q");
    ask("k19");
    EXPECT_EQ(reply("y3"), "1");
    settle();
    const double quadrature = number("q");
    ask("k20");
    settle();
    const double magnitude = std::hypot(inPhase, quadrature);
    double phase = std::atan2(quadrature, inPhase) * 180 / kPi + c.referenceDeg;
    phase = std::remainder(phase - c.signalDeg, 360.0);
    EXPECT_NEAR(magnitude, c.amplitudeV, 0.01 * c.amplitudeV) << c.amplitudeV;
    EXPECT_NEAR(phase, 0.0, 1.0) << c.amplitudeV;
    // k20 brings the in-phase reading back
    EXPECT_NEAR(number("q"), inPhase, 0.01 * c.amplitudeV + 5 * c.noiseV) << c.amplitudeV;
  }
}

TEST_F(ModelTest, GivenAChangeThatMovesTheOutputThenY3IsOneUntilItHasSettled) {
  // tc1 = 0.1 s, no post filter: settled after 7 time constants.
  const char* changes[] = {"k19", "k20", "p90.0", "g18", "t1,6", "t2,1"};
  for (const char* change : changes) {
    settle();
    ask(change);
    EXPECT_EQ(reply("y3"), "1") << change;
    wait(0.5 * model_.settleSeconds());
    EXPECT_EQ(reply("y3"), "1") << change;
    wait(0.5 * model_.settleSeconds() + 1e-6);
    EXPECT_EQ(reply("y3"), "0") << change;
  }
  // A change at the input counts too, and settings that do not move the output do not.
  ask("t1,5;t2,0");
  settle();
  for (const char* quiet : {"b1", "l1,1", "e1", "n3", "X5,1.0", "f", "q"}) {
    ask(quiet);
    EXPECT_EQ(reply("y3"), "0") << quiet;
  }
  model_.signal().amplitudeV = 2e-3;
  EXPECT_EQ(reply("y3"), "1");
}

TEST_F(ModelTest, GivenAStepThenTheOutputApproachesItThroughTheTimeConstants) {
  // Reference at 30 degrees: in phase with the signal, the output goes to the full 1 mV.
  const auto output = [this] {
    ask("");
    return model_.filteredOutputV();
  };
  ask("t1,5;t2,0;p30.0");
  wait(10);
  EXPECT_NEAR(output(), 1e-3, 1e-15);
  ask("k19");  // the target becomes 0
  EXPECT_NEAR(output(), 1e-3, 1e-15) << "the output does not jump";
  wait(0.1);  // one time constant
  EXPECT_NEAR(output(), 1e-3 * std::exp(-1.0), 1e-15);
  // With the post filter a second stage follows the first: with tc2 = tc1 = 0.1 s the
  // output is (1 + t/tau) e^(-t/tau) of the step.
  ask("k20;t2,1");
  wait(10);
  ask("k19");
  wait(0.1);
  EXPECT_NEAR(output(), 1e-3 * 2 * std::exp(-1.0), 1e-15);
  // and with unequal stages (0.3 s, 0.1 s) it follows the cascade of the two
  ask("k20;t1,6");
  wait(30);
  ask("k19");
  wait(0.2);
  const double a = std::exp(-0.2 / 0.3), b = std::exp(-0.2 / 0.1);
  EXPECT_NEAR(output(), 1e-3 * (b + 0.3 / (0.3 - 0.1) * (a - b)), 1e-15);
}

TEST_F(ModelTest, GivenTheOutputAgainstTheFullScaleThenY4ReportsOverload) {
  struct Case {
    double amplitudeV;
    int sensitivity, expand;
    const char* expected;
  };
  // Signal in phase with the reference (phase 0), so the output is the amplitude.
  const Case cases[] = {
      {1.5e-3, 16, 0, "1"}, {0.9e-3, 16, 0, "0"}, {0.2e-3, 16, 1, "1"}, {0.05e-3, 16, 1, "0"},
      {-0.6, 24, 0, "1"},   {0.4, 24, 0, "0"},    {15e-9, 1, 0, "1"},   {8e-9, 1, 0, "0"},
  };
  for (const auto& c : cases) {
    model_.signal().amplitudeV = c.amplitudeV;
    model_.signal().phaseDeg = 0;
    ask("p0.0;t1,1;t2,0;e" + std::to_string(c.expand));
    model_.panel().sensitivity = c.sensitivity;
    ask("");
    wait(1.0);
    EXPECT_EQ(reply("y4"), c.expected) << c.amplitudeV << " at " << c.sensitivity;
  }
  // Changing the range clears it.
  model_.signal().amplitudeV = 1.5e-3;
  ask("e0;g16");
  wait(1.0);
  EXPECT_EQ(reply("y4"), "1");
  ask("g17");
  EXPECT_EQ(reply("y4"), "0");
}

// Past the full scale a reading stays true up to the reserve's headroom (100, 1000, 10000
// times the limit for low, normal, high), then holds there with its sign.
TEST_F(ModelTest, GivenAnOutputPastTheHeadroomOfTheReserveThenTheReadingHoldsAtIt) {
  struct Case {
    double amplitudeV;
    int sensitivity, reserve, expand;
  };
  const Case cases[] = {
      {0.5e-3, 16, 1, 0}, {1.5e-3, 16, 1, 0}, {0.15, 16, 0, 0},  {-0.15, 16, 0, 0},
      {2.0, 16, 1, 0},    {2.0, 16, 2, 0},    {20e-3, 16, 0, 1}, {0.9, 24, 0, 0},
  };
  const double headroom[3] = {100, 1000, 10000};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.amplitudeV << " V at " << c.sensitivity << ", reserve "
                                      << c.reserve << ", expand " << c.expand);
    model_.signal().amplitudeV = c.amplitudeV;
    model_.signal().phaseDeg = 0;
    model_.panel().sensitivity = c.sensitivity;
    model_.panel().dynamicReserve = c.reserve;
    ask("p0.0;t1,1;t2,0;e" + std::to_string(c.expand));
    wait(1.0);
    const double limit = La320Model::fullScaleV(c.sensitivity) / (c.expand ? 10 : 1);
    const double held =
        std::clamp(c.amplitudeV, -headroom[c.reserve] * limit, headroom[c.reserve] * limit);
    EXPECT_NEAR(number("q"), held, 1e-3 * std::fabs(held));
    EXPECT_EQ(reply("y4"), std::fabs(c.amplitudeV) > limit ? "1" : "0");
  }
  // Both readings of an overloaded pair held at the headroom tell 45 degrees, not 60.
  model_.signal().amplitudeV = 5e-3;
  model_.signal().phaseDeg = 60;
  ask("g10;d0;e0");
  wait(1.0);
  const double inPhase = number("q");
  ask("k19");
  wait(1.0);
  EXPECT_NEAR(std::atan2(number("q"), inPhase) * 180 / kPi, 45.0, 0.1);
}

// "k19" holds through settings, queries and readings; "k20" or a phase setting ends it.
TEST_F(ModelTest, GivenTheQuadratureStateThenOnlyK20OrAPhaseSettingEndsIt) {
  ask("t1,1;t2,0");
  const auto quadratureReading = [this] {
    wait(1.0);
    return number("q");
  };
  const double inPhase = quadratureReading();  // 1 mV at 30 degrees against 0
  ask("k19");
  const double quadrature = quadratureReading();
  EXPECT_NEAR(quadrature, 1e-3 * std::sin(30 * kPi / 180), 1e-6);
  for (const char* kept : {"g18", "t1,2", "t2,1", "e1", "e0", "b1", "d0", "a0", "y4", "y3", "q",
                           "p", "pabc", "k19", "s1", "s0", "f", "x1", "X5,1.0"}) {
    ask(kept);
    EXPECT_TRUE(model_.quadrature()) << kept;
  }
  ask("t1,1;t2,0");
  EXPECT_NEAR(quadratureReading(), quadrature, 1e-6);
  ask("p0.0");
  EXPECT_FALSE(model_.quadrature());
  EXPECT_NEAR(quadratureReading(), inPhase, 1e-6) << "the reference at exactly the phase set";
  ask("k19");
  ask("k20");
  EXPECT_FALSE(model_.quadrature());
  ask("k19");
  ask("p30.0");
  EXPECT_FALSE(model_.quadrature());
  EXPECT_NEAR(quadratureReading(), 1e-3, 1e-6) << "in phase with the signal";
}

TEST_F(ModelTest, GivenHighReserveOnTheMostSensitiveRangesThenTheChangeIsRefused) {
  struct Case {
    int sensitivity, reserve;
    const char* command;
    const char* y1;
    int sensitivityAfter, reserveAfter;
  };
  const Case cases[] = {
      {2, 1, "d2", "1", 2, 1},  {4, 1, "d2", "0", 4, 2}, {3, 1, "d0", "0", 3, 0},
      {9, 2, "g3", "1", 9, 2},  {9, 2, "g4", "0", 4, 2}, {9, 1, "g1", "0", 1, 1},
      {9, 1, "g25", "1", 9, 1}, {9, 1, "g0", "1", 9, 1}, {9, 1, "d3", "1", 9, 1},
  };
  for (const auto& c : cases) {
    model_.panel().sensitivity = c.sensitivity;
    model_.panel().dynamicReserve = c.reserve;
    ask("g24;y1");  // an accepted change first, so y1 starts at 0
    model_.panel().sensitivity = c.sensitivity;
    ask(c.command);
    EXPECT_EQ(reply("y1"), c.y1) << c.command << " at " << c.sensitivity;
    EXPECT_EQ(model_.panel().sensitivity, c.sensitivityAfter) << c.command;
    EXPECT_EQ(model_.panel().dynamicReserve, c.reserveAfter) << c.command;
  }
}

TEST_F(ModelTest, GivenRelOnThenTheOutputTakenAtTheSwitchIsSubtracted) {
  ask("p30.0;t1,1");
  wait(1.0);
  EXPECT_EQ(reply("q"), "1.000E-03");
  ask("a1");
  EXPECT_EQ(reply("a"), "1");
  EXPECT_EQ(reply("O"), "1");
  EXPECT_EQ(reply("q"), "0.000E+00");
  EXPECT_EQ(reply("s1;q;s0"), "1.000E-03");  // the offset itself
  model_.signal().amplitudeV = 1.5e-3;
  wait(1.0);
  EXPECT_EQ(reply("q"), "5.000E-04");
  ask("a1");  // already on: the offset stays
  EXPECT_EQ(reply("q"), "5.000E-04");
  // Overload is judged on what is left after the offset: 0.5 mV against 1 mV full scale.
  ask("g16");
  EXPECT_EQ(reply("y4"), "0");
  ask("a0");
  EXPECT_EQ(reply("q"), "1.500E-03");
  EXPECT_EQ(reply("O"), "0");
  EXPECT_EQ(reply("y4"), "1");
}

// The values a settings file keeps, written back into a fresh instrument.
TEST_F(ModelTest, GivenTheSettingsFileValuesWhenSentBackThenTheyReadTheSame) {
  ask("n7;m12;r3;a1");
  const std::string s = reply("S"), o = reply("O"), m = reply("M"), r = reply("R");
  std::string offsetText = reply("S1;q;S0");
  ASSERT_EQ(o, "1");
  EXPECT_EQ(offsetText, "8.660E-04");
  offsetText.resize(10, ' ');  // the file keeps 10 characters

  La320Model fresh{SignalSettings{}};
  std::string sent = "O1," + offsetText;
  std::erase(sent, ' ');  // blanks never go over the line
  for (const std::string& command : {"n" + s, "m" + m, "r" + r, sent}) {
    EXPECT_FALSE(fresh.handleLine(command, 2.0).has_value()) << command;
  }
  EXPECT_EQ(fresh.handleLine("S", 2.0), s);
  EXPECT_EQ(fresh.handleLine("M", 2.0), m);
  EXPECT_EQ(fresh.handleLine("R", 2.0), r);
  EXPECT_EQ(fresh.handleLine("O", 2.0), "1");
  EXPECT_EQ(fresh.handleLine("S1;q;S0", 2.0), "8.660E-04");
  // the offset is in use: what is left is the output's digits beyond the text's
  EXPECT_NEAR(std::strtod(fresh.handleLine("q", 2.0)->c_str(), nullptr), 0.0, 1e-7);
  EXPECT_EQ(fresh.handleLine("O0;O", 2.0), "0");
}

TEST_F(ModelTest, GivenNoiseThenReadingsScatterByIt) {
  const auto spread = [](double noiseV) {
    La320Model model(SignalSettings{1e-3, 0, 1000, noiseV, {}});
    double sum = 0, sumSquares = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
      const double v = std::strtod(model.handleLine("q", 1.0)->c_str(), nullptr) - 1e-3;
      sum += v;
      sumSquares += v * v;
    }
    return std::sqrt(sumSquares / n - (sum / n) * (sum / n));
  };
  EXPECT_EQ(spread(0.0), 0.0);
  EXPECT_NEAR(spread(1e-5), 1e-5, 1e-6);
}

TEST(ReplyFormats, EachQuantityHasOneShortFormat) {
  const std::pair<std::string, std::string> cases[] = {
      {formatOutputV(1.234e-3), "1.234E-03"},    {formatOutputV(-5e-7), "-5.000E-07"},
      {formatOutputV(0.0), "0.000E+00"},         {formatOutputV(std::nan("")), "0.000E+00"},
      {formatFrequencyHz(1000), "1.0000E3"},     {formatFrequencyHz(0.5), "5.0000E-1"},
      {formatFrequencyHz(99999.99), "1.0000E5"}, {formatPhaseDeg(-0.04), "0.0"},
      {formatPhaseDeg(-179.9), "-179.9"},        {formatPortV(-10.003), "-10.003"},
      {formatPortV(-0.0001), "0.000"},           {formatCode(24), "24"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
  // Whatever the value, a reply fits the 14 characters of a serial reply.
  for (double v : {1e300, -1e300, 1e-300, -9.99e99, std::numeric_limits<double>::infinity()}) {
    EXPECT_LE(formatOutputV(v).size(), 14u) << v;
    EXPECT_LE(formatFrequencyHz(v).size(), 14u) << v;
    EXPECT_LE(formatPhaseDeg(v).size(), 14u) << v;
    EXPECT_LE(formatPortV(v).size(), 14u) << v;
  }
}

// --- a sample behind the input ---------------------------------------------------------------

TEST(SampleModelText, ReadsEachModelOrSaysWhatItMayBe) {
  using Kind = SampleModel::Kind;
  const struct {
    const char* text;
    bool ok;
    Kind kind;
    double a, b;  // tau, centre, rate / width
    int output;
  } cases[] = {
      {"decay:2.5", true, Kind::kDecay, 2.5, 0, 5},
      {"resonance:X5:1.25:0.5", true, Kind::kResonance, 1.25, 0.5, 5},
      {"resonance:X6:-2:1e-1", true, Kind::kResonance, -2, 0.1, 6},
      {"drift:-1e-6", true, Kind::kDrift, -1e-6, 0, 5},
      {"decay:0", false, Kind::kFixed, 0, 0, 5},
      {"decay:-1", false, Kind::kFixed, 0, 0, 5},
      {"decay:", false, Kind::kFixed, 0, 0, 5},
      {"decay:1:2", false, Kind::kFixed, 0, 0, 5},
      {"resonance:X4:1:1", false, Kind::kFixed, 0, 0, 5},
      {"resonance:X5:1:0", false, Kind::kFixed, 0, 0, 5},
      {"resonance:X5:1", false, Kind::kFixed, 0, 0, 5},
      {"drift:fast", false, Kind::kFixed, 0, 0, 5},
      {"drift:nan", false, Kind::kFixed, 0, 0, 5},
      {"sample", false, Kind::kFixed, 0, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SampleModel m;
    std::string error;
    ASSERT_EQ(parseSampleModel(c.text, m, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      EXPECT_NE(error.find("decay:TAU"), std::string::npos) << error;
      EXPECT_EQ(m.kind, Kind::kFixed) << "a refused text changes nothing";
      continue;
    }
    EXPECT_EQ(m.kind, c.kind);
    if (c.kind == Kind::kDecay) {
      EXPECT_EQ(m.tauSeconds, c.a);
    }
    if (c.kind == Kind::kDrift) {
      EXPECT_EQ(m.rateVPerSecond, c.a);
    }
    if (c.kind == Kind::kResonance) {
      EXPECT_EQ(m.centreV, c.a);
      EXPECT_EQ(m.widthV, c.b);
      EXPECT_EQ(m.dacOutput, c.output);
    }
  }
}

// A model with a sample and the fastest filter (1 ms), so that the output is the signal.
struct SampleRig {
  explicit SampleRig(const SampleModel& sample, SignalSettings signal = {})
      : model(signal, 1, sample) {
    model.handleLine("t1,1", t);
  }
  double read(const std::string& line) {
    return std::strtod(model.handleLine(line, t).value_or("nan").c_str(), nullptr);
  }
  La320Model model;
  double t = 1.0;
};

TEST(SampleModelSignal, ADecayFallsFromEachRunWithItsTimeConstant) {
  SampleModel decay;
  decay.kind = SampleModel::Kind::kDecay;
  decay.tauSeconds = 2.0;
  SignalSettings signal;
  signal.phaseDeg = 0;
  SampleRig rig(decay, signal);
  // A Run: readings every 0.1 s for 3 s; each follows exp(-t/2) from the first, which still
  // reads the output as it was before (the filter follows the new signal from then on).
  for (int run = 0; run < 2; ++run) {
    rig.t += 5.0;  // the pause before the Run
    const double start = rig.t;
    EXPECT_LT(rig.read("q"), 1e-4) << "the last Run's signal has died away";
    rig.t += 0.1;
    for (int i = 1; i <= 30; ++i, rig.t += 0.1) {
      const double expected = 1e-3 * std::exp(-(rig.t - start) / 2.0);
      EXPECT_NEAR(rig.read("q"), expected, 2e-3 * expected + 1e-6) << "run " << run << " i " << i;
      rig.read("y2");  // the status poll between samples changes nothing
    }
  }
  // A pause of a second, shorter than 1.5 s, is no new Run.
  const double before = rig.read("q");
  rig.t += 1.0;
  EXPECT_LT(rig.read("q"), before);
}

TEST(SampleModelSignal, AResonanceFollowsX5InAmplitudeAndPhase) {
  SampleModel resonance;
  resonance.kind = SampleModel::Kind::kResonance;
  resonance.centreV = 1.0;
  resonance.widthV = 0.5;
  SampleRig rig(resonance);
  for (double x5 : {-1.0, 0.5, 0.75, 1.0, 1.25, 2.0, 5.0}) {
    SCOPED_TRACE(x5);
    char command[32];
    std::snprintf(command, sizeof command, "X5,%.3f", x5);
    rig.model.handleLine(command, rig.t);
    rig.t += 0.1;
    const double inPhase = rig.read("q");
    rig.model.handleLine("k19", rig.t);
    rig.t += 0.1;
    const double quadrature = rig.read("q");
    rig.model.handleLine("k20", rig.t);
    rig.t += 0.1;
    const double detuning = 2 * (x5 - 1.0) / 0.5;
    EXPECT_NEAR(std::hypot(inPhase, quadrature), 1e-3 / std::sqrt(1 + detuning * detuning), 2e-6);
    EXPECT_NEAR(std::atan2(quadrature, inPhase) * 180 / kPi, 90 + std::atan(detuning) * 180 / kPi,
                0.5);
  }
}

TEST(SampleModelSignal, ADriftMovesTheAmplitudeAtItsRateAndAStepOfX5IsAStep) {
  SampleModel drift;
  drift.kind = SampleModel::Kind::kDrift;
  drift.rateVPerSecond = 1e-4;
  SignalSettings signal;
  signal.phaseDeg = 0;
  SampleRig rig(drift, signal);
  const double first = rig.read("q");
  rig.t += 10.0;
  EXPECT_NEAR(rig.read("q") - first, 1e-3, 1e-5);
  // The drift is no step: the output stays settled while it moves.
  EXPECT_EQ(rig.model.handleLine("y3", rig.t), "0");

  SampleModel resonance;
  resonance.kind = SampleModel::Kind::kResonance;
  SampleRig swept(resonance);
  swept.t += 1.0;
  EXPECT_EQ(swept.model.handleLine("y3", swept.t), "0");
  swept.model.handleLine("X5,.500", swept.t);
  EXPECT_EQ(swept.model.handleLine("y3", swept.t), "1") << "a new X5 moves the signal";
}

}  // namespace
}  // namespace px::sim
