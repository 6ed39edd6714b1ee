// What Program D/A remembers between its calls for the life of the program: the output chosen
// last and the last Repeat/Single and Log/Linear choices. The program starts at X5, Single and
// Linear.
#pragma once

namespace px {

struct DacChoices {
  bool firstOutput = true;   // X5; false for X6
  bool repeat = false;       // Repeat; false for Single
  bool logarithmic = false;  // Log; false for Linear
};

}  // namespace px
