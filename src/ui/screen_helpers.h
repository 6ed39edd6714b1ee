// Drawing helpers of every PX730 screen: counted texts, boxes, text styles, the message
// panel, the plot area, the cursor line over the plot, the axis-label areas and the trace
// labels, with the computing helpers ValueToPixel, TraceRange and FullRange.
#pragma once

#include <cstdint>
#include <string_view>

namespace px {

struct Program;

// Text styles for SetTextStyle.
enum TextStyle : int { kStyleNormal = 1, kStyleXor = 2, kStyleHighlight = 0 };

void DrawText(Program& p, int x, int y, int count, std::string_view text);
// The whole text, as many characters as it has.
void DrawText(Program& p, int x, int y, std::string_view text);
// Both boxes take their corners as a rectangle does: left, top, right, bottom (inclusive).
void EraseBox(Program& p, int left, int top, int right, int bottom);
void DrawBox(Program& p, int left, int top, int right, int bottom);
void SetTextStyle(Program& p, int style);  // 1 normal, 2 exclusive-or, other highlighted
void SetPanelStyle(Program& p);            // text mode 3, drawing mode 3
void DrawPanel(Program& p);
void ClearScreen(Program& p);
void ClearPlot(Program& p);
void ClearMenuBox(Program& p);
void ClearPanelBox(Program& p);
// Scrolls the plot interior by 8 n of the time display's columns (TimeColumnsOnDevice).
void ScrollPlot(Program& p, int n, int direction);  // direction -1 left, +1 right
// The time display counts its columns on the device: on the 720 x 348 adaptor a column is a
// device column; every other layout takes the window lengths of a 640-column screen, so
// there a column is one of a 640-column screen, here given in this adaptor's device columns
// (the same count on every 640-wide adaptor).
int64_t TimeColumnsOnDevice(const Program& p, int64_t columns);
// The end of a BeginUpdate bracket, which the monochrome 720 x 348 adaptor does without.
void EndScreenUpdate(Program& p);
void SaveMessageArea(Program& p);
void RestoreMessageArea(Program& p);
void DrawCursorLine(Program& p, int position);
void EraseSlotLabels(Program& p, int slot);
// The label of trace k (1..3) in the status header, in the trace's colour.
void DrawTraceLabel(Program& p, int k);
void LeaveGraphics(Program& p);
// Sets the pen back to the foreground colour (colour 2 of the colour table).
void PenToForeground(Program& p);

int ValueToPixel(int origin, int span, float v, float low, float range);
void TraceRange(const Program& p, int trace, int first, int last, float& minimum, float& maximum);
void FullRange(const Program& p, int& first, int& last);

}  // namespace px
