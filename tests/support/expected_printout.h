// The byte stream a printer plot must be, built here from the rules of the printout and not
// from the program's code: the test gives the samples, the window, the slots' arrays with
// their scaling and the header texts (written out by hand from their formats), and gets the
// page as the printer must receive it.
//
// The page is put together line by line: every data line is an array of 370 plot bytes,
// filled from the points that fall on it; the ticks are laid out over the data lines
// afterwards; the lines are then written out with their commands, margins and frames.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace px::testing {

struct PrintedArray {
  std::vector<float> values;  // sample 1 at [0]
  float origin = 0;           // yOrigin
  float span = 1;             // ySpan
  std::string perDivision;    // the 14 characters of (1p,g10.2,'/div')
  std::string yMin;           // the 19 characters of (1p,'Y min = ',g11.3)
};

struct PrintoutInput {
  int32_t windowLength = 0;
  std::vector<int32_t> ticks;           // sample 1 at [0]
  const PrintedArray* slot1 = nullptr;  // nullptr: the slot is empty
  const PrintedArray* slot2 = nullptr;
  std::string date;      // "mm-dd-yy"
  std::string time;      // "hh:mm:ss"
  std::string timeAxis;  // the 29 characters of ('Time Axis = ',g10.2,'sec/div')
  int points = -1;       // the points printed before <Esc>; -1 all
};

// The decade and the per-division rule of the axes, written out here again.
inline int printoutDecade(double x) {
  if (x == 0) return 0;
  double l = std::log10(std::fabs(x));
  if (l < 0) l -= 1;
  return static_cast<int>(std::trunc(l + 0.001));
}
inline double printoutDivision(double x) {
  const double p = std::pow(10.0, printoutDecade(x));
  for (double by : {1.0, 2.0, 5.0, 10.0}) {
    if (std::fabs(x) / (p / by) >= 6) return p / by;
  }
  return p / 10;
}

inline int printoutColumn(float v, float origin, float span) {
  float f = (v - origin) / span;
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  return 1 + static_cast<int>(369.0f * f);
}

inline std::string expectedPrintout(const PrintoutInput& in) {
  using Plot = std::array<uint8_t, 370>;
  const size_t count =
      in.points < 0 ? in.ticks.size() : std::min(in.ticks.size(), static_cast<size_t>(in.points));
  const float ticksPerLine = static_cast<float>(in.windowLength) / 63.0f;

  // The data lines and their dots.
  std::vector<Plot> lines(1, Plot{});
  for (size_t i = 0; i < count; ++i) {
    const float position = static_cast<float>(in.ticks[i]) / ticksPerLine;
    const size_t line = static_cast<size_t>(position);
    const int pin = 7 - static_cast<int>(8.0f * (position - static_cast<float>(line)));
    if (lines.size() < line + 1) lines.resize(line + 1, Plot{});
    for (const PrintedArray* a : {in.slot1, in.slot2}) {
      if (a == nullptr) continue;
      lines[line][static_cast<size_t>(printoutColumn(a->values[i], a->origin, a->span) - 1)] |=
          static_cast<uint8_t>(1 << pin);
    }
  }

  // The ticks: dot rows from 0, one division apart; a line takes the tick whose row falls in
  // it, at most one, and the last line (the pending one) none.
  // The time of the last sample of the range, whether or not <Esc> came before it.
  const float elapsed = static_cast<float>(in.ticks.back() - in.ticks.front()) / 18.2065f;
  const float division = static_cast<float>(printoutDivision(elapsed));
  const float linesPerDivision = division * 18.2065f / ticksPerLine;
  const long dotsPerDivision =
      8 * static_cast<long>(linesPerDivision) +
      static_cast<long>(8.0f * (linesPerDivision - std::trunc(linesPerDivision)));
  std::vector<int> tickPin(lines.size(), -1);
  long dot = 0;
  for (size_t line = 0; line + 1 < lines.size(); ++line) {
    if (dot / 8 != static_cast<long>(line)) continue;
    tickPin[line] = 7 - static_cast<int>(dot % 8);
    dot += dotsPerDivision;
  }

  auto border = [](const PrintedArray* a, uint8_t fill) {
    Plot plot;
    plot.fill(fill);
    if (a == nullptr) return plot;
    const float div = static_cast<float>(printoutDivision(a->span));
    for (int j = 0; j <= 20; ++j) {
      const float value = static_cast<float>(j) * div;
      if (value <= a->span) plot[static_cast<size_t>(369.0f * value / a->span)] = 255;
    }
    return plot;
  };
  auto line = [](const Plot& plot, uint8_t frame, int pin) {
    std::string out = "\x1bK\xe0\x01";
    std::string margin(99, '\0');
    if (pin >= 0) {
      for (int c = 94; c <= 99; ++c)
        margin[static_cast<size_t>(c - 1)] = static_cast<char>(1 << pin);
    }
    out += margin;
    out += static_cast<char>(frame);
    out.append(reinterpret_cast<const char*>(plot.data()), plot.size());
    out += static_cast<char>(frame);
    out += std::string(9, '\0');
    return out + "\r\n";
  };
  auto header = [](const PrintedArray* a) {
    if (a == nullptr) return std::string();
    return std::string("\n\n\x1bl\x28") + a->perDivision + "\r\n" + a->yMin + "\r\n\n" +
           std::string("\x1bl\0", 3);
  };

  std::string out = "\x1b@\x0c";
  out += in.date + "  \r\n" + in.time + "  \r\n" + in.timeAxis + "\r\n\n\n";
  out += header(in.slot1);
  out += "\x1b\x41\x08";
  out += line(border(in.slot1, 1), 1, -1);
  for (size_t n = 0; n < lines.size(); ++n) out += line(lines[n], 255, tickPin[n]);
  out += line(border(in.slot2, 128), 128, -1);
  out += "\n";
  out += header(in.slot2);
  out += "\x0c";
  return out;
}

}  // namespace px::testing
