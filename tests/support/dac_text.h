// The D/A command as the tests expect it, worked out from counts of 2.5 mV by hand: the value
// field is the sign, two digits of volts (a leading 0 a blank, both blank for 0 V), ".", two
// digits of hundredths and the thousandths digit 0, 3, 5 or 8 for the two low bits of |v|.
#pragma once

#include <cstdlib>
#include <string>

namespace px::testing {

// The 7 characters of the field from the sign to the third decimal (" 1.238", "-10.003").
inline std::string dacField(int v) {
  const int m = std::abs(v), q = m / 4, volts = q / 100, hundredths = q % 100;
  std::string s(1, v < 0 ? '-' : ' ');
  s += volts >= 10 ? static_cast<char>('0' + volts / 10) : ' ';
  s += volts >= 1 ? static_cast<char>('0' + volts % 10) : ' ';
  s += '.';
  s += static_cast<char>('0' + hundredths / 10);
  s += static_cast<char>('0' + hundredths % 10);
  s += "0358"[m % 4];
  return s;
}

// The command as it goes over the line: "X5," or "X6," and the field without its blanks.
inline std::string dacSent(int channel, int v) {
  std::string s = channel == 1 ? "X5," : "X6,";
  for (char c : dacField(v))
    if (c != ' ') s += c;
  return s;
}

// The volts the field stands for (what the instrument sets).
inline double dacVolts(int v) {
  const int m = std::abs(v), q = m / 4;
  const double volts = q / 100 + (q % 100) / 100.0 + ("0358"[m % 4] - '0') / 1000.0;
  return v < 0 ? -volts : volts;
}

}  // namespace px::testing
