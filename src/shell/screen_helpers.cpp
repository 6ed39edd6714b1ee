// The basic drawing helpers every screen uses: counted texts, boxes, the text styles, the
// message panel and its save buffer, the plot area, the cursor line, the axis-label areas,
// and the computing helpers ValueToPixel, TraceRange and FullRange.
#include "shell/screen_helpers.h"

#include <algorithm>
#include <cmath>

#include "acquisition/live_plot.h"
#include "platform/platform.h"
#include "shell/program.h"

namespace px {

namespace {

// Both rectangles run left, top, right, bottom. The frame sits 4 pixels inside the panel at the
// sides and 2 at top and bottom. Painting, saving and restoring share kMessagePanel, so a restore
// covers exactly what DrawPanel painted.
constexpr Rect kMessagePanel{200, 100, 519, 200};
constexpr Rect kMessageFrame{204, 102, 515, 198};
constexpr int kHerculesDevice = 8;

Rect makeRect(int left, int top, int right, int bottom) {
  return Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
}

GraphicsKit& kitOf(Program& p) {
  return p.platform.kit();
}

// The update bracket's end, which the monochrome 720 x 348 adaptor does without.
void endUpdate(Program& p) {
  if (p.screen.deviceCode != kHerculesDevice) kitOf(p).EndUpdate();
}

void eraseInBracket(Program& p, const Rect& r) {
  GraphicsKit& kit = kitOf(p);
  kit.BeginUpdate();
  kit.EraseRect(r);
  endUpdate(p);
}

}  // namespace

void DrawText(Program& p, int x, int y, int count, std::string_view text) {
  GraphicsKit& kit = kitOf(p);
  kit.MoveTo(x, y);
  // A count beyond the text is cut to its length and a negative one becomes 0: "Run" with count 5
  // draws three characters. The pen has moved even when nothing is drawn.
  count = std::clamp(count, 0, static_cast<int>(text.size()));
  if (count > 0) kit.DrawChars(text, 0, count);
}

// The arguments run left, right, top, bottom, unlike DrawBox and Rect; swapped values compile
// without complaint.
void EraseBox(Program& p, int left, int right, int top, int bottom) {
  kitOf(p).EraseRect(makeRect(left, top, right, bottom));
}

// Here the order is left, bottom, right, top.
void DrawBox(Program& p, int left, int bottom, int right, int top) {
  kitOf(p).FrameRect(makeRect(left, top, right, bottom));
}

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

void DrawPanel(Program& p) {
  GraphicsKit& kit = kitOf(p);
  kit.SetDrawMode(kDrawReplace);  // a solid fill, whatever the caller's mode
  kit.PaintRect(kMessagePanel);
  kit.SetDrawMode(kDrawPanel);
  kit.FrameRect(kMessageFrame);
  // The caller's style is not kept: after a panel the normal text and replace modes are in force.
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
  // The frame follows the erase because both cover the same rectangle.
  kitOf(p).FrameRect(box);
}

void ClearPanelBox(Program& p) {
  kitOf(p).EraseRect(p.screen.lowerLeftBox);
  kitOf(p).FrameRect(p.screen.lowerLeftBox);
}

void ScrollPlot(Program& p, int n, int direction) {
  GraphicsKit& kit = kitOf(p);
  const Rect& interior = p.screen.plotInterior;
  kit.BeginUpdate();
  kit.ClipTo(interior);
  // One unit of n is 8 pixels, so n = 3 with direction -1 shifts by -24. A direction of 0 counts
  // as right.
  kit.ScrollRect(interior, direction < 0 ? -8 * n : 8 * n, 0);
  // The clip goes back to the whole screen, or later drawing outside the plot would be cut off.
  kit.ClipTo(p.screen.screenRect);
  endUpdate(p);
}

void SaveMessageArea(Program& p) {
  kitOf(p).SaveImage(kMessagePanel, p.screen.messageSave);
}

void RestoreMessageArea(Program& p) {
  kitOf(p).RestoreImage(kMessagePanel, p.screen.messageSave);
}

// Exclusive-or drawing makes a second call at the same position remove the line, so callers must
// pair their calls. The drawing mode is left at replace.
void DrawCursorLine(Program& p, int position) {
  GraphicsKit& kit = kitOf(p);
  // The time display's plot rows, or the taller X-Y plot.
  bool timeDisplay = p.screen.displayFormat == 1;
  int top = timeDisplay ? 46 : 20;
  int bottom = timeDisplay ? 214 : 300;
  int x = position + 48;
  kit.SetDrawMode(kDrawXor);
  // Every third row gets a dot: 46 to 214 gives 57 dots, while 20 to 300 ends at row 299.
  for (int y = top; y <= bottom; y += 3) kit.DrawDot(x, y);
  kit.SetDrawMode(kDrawReplace);
}

void EraseSlotLabels(Program& p, int slot) {
  // The slot matters only in format 1, where slot 2 has its labels at the right edge; formats 2
  // and 3 erase the same areas for any slot.
  switch (p.screen.displayFormat) {
    case 1:
      if (slot == 2) {
        EraseBox(p, 673, 719, 0, 220);
        EraseBox(p, 531, 719, 0, 40);
      } else {
        EraseBox(p, 0, 46, 0, 220);
        EraseBox(p, 0, 197, 0, 40);
      }
      break;
    case 2:
      EraseBox(p, 0, 46, 0, 347);
      EraseBox(p, 0, 170, 310, 347);
      EraseBox(p, 0, 200, 0, 16);
      break;
    case 3:
      EraseBox(p, 47, 719, 301, 320);
      EraseBox(p, 300, 719, 321, 347);
      break;
    default:
      break;
  }
}

void RedrawRange(Program& p) {
  ClearPlot(p);
  for (int i = p.store.firstShown; i <= p.store.lastShown; ++i) plotSample(p, i);
}

void LeaveGraphics(Program& p) {
  kitOf(p).StopGraphics();
  kitOf(p).SetDisplay(0);
}

int ValueToPixel(int origin, int span, float v, float low, float range) {
  float t = (v - low) / range;
  // Values outside the range land on the ends. With origin 48 and span 600, v = 2.5 in a range of
  // 10 from 0 gives 198. NaN passes both comparisons unchanged, so it needs its own test before
  // the conversion to int.
  if (t > 1) t = 1;
  if (t < 0) t = 0;
  if (std::isnan(t)) t = 0;  // a zero range with v at low, or a NaN value: the origin
  return origin + static_cast<int>(static_cast<float>(span) * t);
}

void TraceRange(const Program& p, int trace, int first, int last, float& minimum, float& maximum) {
  const TraceStore& s = p.store;
  // Indices outside the memory (a damaged header) are not read.
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(TraceStore::kCapacity));
  // An empty range reports 0 for both limits.
  minimum = maximum = 0;
  for (int i = first; i <= last; ++i) {
    // Trace 0 is the time axis, ticks turned into seconds: 182 ticks are about 10 s. Other numbers
    // are held within 1..3.
    float v = trace == 0 ? static_cast<float>(s.sampleTicks[i]) / 18.2065f
                         : s.trace[static_cast<size_t>(std::clamp(trace, 1, 3))][i];
    // The first sample replaces the zeros, so values from 5 to 7 report 5, not 0, as the minimum.
    if (i == first) {
      minimum = maximum = v;
    } else if (v > maximum) {
      maximum = v;
    } else if (v < minimum) {
      minimum = v;
    }
  }
}

void FullRange(const Program& p, int& first, int& last) {
  first = 1;
  // nextIndex is one past the newest sample; at 1 this gives last = 0, a range that TraceRange
  // treats as empty.
  last = p.store.nextIndex - 1;
}

}  // namespace px
