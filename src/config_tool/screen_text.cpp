// Opaque dialogue texts, with the "4" drawn over the names of the second combination.
#include "config_tool/screen_text.h"

#include <string>

namespace px {

namespace {
constexpr int kCellWidth = 9;
constexpr std::string_view kRenamed[] = {"PX730", "LA320"};
}  // namespace

void ScreenText::drawLiteral(int x, int y, std::string_view text, int color) {
  kit_.SetTextMode(kTextNormal);
  kit_.SetTextAlign(0, 0);
  kit_.SetBackColor(colors_.background);
  kit_.SetPenColor(color);
  kit_.MoveTo(x, y);
  kit_.DrawChars(text, 0, static_cast<int>(text.size()));
  kit_.SetPenColor(colors_.normal);
}

void ScreenText::draw(int x, int y, std::string_view text, int color) {
  drawLiteral(x, y, text, color);
  if (!secondCombination_) return;
  // drawLiteral has put the pen back to normal, so the overlaid digits need the text's colour
  // again.
  kit_.SetPenColor(color);
  for (std::string_view name : kRenamed) {
    for (size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + name.size())) {
      // Both names carry the replaced digit at index 3: with "PX730" found at 2 and x = 100, the
      // "4" goes to 100 + 9 * 5 = 145, over the "3".
      kit_.MoveTo(x + kCellWidth * static_cast<int>(at + 3), y);
      kit_.DrawChars("4", 0, 1);
    }
  }
  kit_.SetPenColor(colors_.normal);
}

void ScreenText::drawCentred(int x, int y, std::string_view text) {
  // The halving truncates: five characters take 45 pixels and start 22 left of x.
  draw(x - kCellWidth * static_cast<int>(text.size()) / 2, y, text);
}

}  // namespace px
