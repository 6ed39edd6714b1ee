// The basic drawing helpers every screen uses: counted texts, boxes, the text styles, the
// message panel and its save buffer, the plot area, the cursor line, the axis-label areas,
// the trace labels, and the computing helpers ValueToPixel, TraceRange and FullRange.
#include "ui/screen_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/program.h"
#include "core/units.h"
#include "platform/platform.h"

namespace px {

namespace {

// SaveMessageArea and RestoreMessageArea use this same rectangle, so the picture put back covers
// just what DrawPanel painted. ShowMessage erases the same corners as literal numbers, so the two
// must change together.
constexpr Rect kMessagePanel{200, 100, 519, 200};
constexpr Rect kMessageFrame{204, 102, 515, 198};

Rect makeRect(int left, int top, int right, int bottom) {
  return Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
}

GraphicsKit& kitOf(Program& p) {
  return p.platform.kit();
}

// BeginUpdate is called on every adaptor, and EndScreenUpdate decides whether the matching
// EndUpdate follows.
void eraseInBracket(Program& p, const Rect& r) {
  kitOf(p).BeginUpdate();
  kitOf(p).EraseRect(r);
  EndScreenUpdate(p);
}

}  // namespace

void EndScreenUpdate(Program& p) {
  if (p.screen.deviceCode != kMonochromeDevice) kitOf(p).EndUpdate();
}

// The count is held to the text's length, so 20 with a 16-character text draws 16. Zero or less
// draws nothing, though the kit's position has still moved.
void DrawText(Program& p, int x, int y, int count, std::string_view text) {
  GraphicsKit& kit = kitOf(p);
  kit.MoveTo(x, y);
  count = std::clamp(count, 0, static_cast<int>(text.size()));
  if (count > 0) kit.DrawChars(text, 0, count);
}

void DrawText(Program& p, int x, int y, std::string_view text) {
  DrawText(p, x, y, static_cast<int>(text.size()), text);
}

void EraseBox(Program& p, int left, int top, int right, int bottom) {
  kitOf(p).EraseRect(makeRect(left, top, right, bottom));
}

void DrawBox(Program& p, int left, int top, int right, int bottom) {
  kitOf(p).FrameRect(makeRect(left, top, right, bottom));
}

// Sets the text mode and the drawing mode together, so boxes and fills drawn afterwards follow the
// style too. It stays in force until changed, which is why callers go back to kStyleNormal when
// done.
void SetTextStyle(Program& p, int style) {
  GraphicsKit& kit = kitOf(p);
  if (style == kStyleNormal) {
    kit.SetTextMode(kTextNormal);
    kit.SetDrawMode(kDrawReplace);
  } else if (style == kStyleXor) {
    kit.SetTextMode(kTextXor);
    kit.SetDrawMode(kDrawXor);
  } else {
    kit.SetTextMode(kTextHighlight);
    kit.SetDrawMode(kDrawPanel);
  }
}

void SetPanelStyle(Program& p) {
  kitOf(p).SetTextMode(kTextPanel);
  kitOf(p).SetDrawMode(kDrawPanel);
}

void PenToForeground(Program& p) {
  kitOf(p).SetPenColor(p.screen.colorTable[2]);
}

// Ends in the normal style, so a caller that writes on the panel has to call SetPanelStyle after
// this, as ShowMessage does.
void DrawPanel(Program& p) {
  GraphicsKit& kit = kitOf(p);
  kit.SetDrawMode(kDrawReplace);  // a solid fill, whatever the caller's mode
  kit.PaintRect(kMessagePanel);
  kit.SetDrawMode(kDrawPanel);
  kit.FrameRect(kMessageFrame);
  SetTextStyle(p, kStyleNormal);
}

void ClearScreen(Program& p) {
  eraseInBracket(p, p.screen.screenRect);
}

void ClearPlot(Program& p) {
  eraseInBracket(p, p.screen.plotInterior);
}

void ClearMenuBox(Program& p) {
  const Rect& box = p.screen.menuBox();
  kitOf(p).EraseRect(box);
  kitOf(p).FrameRect(box);
}

void ClearPanelBox(Program& p) {
  kitOf(p).EraseRect(p.screen.lowerLeftBox);
  kitOf(p).FrameRect(p.screen.lowerLeftBox);
}

// The floor keeps columns evenly spaced across the origin. On a device 800 wide, 8 columns give
// 10; -1 gives -800 / 640, which C++ truncates to -1, and the negative remainder takes it down to
// -2.
int64_t TimeColumnsOnDevice(const Program& p, int64_t columns) {
  if (p.screen.deviceCode == kMonochromeDevice) return columns;
  constexpr int64_t kReferenceWidth = 640;
  const int64_t product = columns * p.platform.kit().framebuffer().width;
  const int64_t q = product / kReferenceWidth;
  return product % kReferenceWidth < 0 ? q - 1 : q;  // rounded down, also before the origin
}

void ScrollPlot(Program& p, int n, int direction) {
  GraphicsKit& kit = kitOf(p);
  const Rect& interior = p.screen.plotInterior;
  // The drawing-space distance that the kit turns into exactly that many device columns.
  const int device = static_cast<int>(TimeColumnsOnDevice(p, 8 * int64_t{n}));
  // Subtracting the position of column 0 leaves a distance, free of any offset in the mapping.
  const int dx = kit.DrawingColumn(device) - kit.DrawingColumn(0);
  kit.BeginUpdate();
  kit.ClipTo(interior);
  kit.ScrollRect(interior, direction < 0 ? -dx : dx, 0);
  kit.ClipTo(p.screen.screenRect);
  EndScreenUpdate(p);
}

// There is one buffer, shared by the message box and the data-reduction menu; a restore puts back
// the latest save.
void SaveMessageArea(Program& p) {
  kitOf(p).SaveImage(kMessagePanel, p.screen.messageSave);
}

void RestoreMessageArea(Program& p) {
  kitOf(p).RestoreImage(kMessagePanel, p.screen.messageSave);
}

// Drawn exclusive-or, so a second call at the same position takes the line off; the pen colour and
// displayFormat must not change in between. Positions 0..623 fall on x 48..671. The drawing mode
// is left at replace.
void DrawCursorLine(Program& p, int position) {
  GraphicsKit& kit = kitOf(p);
  // The time display's plot rows, or the taller X-Y plot.
  bool timeDisplay = p.screen.displayFormat == 1;
  int top = timeDisplay ? 46 : 20;
  int bottom = timeDisplay ? 214 : 300;
  int x = position + 48;
  kit.SetDrawMode(kDrawXor);
  for (int y = top; y <= bottom; y += 3) kit.DrawDot(x, y);
  kit.SetDrawMode(kDrawReplace);
}

// The slot matters only in format 1, where 2 means the right side and other values the left. Each
// side is a column beside the plot and a strip above it, stopping short of the cursor line's
// columns 48..671.
void EraseSlotLabels(Program& p, int slot) {
  switch (p.screen.displayFormat) {
    case 1:
      if (slot == 2) {
        EraseBox(p, 673, 0, 719, 220);
        EraseBox(p, 531, 0, 719, 40);
      } else {
        EraseBox(p, 0, 0, 46, 220);
        EraseBox(p, 0, 0, 197, 40);
      }
      break;
    case 2:
      EraseBox(p, 0, 0, 46, 347);
      EraseBox(p, 0, 310, 170, 347);
      EraseBox(p, 0, 0, 200, 16);
      break;
    case 3:
      EraseBox(p, 47, 301, 719, 320);
      EraseBox(p, 300, 321, 719, 347);
      break;
    default:
      break;
  }
}

// Draws in whatever text style is set, which lets SelectArray blink the label with kStyleXor and
// then redraw it at rest.
void DrawTraceLabel(Program& p, int k) {
  const int q = p.store.quantity[static_cast<size_t>(std::clamp(k, 1, 3))];
  p.platform.kit().SetPenColor(p.screen.traceColor(k));
  DrawText(p, 140 + 100 * k, 30, labelLength(q), labelOf(q));
  PenToForeground(p);
}

void LeaveGraphics(Program& p) {
  kitOf(p).StopGraphics();
  kitOf(p).SetDisplay(0);
}

// The fraction is clamped before the cast, so values off the scale land on an end. With origin 48,
// span 623, low 0 and range 10, a value of 2.5 gives 155.75, cut to 155, hence pixel 203.
int ValueToPixel(int origin, int span, float v, float low, float range) {
  float t = (v - low) / range;
  if (t > 1) t = 1;
  if (t < 0) t = 0;
  if (std::isnan(t)) t = 0;  // a zero range with v at low, or a NaN value: the origin
  return origin + static_cast<int>(static_cast<float>(span) * t);
}

// Trace 0 stands for time, converted from ticks to seconds. An empty range leaves both results at
// 0.
void TraceRange(const Program& p, int trace, int first, int last, float& minimum, float& maximum) {
  const TraceStore& s = p.store;
  // Indices outside the memory (a damaged header) are not read.
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(TraceStore::kCapacity));
  minimum = maximum = 0;
  for (int i = first; i <= last; ++i) {
    float v = trace == 0 ? static_cast<float>(s.sampleTicks[i]) / kTicksPerSecondF
                         : s.trace[static_cast<size_t>(std::clamp(trace, 1, 3))][i];
    // Seeding from the first sample, not from 0, keeps the minimum of an all-positive trace above
    // 0.
    if (i == first) {
      minimum = maximum = v;
    } else if (v > maximum) {
      maximum = v;
    } else if (v < minimum) {
      minimum = v;
    }
  }
}

// Samples count from 1 and nextIndex is one past the last, so an empty store gives 1 and 0, a
// range TraceRange takes as empty.
void FullRange(const Program& p, int& first, int& last) {
  first = 1;
  last = p.store.nextIndex - 1;
}

}  // namespace px
