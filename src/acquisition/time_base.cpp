// The time base: the display window and sampling rate tables, placing the window so that it
// ends at the present scan time, and the Scale X dialogue (F5) with its two steps, the window
// time and the sampling rate (with autosample).
#include "acquisition/time_base.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/key_codes.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "display/time_window.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

// Window labels in seconds: 4-character fields with their drawn lengths.
constexpr std::string_view kWindowLabels = "10  20  30  70  150 300 550 110022004500";
constexpr int kWindowLabelLengths[11] = {0, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4};
constexpr int kWindowLabelX[5] = {370, 448, 526, 604, 680};

// Sampling intervals in ticks and memory capacities in seconds; rate labels in hertz,
// 3-character right-aligned fields.
constexpr int32_t kRateTicks[11] = {0, 1, 2, 4, 10, 21, 45, 100, 200, 450, 2048};
constexpr float kRateCapacitySeconds[11] = {0,    220,   440,   880,   2200,  4600,
                                            9900, 22000, 44000, 99000, 450000};
constexpr std::string_view kRateLabels = " 20 10  5  2  1 .5 .2 .1.05.01";

constexpr char kUpDownArrow = '\x12';

void drawWindowLabel(Program& p, int i, bool selected) {
  SetTextStyle(p, selected ? kStyleHighlight : kStyleNormal);
  const int x = kWindowLabelX[(i - 1) % 5];
  const int y = i <= 5 ? 300 : 320;
  DrawText(p, x, y, kWindowLabelLengths[i],
           kWindowLabels.substr(static_cast<size_t>(4 * (i - 1)), 4));
  SetTextStyle(p, kStyleNormal);
}

// The window step; false when the user left with <Esc>.
bool chooseWindow(Program& p) {
  TraceStore& t = p.store;
  DrawText(p, 370, 280, 33, "Select Display Window Time: (sec)");
  int choice = std::clamp<int>(t.windowIndex, 1, 10);
  for (int i = 1; i <= 10; ++i) drawWindowLabel(p, i, i == choice);
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kLeft, key::kRight, key::kEnter, key::kEsc, key::kEsc, key::kEsc, key);
    if (which == 4) return false;
    if (which == 3) break;
    drawWindowLabel(p, choice, false);
    choice += which == 1 ? -1 : 1;
    if (choice < 1) choice = 10;
    if (choice > 10) choice = 1;
    drawWindowLabel(p, choice, true);
  }
  t.windowIndex = static_cast<int16_t>(choice);
  setWindow(p, t.windowIndex);
  p.platform.Beep();
  ClearMenuBox(p);
  return true;
}

// Autosample: the rate whose interval is nearest a fiftieth of the settling wait, the lower
// index on a tie.
int autosampleChoice(int settleTicks) {
  const int target = settleTicks / 50;
  int best = 1;
  for (int i = 2; i <= 10; ++i) {
    if (std::abs(kRateTicks[i] - target) < std::abs(kRateTicks[best] - target)) best = i;
  }
  return best;
}

void chooseRate(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  TraceStore& t = p.store;
  DrawText(p, 370, 270, 30, "Use   to Select Sampling Rate:");
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 406, 270, 1, std::string_view(&kUpDownArrow, 1));
  SetTextStyle(p, kStyleNormal);
  DrawText(p, 370, 290, 23, "Sampling Rate:       Hz");
  DrawText(p, 370, 310, 31, "Memory Capacity:            sec");
  kit.MoveTo(360, 320);
  kit.LineTo(719, 320);
  DrawText(p, 464, 340, 17, "F1 for Autosample");
  int choice = std::clamp<int>(t.rateIndex, 1, 10);
  showRate(p, choice);
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kUp, key::kDown, key::kEnter, key::kEsc, key::kF1, key::kF1, key);
    switch (which) {
      case 1:
      case 2:
        choice = std::clamp(choice + (which == 1 ? -1 : 1), 1, 10);
        showRate(p, choice);
        break;
      case 3:
        t.rateIndex = static_cast<int16_t>(choice);
        t.ticksPerSample = rateTicks(choice);
        sampleSoon(p);
        return;
      case 4:
        return;
      default:
        choice = autosampleChoice(p.scan.settleTicks);
        showRate(p, choice);
        break;
    }
  }
}

}  // namespace

int32_t rateTicks(int i) {
  return kRateTicks[std::clamp(i, 1, 10)];
}

float rateCapacitySeconds(int i) {
  return kRateCapacitySeconds[std::clamp(i, 1, 10)];
}

void showRate(Program& p, int i) {
  i = std::clamp(i, 1, 10);
  DrawText(p, 520, 290, 3, kRateLabels.substr(static_cast<size_t>(3 * (i - 1)), 3));
  std::string capacity;
  {
    ForegroundWork converting(p);
    capacity = formatItems("(1p,g10.4)", {rateCapacitySeconds(i)});
  }
  capacity.resize(10, ' ');
  DrawText(p, 520, 310, 10, capacity);
}

void scaleX(Program& p) {
  ClearMenuBox(p);
  if (!chooseWindow(p)) return;
  chooseRate(p);
}

}  // namespace px
