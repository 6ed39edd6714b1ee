// The waiting widgets of PX730: the message box, key waits, choosers, the cursor line, the
// timed pause and the text and number entry fields. All but the message box run the scan
// engine's idle step on every pass, so a scan goes on while a menu is open.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct Program;

enum class Outcome { kAccepted, kCancelled, kNone };

// The fixed messages 1..15 (15 is empty).
struct MessageEntry {
  std::string_view text;
  int length;
};
const MessageEntry& messageEntry(int n);

void ShowMessage(Program& p, int n);
// Which of the six codes (1..6) matched; key receives the byte read.
int WaitForKeys(Program& p, int k1, int k2, int k3, int k4, int k5, int k6, int& key);
Outcome TwoWayChoice(Program& p, bool& state, std::string_view text1, int count1,
                     std::string_view text2, int count2, int x, int y);
int NextEligibleTrace(const Program& p, int start, bool onlyShown, int direction);
Outcome SelectArray(Program& p, int& trace, bool onlyShown);
Outcome PickPosition(Program& p, int& position, float& fraction);
void TimedPause(Program& p, float seconds);
// The 20-character field; escaped is set by <Esc>.
void EditLine(Program& p, int x, int y, std::array<char, 20>& field, bool& escaped);
// status: 1 <Esc>, 2 number read into value, 3 nothing typed, 4 F1.
void EnterValue(Program& p, float& value, int x, int y, int& status);

}  // namespace px
