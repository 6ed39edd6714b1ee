// The waiting widgets of PX730: the message box, key waits, choosers, the cursor picker and
// the timed pause. All but the message box run the program's idle step on every pass, so
// a scan goes on while a menu is open.
#pragma once

#include <string_view>

namespace px {

struct Program;

enum class Outcome { kAccepted, kCancelled, kNone };

// Stops the scan, beeps and shows message n (1..15) until <CR>.
void ShowMessage(Program& p, int n);
// Which of the six codes (1..6) matched; key receives the byte read.
int WaitForKeys(Program& p, int k1, int k2, int k3, int k4, int k5, int k6, int& key);
Outcome TwoWayChoice(Program& p, bool& state, std::string_view text1, int count1,
                     std::string_view text2, int count2, int x, int y);
int NextEligibleTrace(const Program& p, int start, bool onlyShown, int direction);
Outcome SelectArray(Program& p, int& trace, bool onlyShown);
Outcome PickPosition(Program& p, int& position, float& fraction);
void TimedPause(Program& p, float seconds);

}  // namespace px
