// The graphics kit: the drawing operations the programs use, over an indexed-colour
// framebuffer at the adaptor's own resolution. Programs draw in a 720 x 348 space that the
// kit maps onto the adaptor once SetVirtualRect has been called; the 720 x 348 Hercules
// adaptor (code 8) is drawn without mapping.
//
// Operation names are the kit's own (DriverStatus, SetPenColor, DrawChars ...).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kit/adaptors.h"
#include "platform/kit/dirty_region.h"
#include "platform/kit/framebuffer.h"

namespace px {

// Left, top, right, bottom; right and bottom are inclusive.
struct Rect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

// Pixels saved by SaveImage, in device pixels.
struct ImageBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Drawing modes (SetDrawMode) and text modes (SetTextMode).
enum DrawMode : int { kDrawReplace = 0, kDrawXor = 2, kDrawPanel = 3 };
enum TextMode : int {
  kTextNormal = 0,     // glyph in the pen colour on a cell of the background colour
  kTextOverlay = 1,    // glyph in the pen colour, cell left as it is (text on a coloured box)
  kTextXor = 2,        // glyph pixels exclusive-or the pen colour (drawing twice restores)
  kTextPanel = 3,      // glyph stands out on a panel filled with the pen colour
  kTextHighlight = 4,  // inverse: cell in the pen colour, glyph in the background colour
};

class GraphicsKit {
 public:
  GraphicsKit();

  // --- driver and start-up ---------------------------------------------------------
  int DriverStatus() const;        // >= 0: the driver is present; the value is the mouse mask
  uint32_t QueryAdaptors() const;  // mask of installed adaptors (detection gives code 560)
  // Starts graphics on the adaptor -code (code 0: the detected one). Returns 0, or -1 when
  // the code names no adaptor.
  int StartGraphics(int negatedCode);
  void QueryMode(int& mode, int& pages) const;  // mode 90: 720 x 348 monochrome
  int QueryColors() const;                      // highest colour number: 1 is monochrome
  void SetInitialMode(int mode);
  void SetDisplay(int mode);  // 256 graphics, 0 text
  void StopGraphics();
  bool graphicsOn() const { return graphicsOn_; }
  const Adaptor& adaptor() const { return *adaptor_; }

  // --- rectangles and clipping -----------------------------------------------------
  void SetVirtualRect(const Rect& r);
  void GetScreenRect(Rect& r) const;
  static void SetRect(Rect& r, int left, int top, int right, int bottom);
  static void PrepareRect(Rect& r);
  static void InsetRect(Rect& r, int dx, int dy);
  void ClipTo(const Rect& r);
  // The device column of drawing-space column x, and the first drawing-space column that
  // lands on device column d: drawing at DrawingColumn(d) puts a dot on device column d.
  int DeviceColumn(int x) const { return mapX(x); }
  int DrawingColumn(int d) const;

  // --- colours and modes -----------------------------------------------------------
  void SetPenColor(int color);
  void SetBackColor(int color);
  void SetDrawMode(int mode);
  void SetTextMode(int mode);
  void SetTextAlign(int horizontal, int vertical);  // 1, 0 centres the text on the pen

  // --- drawing ---------------------------------------------------------------------
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void DrawDot(int x, int y);
  void DrawChars(std::string_view text, int first, int count);
  void DrawString(const char* text, int limit);
  void FrameRect(const Rect& r);
  void PaintRect(const Rect& r);
  void EraseRect(const Rect& r);
  void ScrollRect(const Rect& r, int dx, int dy);
  void SaveImage(const Rect& r, ImageBuffer& buffer) const;
  void RestoreImage(const Rect& r, const ImageBuffer& buffer);
  void BeginUpdate();
  void EndUpdate();

  // --- for the platform and for drawing from the tick handler ----------------------
  struct State {
    int pen, back, drawMode, textMode, alignH, alignV, penX, penY;
    Rect clip;
  };
  State saveState() const;
  void restoreState(const State& s);

  const Framebuffer& framebuffer() const { return fb_; }
  // Counts every change of the framebuffer.
  uint64_t changeCount() const { return changes_; }
  // The device rectangles that drawing changed since the last takeChanges() (the whole
  // frame after StartGraphics): what the display has to present.
  bool hasChanges() const { return !dirty_.empty(); }
  void takeChanges(std::vector<PixelRect>& out) { dirty_.take(out); }
  int penColor() const { return pen_; }
  int backColor() const { return back_; }
  int penX() const { return penX_; }
  int penY() const { return penY_; }

 private:
  // A rectangle of device pixels, edges inclusive; empty when right < left or bottom < top.
  struct DeviceRect {
    int left, top, right, bottom;
    bool empty() const { return right < left || bottom < top; }
  };
  int mapX(int x) const;  // drawing space to device, one point
  int mapY(int y) const;
  DeviceRect deviceRect(const Rect& r) const;  // adjacent rectangles tile without gaps
  void updateClip();
  uint8_t deviceColor(int color) const;          // colour number to stored pixel value
  void writePixel(int x, int y, uint8_t value);  // clipped
  void drawPixel(int x, int y);                  // pen colour in the drawing mode, clipped
  void fillDevice(const DeviceRect& r, bool erase);
  void drawText(const unsigned char* text, int count);

  Framebuffer fb_;
  const Adaptor* adaptor_;
  bool graphicsOn_ = false;
  bool mapped_ = false;
  Rect virtual_{0, 0, 719, 347};
  Rect clip_{};
  DeviceRect clipDevice_{0, 0, -1, -1};
  bool started_ = false;
  int pen_ = 15, back_ = 0, drawMode_ = 0, textMode_ = 0, alignH_ = 0, alignV_ = 0;
  int penX_ = 0, penY_ = 0;
  int updateDepth_ = 0;
  uint64_t changes_ = 0;
  DirtyRegion dirty_;
};

}  // namespace px
