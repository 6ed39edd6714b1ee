// Drawing of the path diagram. The labels and the marker sit at fixed places; a path's
// line runs between its marker and its label, then plugs into the computer's case.
//
//   marker (x 350)  path 1 y 170   path 2 y 235   path 3 y 310
//   line                  y 173          y 238          y 313
//   label                 y 185          y 250          y 325
//   computer bottom       y 190          y 260          y 330
//
// The chosen connection is drawn at the place of path 2, which no later screen writes on.
#include "config_tool/path_diagram.h"

namespace px {

namespace {

constexpr int kMarkerX = 350;
constexpr int kMarkerY[3] = {170, 235, 310};
constexpr int kComputerBottom[3] = {190, 260, 330};
constexpr int kBoxLeft = 40, kBoxTop = 240, kBoxRight = 150, kBoxBottom = 290;
constexpr int kLineStartY[3] = {250, 265, 280};  // where each line leaves the box
constexpr int kComputerLeft = 520;

void frame(GraphicsKit& kit, int l, int t, int r, int b) {
  Rect rect;
  GraphicsKit::SetRect(rect, l, t, r, b);
  kit.FrameRect(rect);
}

void line(GraphicsKit& kit, int x1, int y1, int x2, int y2) {
  kit.MoveTo(x1, y1);
  kit.LineTo(x2, y2);
}

void drawLockinBox(GraphicsKit& kit, ScreenText& text) {
  kit.SetPenColor(text.colors().normal);
  frame(kit, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  frame(kit, kBoxLeft + 4, kBoxTop + 4, kBoxRight - 4, kBoxBottom - 4);
  text.draw(75, 270, "LA320");
}

// A monitor standing on a desktop case; bottom is the case's lower edge.
void drawComputer(GraphicsKit& kit, const DialogueColors& colors, int bottom) {
  kit.SetPenColor(colors.normal);
  const int l = kComputerLeft;
  frame(kit, l + 15, bottom - 40, l + 75, bottom - 18);  // monitor
  frame(kit, l + 19, bottom - 37, l + 71, bottom - 21);  // its screen
  line(kit, l + 40, bottom - 17, l + 50, bottom - 17);   // stand
  frame(kit, l, bottom - 15, l + 90, bottom);            // case
  line(kit, l + 60, bottom - 8, l + 82, bottom - 8);     // drive slot
  kit.DrawDot(l + 8, bottom - 5);                        // power lamp
}

// Path p's cable from the box to the computer at slot s.
void drawLine(GraphicsKit& kit, const DialogueColors& colors, int p, int s) {
  kit.SetPenColor(colors.normal);
  const int y = kMarkerY[s] + 3;
  const int into = kComputerBottom[s] - 7;
  line(kit, kBoxRight, kLineStartY[p], 185, y);
  line(kit, 185, y, kComputerLeft - 15, y);
  line(kit, kComputerLeft - 15, y, kComputerLeft, into);
}

}  // namespace

void drawPathDiagram(GraphicsKit& kit, ScreenText& text) {
  kit.SetDrawMode(kDrawReplace);
  // Labels first: their cells are opaque, and the lines run close above them.
  text.draw(320, 185, "RS-232");
  text.draw(210, 250, "National Instruments GPIB Card");
  text.draw(230, 325, "Capital Equipment GPIB Card");
  drawLockinBox(kit, text);
  for (int p = 0; p < 3; ++p) {
    drawComputer(kit, text.colors(), kComputerBottom[p]);
    drawLine(kit, text.colors(), p, p);
  }
}

void drawPathMarker(GraphicsKit& kit, const DialogueColors& colors, int path, bool shown) {
  // Drawn over the cell, not filling it, so taking it away leaves the lines as they are.
  kit.SetTextMode(kTextOverlay);
  kit.SetPenColor(shown ? colors.highlight : colors.background);
  kit.MoveTo(kMarkerX, kMarkerY[path - 1]);
  kit.DrawChars("\x19", 0, 1);
  kit.SetTextMode(kTextNormal);
  kit.SetPenColor(colors.normal);
}

void drawChosenPath(GraphicsKit& kit, ScreenText& text, LinkPath path) {
  kit.SetDrawMode(kDrawReplace);
  switch (path) {
    case LinkPath::kRs232:
      text.draw(320, 249, "RS-232");
      break;
    case LinkPath::kNational:
      text.draw(210, 250, "National Instruments GPIB Card");
      break;
    case LinkPath::kCapital:
      text.draw(230, 249, "Capital Equipment GPIB Card");
      break;
    case LinkPath::kDemonstration:
      text.draw(265, 254, "No Communications");
      break;
  }
  drawLockinBox(kit, text);
  drawComputer(kit, text.colors(), kComputerBottom[1]);
  if (path != LinkPath::kDemonstration) drawLine(kit, text.colors(), 1, 1);
}

}  // namespace px
