// The short number texts the simulated LA320 answers with. Each quantity has one format,
// and every reply fits the 14 characters a serial reply may hold:
//
//   quantity                       format                                   examples
//   output "q" (volts)             4 significant digits, E, signed 2-digit   "1.234E-03"
//                                  exponent                                  "-5.000E-07"
//   frequency "f" (Hz)             5 significant digits, E, bare exponent    "1.0000E3"
//                                                                            "5.0000E-1"
//   phase "p" (degrees)            one decimal                               "45.0" "-179.9"
//   ports "x1".."x6" (volts)       three decimals                            "5.503" "-10.003"
//   codes "g", "t1", "S" ...       a plain integer                           "19" "5" "0"
#pragma once

#include <string>

namespace px::sim {

std::string formatOutputV(double volts);
std::string formatFrequencyHz(double hertz);
std::string formatPhaseDeg(double degrees);
std::string formatPortV(double volts);
std::string formatCode(int code);

}  // namespace px::sim
