// Drawing helpers of every PX730 screen: counted texts, boxes, text styles, the message
// panel, the plot area, and the fixed parts of the main screen (status header, logo,
// memory and Run/Stop indicators, window time, trace labels), with the computing helpers
// ValueToPixel, TraceRange and FullRange.
#pragma once

#include <cstdint>
#include <string_view>

namespace px {

struct Program;

// Text styles for SetTextStyle.
enum TextStyle : int { kStyleNormal = 1, kStyleXor = 2, kStyleHighlight = 0 };

void DrawText(Program& p, int x, int y, int count, std::string_view text);
void EraseBox(Program& p, int left, int right, int top, int bottom);
void DrawBox(Program& p, int left, int bottom, int right, int top);
void SetTextStyle(Program& p, int style);  // 1 normal, 2 exclusive-or, other highlighted
void SetPanelStyle(Program& p);            // text mode 3, drawing mode 3
void DrawPanel(Program& p);
void ClearScreen(Program& p);
void ClearPlot(Program& p);
void ClearMenuBox(Program& p);
void ClearPanelBox(Program& p);
void ScrollPlot(Program& p, int n, int direction);  // direction -1 left, +1 right
void SaveMessageArea(Program& p);
void RestoreMessageArea(Program& p);
void DrawRunStop(Program& p, bool stopped);
void DrawMemoryIndicator(Program& p, bool full);
void DrawLogo(Program& p);
void DrawStatusArea(Program& p, int partial);
void DrawTraceLabel(Program& p, int k);
void DrawWindowTime(Program& p);
void DrawTimeDigits(Program& p, int n);
void DrawCursorLine(Program& p, int position);
void EraseSlotLabels(Program& p, int slot);
void RedrawRange(Program& p);
void LeaveGraphics(Program& p);
// Sets the pen back to the foreground colour (colour 2 of the colour table).
void PenToForeground(Program& p);

int ValueToPixel(int origin, int span, float v, float low, float range);
void TraceRange(const Program& p, int trace, int first, int last, float& minimum,
                float& maximum);
void FullRange(const Program& p, int& first, int& last);

}  // namespace px
