// The graphics kit over an indexed-colour framebuffer: adaptor start-up, the mapping of the
// 720 x 348 drawing space onto the adaptor, clipping, colours, the drawing and text modes,
// lines, rectangles, text, scrolling and saved images.
#include "platform/kit/graphics_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/kit/font.h"

namespace px {

namespace {

constexpr int kCellWidth = 9;  // drawing-space pixels per character
constexpr int kMaxChars = 127;

constexpr uint32_t kEgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// On a 4-colour adaptor (black, light cyan, light magenta, white) the 16 colour numbers fall
// on the nearest hue; none but 0 becomes dark.
constexpr uint8_t kFourColorOf[16] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 1, 1, 1, 2, 2, 2, 3};
constexpr uint32_t kFourColorPalette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

// The driver reports an EGA with enhanced monitor and more than 64K of memory
// (bits 512, 32, 16 and 64): detection turns it into code 560.
constexpr uint32_t kInstalledAdaptors = 512 | 64 | 32 | 16;

int floorDiv(int a, int b) {
  int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

void fillPalette(Framebuffer& fb, int colors) {
  fb.palette.fill(0);
  if (colors == 2) {
    fb.palette[1] = 0xFFFFFF;
  } else if (colors == 4) {
    std::copy(std::begin(kFourColorPalette), std::end(kFourColorPalette), fb.palette.begin());
  } else {
    std::copy(std::begin(kEgaPalette), std::end(kEgaPalette), fb.palette.begin());
    if (colors == 256) {
      static const int levels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
      int i = 16;
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            fb.palette[i++] = (levels[r] << 16) | (levels[g] << 8) | levels[b];
      for (int k = 0; i < 256; ++i, ++k) {
        uint32_t v = 8 + 10 * k;
        fb.palette[i] = (v << 16) | (v << 8) | v;
      }
    }
  }
}

void orderCorners(Rect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

}  // namespace

GraphicsKit::GraphicsKit() : adaptor_(findAdaptor(kDefaultAdaptorCode)) {
  fb_.width = adaptor_->width;
  fb_.height = adaptor_->height;
  fb_.pixels.assign(static_cast<size_t>(fb_.width) * fb_.height, 0);
  fillPalette(fb_, adaptor_->colors);
  GetScreenRect(clip_);
  updateClip();
}

// --- driver and start-up -------------------------------------------------------------

int GraphicsKit::DriverStatus() const {
  return 0;
}

uint32_t GraphicsKit::QueryAdaptors() const {
  return kInstalledAdaptors;
}

int GraphicsKit::StartGraphics(int negatedCode) {
  int code = -negatedCode;
  if (code == 0) code = detectAdaptor(QueryAdaptors());
  const Adaptor* a = findAdaptor(code);
  if (!a) return -1;
  adaptor_ = a;
  fb_.width = a->width;
  fb_.height = a->height;
  fb_.pixels.assign(static_cast<size_t>(fb_.width) * fb_.height, 0);
  fillPalette(fb_, a->colors);
  mapped_ = false;
  virtual_ = Rect{0, 0, 719, 347};
  pen_ = 15;
  back_ = 0;
  drawMode_ = kDrawReplace;
  textMode_ = kTextNormal;
  alignH_ = alignV_ = 0;
  penX_ = penY_ = 0;
  updateDepth_ = 0;
  GetScreenRect(clip_);
  updateClip();
  started_ = true;
  graphicsOn_ = true;
  ++changes_;
  dirty_.clear();
  dirty_.addRect(0, 0, fb_.width - 1, fb_.height - 1);
  return 0;
}

void GraphicsKit::QueryMode(int& mode, int& pages) const {
  const Adaptor& a = *adaptor_;
  pages = 1;
  if (a.code == 8) {
    mode = 90;
  } else if (a.width == 640 && a.height == 350) {
    mode = a.colors == 2 ? 15 : 16;
  } else if (a.width == 640 && a.height == 200) {
    mode = a.colors == 2 ? 6 : 14;
  } else if (a.width == 320 && a.height == 200) {
    mode = a.colors == 4 ? 4 : 13;
  } else {
    mode = 0;
  }
}

int GraphicsKit::QueryColors() const {
  return adaptor_->colors - 1;
}

void GraphicsKit::SetInitialMode(int /*mode*/) {
  // Only the default modes exist: replace drawing, normal text, left alignment.
  drawMode_ = kDrawReplace;
  textMode_ = kTextNormal;
  alignH_ = alignV_ = 0;
}

void GraphicsKit::SetDisplay(int mode) {
  graphicsOn_ = mode == 256 && started_;
}

void GraphicsKit::StopGraphics() {
  started_ = false;
  graphicsOn_ = false;
}

// --- rectangles and clipping ---------------------------------------------------------

void GraphicsKit::SetVirtualRect(const Rect& r) {
  virtual_ = r;
  orderCorners(virtual_);
  mapped_ = true;
  // The clip was in the old coordinates; it becomes the whole screen again.
  GetScreenRect(clip_);
  updateClip();
}

void GraphicsKit::GetScreenRect(Rect& r) const {
  if (mapped_) {
    r = virtual_;
  } else {
    r = Rect{0, 0, static_cast<int16_t>(fb_.width - 1), static_cast<int16_t>(fb_.height - 1)};
  }
}

void GraphicsKit::SetRect(Rect& r, int left, int top, int right, int bottom) {
  r = Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
  orderCorners(r);
}

void GraphicsKit::PrepareRect(Rect& r) {
  orderCorners(r);
}

void GraphicsKit::InsetRect(Rect& r, int dx, int dy) {
  r.left = static_cast<int16_t>(r.left + dx);
  r.right = static_cast<int16_t>(r.right - dx);
  r.top = static_cast<int16_t>(r.top + dy);
  r.bottom = static_cast<int16_t>(r.bottom - dy);
}

void GraphicsKit::ClipTo(const Rect& r) {
  clip_ = r;
  orderCorners(clip_);
  updateClip();
}

int GraphicsKit::mapX(int x) const {
  if (!mapped_) return x;
  int vw = virtual_.right - virtual_.left + 1;
  return floorDiv((x - virtual_.left) * fb_.width, vw);
}

int GraphicsKit::DrawingColumn(int d) const {
  if (!mapped_) return d;
  int vw = virtual_.right - virtual_.left + 1;
  return virtual_.left - floorDiv(-d * vw, fb_.width);  // the ceiling of d * vw / width
}

int GraphicsKit::mapY(int y) const {
  if (!mapped_) return y;
  int vh = virtual_.bottom - virtual_.top + 1;
  return floorDiv((y - virtual_.top) * fb_.height, vh);
}

// The right and bottom edges end where the next drawing-space pixel begins, so rectangles
// that meet in the drawing space meet on the device; a rectangle keeps at least one pixel
// where the adaptor is coarser than the drawing space.
GraphicsKit::DeviceRect GraphicsKit::deviceRect(const Rect& rect) const {
  Rect r = rect;
  orderCorners(r);
  DeviceRect d{mapX(r.left), mapY(r.top), mapX(r.right + 1) - 1, mapY(r.bottom + 1) - 1};
  d.right = std::max(d.right, d.left);
  d.bottom = std::max(d.bottom, d.top);
  return d;
}

void GraphicsKit::updateClip() {
  DeviceRect d = deviceRect(clip_);
  clipDevice_ = DeviceRect{std::max(d.left, 0), std::max(d.top, 0),
                           std::min(d.right, fb_.width - 1), std::min(d.bottom, fb_.height - 1)};
}

// --- colours and modes ---------------------------------------------------------------

void GraphicsKit::SetPenColor(int color) {
  pen_ = color;
}
void GraphicsKit::SetBackColor(int color) {
  back_ = color;
}
void GraphicsKit::SetDrawMode(int mode) {
  drawMode_ = mode;
}
void GraphicsKit::SetTextMode(int mode) {
  textMode_ = mode;
}
void GraphicsKit::SetTextAlign(int horizontal, int vertical) {
  alignH_ = horizontal;
  alignV_ = vertical;
}

uint8_t GraphicsKit::deviceColor(int color) const {
  switch (adaptor_->colors) {
    case 2:
      return (color & 0xFF) != 0 ? 1 : 0;
    case 4:
      return kFourColorOf[color & 0x0F];
    case 16:
      return static_cast<uint8_t>(color & 0x0F);
    default:
      return static_cast<uint8_t>(color & 0xFF);
  }
}

// --- pixels ----------------------------------------------------------------------------

void GraphicsKit::writePixel(int x, int y, uint8_t value) {
  const DeviceRect& c = clipDevice_;
  if (x < c.left || x > c.right || y < c.top || y > c.bottom) return;
  uint8_t& p = fb_.pixels[static_cast<size_t>(y) * fb_.width + x];
  if (p != value) {
    p = value;
    ++changes_;
    dirty_.add(x, y);
  }
}

// Replace: the pen colour. Exclusive-or: pixel ^ pen, undone by drawing again. Panel:
// pixel ^ pen ^ back, which on a panel filled with the pen colour gives the background
// colour, so frames and lines stand out on it.
void GraphicsKit::drawPixel(int x, int y) {
  const DeviceRect& c = clipDevice_;
  if (x < c.left || x > c.right || y < c.top || y > c.bottom) return;
  uint8_t old = fb_.pixels[static_cast<size_t>(y) * fb_.width + x];
  uint8_t pen = deviceColor(pen_);
  uint8_t value = pen;
  if (drawMode_ == kDrawXor) value = old ^ pen;
  if (drawMode_ == kDrawPanel) value = old ^ pen ^ deviceColor(back_);
  writePixel(x, y, value);
}

void GraphicsKit::fillDevice(const DeviceRect& r, bool erase) {
  uint8_t back = deviceColor(back_);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      if (erase)
        writePixel(x, y, back);
      else
        drawPixel(x, y);
    }
}

// --- drawing ---------------------------------------------------------------------------

void GraphicsKit::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// Bresenham between the mapped end points; every pixel of the line is drawn once, so an
// exclusive-or line drawn twice leaves the screen as it was.
void GraphicsKit::LineTo(int x, int y) {
  int x0 = mapX(penX_), y0 = mapY(penY_);
  int x1 = mapX(x), y1 = mapY(y);
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    drawPixel(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  penX_ = x;
  penY_ = y;
}

void GraphicsKit::DrawDot(int x, int y) {
  drawPixel(mapX(x), mapY(y));
}

// Each character fills a 9-pixel cell of the drawing space, drawn at device resolution: the
// 8-pixel glyph from the cell's left edge, its baseline row on the pen's row. Glyph columns
// beyond the cell (on adaptors narrower than 640) are left out, so a text never reaches
// past its 9n pixels.
void GraphicsKit::drawText(const unsigned char* text, int count) {
  int start = penX_;
  if (alignH_ == 1) start = penX_ - kCellWidth * count / 2;
  if (alignH_ == 2) start = penX_ - kCellWidth * count;

  const int height = fontHeightFor(fb_.height);
  const int top = mapY(penY_) - fontBaseline(height);
  const uint8_t pen = deviceColor(pen_), back = deviceColor(back_);
  for (int i = 0; i < count; ++i) {
    const uint8_t* rows = glyphRows(text[i], height);
    int cellX = start + kCellWidth * i;
    int left = mapX(cellX);
    int width = std::max(1, mapX(cellX + kCellWidth) - left);
    for (int r = 0; r < height; ++r) {
      int y = top + r;
      for (int c = 0; c < width; ++c) {
        int x = left + c;
        // Line-drawing characters (C0h-DFh) repeat their last column into a wider cell,
        // so box pieces and blocks join up on a 720-pixel adaptor as on a text screen.
        int gc = c;
        if (c >= kGlyphWidth && text[i] >= 0xC0 && text[i] <= 0xDF) gc = kGlyphWidth - 1;
        bool lit = gc < kGlyphWidth && (rows[r] & (0x80 >> gc));
        const DeviceRect& cl = clipDevice_;
        if (x < cl.left || x > cl.right || y < cl.top || y > cl.bottom) continue;
        uint8_t old = fb_.pixels[static_cast<size_t>(y) * fb_.width + x];
        switch (textMode_) {
          case kTextOverlay:
            if (lit) writePixel(x, y, pen);
            break;
          case kTextXor:
            if (lit) writePixel(x, y, old ^ pen);
            break;
          case kTextPanel:
            if (lit) writePixel(x, y, old ^ pen ^ back);
            break;
          case kTextHighlight:
            writePixel(x, y, lit ? back : pen);
            break;
          default:  // normal: opaque, so a blank erases a character
            writePixel(x, y, lit ? pen : back);
            break;
        }
      }
    }
  }
  penX_ = start + kCellWidth * count;
}

void GraphicsKit::DrawChars(std::string_view text, int first, int count) {
  if (first < 0 || count <= 0 || static_cast<size_t>(first) >= text.size()) return;
  count = std::min({count, kMaxChars, static_cast<int>(text.size()) - first});
  drawText(reinterpret_cast<const unsigned char*>(text.data()) + first, count);
}

void GraphicsKit::DrawString(const char* text, int limit) {
  if (!text || limit <= 0) return;
  int count = static_cast<int>(strnlen(text, static_cast<size_t>(std::min(limit, kMaxChars))));
  drawText(reinterpret_cast<const unsigned char*>(text), count);
}

// The outline of the pixels PaintRect would fill, each pixel drawn once.
void GraphicsKit::FrameRect(const Rect& r) {
  DeviceRect d = deviceRect(r);
  for (int x = d.left; x <= d.right; ++x) {
    drawPixel(x, d.top);
    if (d.bottom != d.top) drawPixel(x, d.bottom);
  }
  for (int y = d.top + 1; y < d.bottom; ++y) {
    drawPixel(d.left, y);
    if (d.right != d.left) drawPixel(d.right, y);
  }
}

void GraphicsKit::PaintRect(const Rect& r) {
  fillDevice(deviceRect(r), false);
}

void GraphicsKit::EraseRect(const Rect& r) {
  fillDevice(deviceRect(r), true);
}

// The part of the rectangle inside the clip moves by (dx, dy); what moves out of it is lost
// and the strip it uncovers takes the background colour.
void GraphicsKit::ScrollRect(const Rect& r, int dx, int dy) {
  DeviceRect d = deviceRect(r);
  const DeviceRect& c = clipDevice_;
  d = DeviceRect{std::max(d.left, c.left), std::max(d.top, c.top), std::min(d.right, c.right),
                 std::min(d.bottom, c.bottom)};
  if (d.empty()) return;
  int ddx = dx, ddy = dy;
  if (mapped_) {
    ddx = static_cast<int>(
        std::lround(double(dx) * fb_.width / (virtual_.right - virtual_.left + 1)));
    ddy = static_cast<int>(
        std::lround(double(dy) * fb_.height / (virtual_.bottom - virtual_.top + 1)));
  }
  const int w = d.right - d.left + 1, h = d.bottom - d.top + 1;
  const uint8_t back = deviceColor(back_);
  // Row by row, in an order that reads each source row before it is written over: the
  // columns that come from inside the rectangle move, the rest take the background.
  const int from = std::clamp(ddx, 0, w), to = std::clamp(w + ddx, 0, w);  // moved: [from, to)
  std::vector<uint8_t> row(static_cast<size_t>(w));
  const auto scrollRow = [&](int y) {
    const int sy = y - ddy;
    if (sy >= 0 && sy < h && from < to) {
      const uint8_t* src = &fb_.pixels[static_cast<size_t>(d.top + sy) * fb_.width + d.left];
      std::fill(row.begin(), row.begin() + from, back);
      std::memcpy(row.data() + from, src + (from - ddx), static_cast<size_t>(to - from));
      std::fill(row.begin() + to, row.end(), back);
    } else {
      std::fill(row.begin(), row.end(), back);
    }
    uint8_t* dst = &fb_.pixels[static_cast<size_t>(d.top + y) * fb_.width + d.left];
    if (std::memcmp(dst, row.data(), row.size()) != 0) {
      std::memcpy(dst, row.data(), row.size());
      ++changes_;
      dirty_.addRect(d.left, d.top + y, d.right, d.top + y);
    }
  };
  if (ddy > 0) {
    for (int y = h - 1; y >= 0; --y) scrollRow(y);
  } else {
    for (int y = 0; y < h; ++y) scrollRow(y);
  }
}

void GraphicsKit::SaveImage(const Rect& r, ImageBuffer& buffer) const {
  DeviceRect d = deviceRect(r);
  buffer.width = d.right - d.left + 1;
  buffer.height = d.bottom - d.top + 1;
  buffer.pixels.assign(static_cast<size_t>(buffer.width) * buffer.height, 0);
  for (int y = 0; y < buffer.height; ++y)
    for (int x = 0; x < buffer.width; ++x) {
      int fx = d.left + x, fy = d.top + y;
      if (fx >= 0 && fx < fb_.width && fy >= 0 && fy < fb_.height)
        buffer.pixels[static_cast<size_t>(y) * buffer.width + x] = fb_.at(fx, fy);
    }
}

void GraphicsKit::RestoreImage(const Rect& r, const ImageBuffer& buffer) {
  DeviceRect d = deviceRect(r);
  int w = std::min(buffer.width, d.right - d.left + 1);
  int h = std::min(buffer.height, d.bottom - d.top + 1);
  if (buffer.pixels.size() < static_cast<size_t>(buffer.width) * buffer.height) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      writePixel(d.left + x, d.top + y, buffer.pixels[static_cast<size_t>(y) * buffer.width + x]);
}

void GraphicsKit::BeginUpdate() {
  ++updateDepth_;
}

void GraphicsKit::EndUpdate() {
  if (updateDepth_ > 0) --updateDepth_;
}

// --- drawing state -----------------------------------------------------------------------

GraphicsKit::State GraphicsKit::saveState() const {
  return State{pen_, back_, drawMode_, textMode_, alignH_, alignV_, penX_, penY_, clip_};
}

void GraphicsKit::restoreState(const State& s) {
  pen_ = s.pen;
  back_ = s.back;
  drawMode_ = s.drawMode;
  textMode_ = s.textMode;
  alignH_ = s.alignH;
  alignV_ = s.alignV;
  penX_ = s.penX;
  penY_ = s.penY;
  clip_ = s.clip;
  updateClip();
}

}  // namespace px
