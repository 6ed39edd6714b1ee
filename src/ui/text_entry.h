// The one-line text field used for numbers and file names, and the number entry built on
// it. Both run the program's idle step while they wait.
#pragma once

#include <array>

namespace px {

struct Program;

// The 20-character field at (x, y); escaped is set by <Esc>.
void EditLine(Program& p, int x, int y, std::array<char, 20>& field, bool& escaped);
// status: 1 <Esc>, 2 number read into value, 3 nothing typed, 4 F1.
void EnterValue(Program& p, float& value, int x, int y, int& status);

}  // namespace px
