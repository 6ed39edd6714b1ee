// Texts of the configuration dialogue: drawn opaque with the baseline's left end at a
// position, in the normal or the highlight colour. In the second program/lock-in
// combination every "PX730" and "LA320" in a drawn text then gets the character "4" over
// its fourth character, so the screen reads "PX740" and "LA340".
#pragma once

#include <string_view>

#include "platform/kit/graphics_kit.h"

namespace px {

struct DialogueColors {
  int background = 0;
  int normal = 15;
  int highlight = 4;
};

class ScreenText {
 public:
  ScreenText(GraphicsKit& kit, const DialogueColors& colors) : kit_(kit), colors_(colors) {}

  void setSecondCombination(bool on) { secondCombination_ = on; }
  const DialogueColors& colors() const { return colors_; }

  void draw(int x, int y, std::string_view text) { draw(x, y, text, colors_.normal); }
  void draw(int x, int y, std::string_view text, int color);
  void drawHighlighted(int x, int y, std::string_view text) { draw(x, y, text, colors_.highlight); }
  // Centred on x (9 pixels per character).
  void drawCentred(int x, int y, std::string_view text);
  // Drawn as it stands whatever the combination.
  void drawLiteral(int x, int y, std::string_view text, int color);

 private:
  GraphicsKit& kit_;
  DialogueColors colors_;
  bool secondCombination_ = false;
};

}  // namespace px
