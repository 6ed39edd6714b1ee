// The picture of the communication paths: the lock-in's box on the left, three computers
// on the right joined to it by lines, the path labels, and the down-arrow marker over the
// highlighted path. Once a path is chosen only that connection stays on the screen, below
// the area the later screens write in.
#pragma once

#include "config_tool/screen_text.h"
#include "platform/kit/graphics_kit.h"

namespace px {

enum class LinkPath { kRs232 = 1, kNational = 2, kCapital = 3, kDemonstration = 4 };

// The three-path picture of the path selection (without the marker).
void drawPathDiagram(GraphicsKit& kit, ScreenText& text);

// The marker (character 19h) over path 1..3, or its removal.
void drawPathMarker(GraphicsKit& kit, const DialogueColors& colors, int path, bool shown);

// The chosen connection: the lock-in's box, one computer, the line between them (none in
// demonstration mode) and the chosen label.
void drawChosenPath(GraphicsKit& kit, ScreenText& text, LinkPath path);

}  // namespace px
