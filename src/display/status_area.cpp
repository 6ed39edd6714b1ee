// The fixed parts of the main screen: the status header with its trace labels and memory
// indicator, the logo box, the window start time after "t =", and the Run/Stop indicator.
#include "display/status_area.h"

#include <array>
#include <cmath>
#include <string>

#include "core/program.h"
#include "core/units.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

constexpr Rect kLogoBox{0, 250, 133, 277};
constexpr Rect kLogoFrame{4, 254, 128, 272};

// The digit pairs "00" .. "99" the time readout is put together from.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = makeDigitPairs();

// The readout has four digits: a start time beyond 9999 s shows its last four digits.
void drawTimeDigits(Program& p, int n) {
  if (n < 0) n = 0;
  n %= 10000;
  std::string digits(4, '0');
  size_t high = static_cast<size_t>(2 * (n / 100));
  size_t low = static_cast<size_t>(2 * (n % 100));
  digits[0] = kDigitPairs[high];
  digits[1] = kDigitPairs[high + 1];
  digits[2] = kDigitPairs[low];
  digits[3] = kDigitPairs[low + 1];
  DrawText(p, 54, 239, 4, digits);
}

}  // namespace

void DrawRunStop(Program& p, bool stopped) {
  GraphicsKit& kit = p.platform.kit();
  if (stopped) {
    SetTextStyle(p, kStyleNormal);
  } else {
    SetTextStyle(p, kStyleHighlight);
    kit.SetPenColor(kHighlightColor);
  }
  DrawText(p, 384, 270, 3, "Run");
  PenToForeground(p);
  SetTextStyle(p, stopped ? kStyleHighlight : kStyleNormal);
  DrawText(p, 429, 270, 4, "Stop");
  SetTextStyle(p, kStyleNormal);
}

void DrawMemoryIndicator(Program& p, bool full) {
  if (full) {
    p.platform.Beep();
    SetTextStyle(p, kStyleHighlight);
    p.platform.kit().SetPenColor(kHighlightColor);
    DrawText(p, 215, 13, 8, "  Full  ");
  } else {
    SetTextStyle(p, kStyleNormal);
    DrawText(p, 215, 13, 8, "Not Full");
  }
  PenToForeground(p);
  SetTextStyle(p, kStyleNormal);
}

void DrawLogo(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  SetTextStyle(p, kStyleNormal);
  kit.SetPenColor(kHighlightColor);
  kit.PaintRect(kLogoBox);
  PenToForeground(p);
  // On a one-colour display the box and the text would be the same colour: inverse text.
  kit.SetTextMode(kit.QueryColors() > 1 ? kTextOverlay : kTextHighlight);
  DrawText(p, 29, 268, 9, "P X 7 3 0");
  kit.SetDrawMode(kDrawPanel);
  kit.FrameRect(kLogoFrame);
  SetTextStyle(p, kStyleNormal);
}

void DrawWindowTime(Program& p) {
  drawTimeDigits(p, static_cast<int>(std::floor(p.store.windowStart / kReadoutTicksPerSecond)));
}

void DrawStatusArea(Program& p, int partial) {
  GraphicsKit& kit = p.platform.kit();
  if (partial == 0) {
    DrawLogo(p);
    DrawText(p, 27, 239, 3, "t =");
    DrawBox(p, 198, 0, 530, 35);
    kit.MoveTo(198, 18);
    kit.LineTo(530, 18);
    kit.MoveTo(310, 0);
    kit.LineTo(310, 18);
    kit.MoveTo(420, 0);
    kit.LineTo(420, 18);
  }
  DrawWindowTime(p);
  EraseBox(p, 200, 19, 500, 34);
  for (int k = 1; k <= 3; ++k) {
    const std::string marker{static_cast<char>('0' + k), '\x1A'};
    DrawText(p, 120 + 100 * k, 30, 2, marker);
    if (!p.store.isEmpty(k)) {
      SetTextStyle(p, p.store.shown[static_cast<size_t>(k)] ? kStyleHighlight : kStyleNormal);
      DrawTraceLabel(p, k);
      SetTextStyle(p, kStyleNormal);
    }
  }
  DrawMemoryIndicator(p, p.store.memoryFull != 0);
}

}  // namespace px
