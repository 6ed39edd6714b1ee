// Smoothing: a weighted moving average over 3 or 9 points applied in place to one array over
// the analysis range, and its dialogue (in the time display and in the X-Y display).
#pragma once

#include <array>

namespace px {

struct Program;
template <class T>
class SampleColumn;

// The dialogue; true when the user left it with <Esc>.
bool smoothingDialogue(Program& p);
// Smooths values[first..last] in place with the nine weights W(1)..W(9) (weights[0..8]).
void smoothRange(int first, int last, const std::array<float, 9>& weights,
                 SampleColumn<float>& values);

}  // namespace px
