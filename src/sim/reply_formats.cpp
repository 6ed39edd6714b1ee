// The simulated LA320's number texts (the table is in reply_formats.h).
#include "sim/reply_formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace px::sim {

namespace {

// A value that is not a number, or too large for the field, reads as the largest the
// field shows, so that a reply never grows past its format.
double tame(double v, double limit) {
  if (std::isnan(v)) return 0.0;
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

// printf's "-0.0" would tell the program nothing a "0.0" does not; the instrument shows 0.
std::string fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  bool allZero = true;
  for (char c : s) {
    if (c >= '1' && c <= '9') allZero = false;
  }
  if (allZero && !s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

std::string formatOutputV(double volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", tame(volts, 9.999e99));
  return text;
}

std::string formatFrequencyHz(double hertz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4E", tame(hertz, 9.9999e99));
  // "1.0000E+03" -> "1.0000E3", "5.0000E-01" -> "5.0000E-1"
  std::string s = text;
  const auto e = s.find('E');
  const int exponent = std::atoi(s.c_str() + e + 1);
  return s.substr(0, e + 1) + std::to_string(exponent);
}

std::string formatPhaseDeg(double degrees) {
  return fixed(tame(degrees, 9999.9), 1);
}

std::string formatPortV(double volts) {
  return fixed(tame(volts, 99.999), 3);
}

std::string formatCode(int code) {
  return std::to_string(code);
}

}  // namespace px::sim
