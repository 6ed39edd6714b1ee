// The graphics kit, checked by its pixels: start-up on each adaptor, the 720 x 348 space
// mapped onto the adaptor, clipping, colours, the drawing and text modes, scrolling, saved
// images, and PNG screenshots.
#include "platform/kit/graphics_kit.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/font.h"
#include "platform/kit/png_writer.h"
#include "support/temp_folder.h"

namespace px {
namespace {

// The codes are kept positive so they can be compared with adaptor().code and given to
// findAdaptor. StartGraphics takes them negated, and zero asks it to detect the adaptor instead.
constexpr int kEga = 560;     // 640 x 350, 16 colours
constexpr int kHercules = 8;  // 720 x 348, 2 colours, not mapped
constexpr int kEga200 = 528;  // 640 x 200, 16 colours: the 8-row font

// All four edges are inclusive, so rect(0, 0, 719, 347) spans 720 columns and 348 rows. The
// corners may come in either order, because SetRect sorts them.
Rect rect(int l, int t, int r, int b) {
  Rect x;
  GraphicsKit::SetRect(x, l, t, r, b);
  return x;
}

// Bounding box of the device pixels that differ from `back` (right < left when none).
struct Box {
  // The starting values lie beyond each end of a screen, so the first pixel found replaces all
  // four edges through min and max.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
// Works in device pixels and palette indices whatever drawing space the kit has mapped, so
// expected positions have to be scaled by the caller.
Box litBox(const Framebuffer& fb, uint8_t back = 0) {
  Box b;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      if (fb.at(x, y) != back) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

// A kit started on an adaptor, background 0, pen 15, with the drawing space mapped unless
// the adaptor is the Hercules one.
class Kit : public ::testing::Test {
 protected:
  // Many tests call this repeatedly on one kit and count on a restart leaving a blank screen with
  // no clip from the round before. The colours are set after the start, and the mapping is skipped
  // for the Hercules because its screen already has 720 x 348 pixels.
  void start(int code, bool map = true) {
    ASSERT_EQ(kit.StartGraphics(-code), 0);
    kit.SetBackColor(0);
    kit.SetPenColor(15);
    if (map && code != kHercules) kit.SetVirtualRect(rect(0, 0, 719, 347));
  }
  const Framebuffer& fb() const { return kit.framebuffer(); }
  // A pattern of every colour so that exclusive-or and scrolling have something to work on.
  void paintPattern() {
    // Writes straight into the pixels, past the clip, the drawing modes and the kit's own drawing
    // calls. Blocks of one colour are three columns wide and two rows high: with 16 colours, pixel
    // (100, 50) gets (33 + 25) % 16 = 10. QueryColors gives the highest colour number, hence the +
    // 1.
    for (int y = 0; y < fb().height; ++y)
      for (int x = 0; x < fb().width; ++x) {
        const_cast<Framebuffer&>(fb()).pixels[y * fb().width + x] =
            static_cast<uint8_t>((x / 3 + y / 2) % (kit.QueryColors() + 1));
      }
  }
  GraphicsKit kit;
};

// --- start-up ----------------------------------------------------------------------------

TEST_F(Kit, EveryAdaptorStartsAtItsOwnResolution) {
  // One kit runs through the whole list without StopGraphics in between, so this also checks that
  // a new start replaces the size, colours and mode of the one before.
  for (int code :
       {128, 129, 130, 6,  4,  32,   528,  512, 544, 560, 8,    4096, 256,  257,  258, 384,
        16,  17,  18,  19, 20, 1024, 1025, 64,  65,  66,  2048, 2049, 8192, 8193, 2}) {
    ASSERT_EQ(kit.StartGraphics(-code), 0) << code;
    const Adaptor* a = findAdaptor(code);
    EXPECT_EQ(fb().width, a->width) << code;
    EXPECT_EQ(fb().height, a->height) << code;
    EXPECT_EQ(fb().pixels.size(), size_t(a->width) * a->height);
    EXPECT_EQ(kit.QueryColors(), a->colors - 1) << code;
    int mode = 0, pages = 0;
    kit.QueryMode(mode, pages);
    // Both sides are booleans: mode 90 has to appear for the Hercules and for no other code in the
    // list.
    EXPECT_EQ(mode == 90, code == kHercules) << code;
  }
}

TEST_F(Kit, CodeZeroStartsTheDetectedEga) {
  EXPECT_EQ(kit.DriverStatus(), 0);
  // The same detection that StartGraphics(0) is expected to follow, asked for directly first so
  // that a failure shows which of the two steps went wrong.
  EXPECT_EQ(detectAdaptor(kit.QueryAdaptors()), kEga);
  ASSERT_EQ(kit.StartGraphics(0), 0);
  EXPECT_EQ(kit.adaptor().code, kEga);
  EXPECT_EQ(fb().width, 640);
  EXPECT_EQ(fb().height, 350);
  EXPECT_EQ(kit.QueryColors(), 15);
}

TEST_F(Kit, UnknownCodeIsRefused) {
  EXPECT_EQ(kit.StartGraphics(-3), -1);
  // One more than the EGA's 560, so a near miss must be refused and not taken for its neighbour.
  EXPECT_EQ(kit.StartGraphics(-561), -1);
  EXPECT_FALSE(kit.graphicsOn());
}

TEST_F(Kit, GraphicsStayOnUntilTheTextScreenOrStop) {
  EXPECT_FALSE(kit.graphicsOn());
  start(kEga);
  EXPECT_TRUE(kit.graphicsOn());
  kit.SetDisplay(256);
  EXPECT_TRUE(kit.graphicsOn());
  // Display 0 turns graphics off in a way that display 256 can undo. After StopGraphics the same
  // call with 256 has no effect, which the last lines check.
  kit.SetDisplay(0);
  EXPECT_FALSE(kit.graphicsOn());
  kit.SetDisplay(256);
  EXPECT_TRUE(kit.graphicsOn());
  kit.StopGraphics();
  EXPECT_FALSE(kit.graphicsOn());
  kit.SetDisplay(256);
  EXPECT_FALSE(kit.graphicsOn());
}

// --- drawing space -------------------------------------------------------------------------

TEST_F(Kit, ScreenRectIsTheDrawingSpaceOnceMapped) {
  // Without a mapping the screen rectangle is the device's own, given by its last column and row:
  // 639 and 349 for 640 x 350.
  start(kEga, false);
  Rect r;
  kit.GetScreenRect(r);
  EXPECT_EQ(r.right, 639);
  EXPECT_EQ(r.bottom, 349);
  kit.SetVirtualRect(rect(0, 0, 719, 347));
  kit.GetScreenRect(r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 719);
  EXPECT_EQ(r.bottom, 347);
  // Given the whole drawing space painted, Then every device pixel is painted
  kit.PaintRect(r);
  EXPECT_EQ(litBox(fb()).count, 640 * 350);
}

TEST_F(Kit, CornersOfTheDrawingSpaceLandOnTheCornersOfTheEga) {
  start(kEga);
  kit.DrawDot(0, 0);
  EXPECT_EQ(fb().at(0, 0), 15);
  kit.DrawDot(719, 0);
  // A point is scaled and rounded down: 719 * 640 / 720 = 639.1 gives the last device column.
  EXPECT_EQ(fb().at(639, 0), 15);
  kit.DrawDot(0, 347);
  EXPECT_EQ(fb().at(0, 348), 15);  // 347 * 350 / 348 = 348.99
  EXPECT_EQ(litBox(fb()).count, 3);
  // A frame round the whole space runs along the device's edges
  kit.FrameRect(rect(0, 0, 719, 347));
  // A rectangle reaches further than a dot on its last row. Its bottom edge is the device row just
  // before the one where the next drawing row would begin: 348 * 350 / 348 - 1 = 349, though the
  // dot at row 347 fell on 348.
  Box b = litBox(fb());
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 639);
  EXPECT_EQ(b.bottom, 349);
  EXPECT_EQ(fb().at(639, 349), 15);
  EXPECT_EQ(fb().at(320, 175), 0);
}

// Adjacent rectangles of the drawing space neither leave a gap nor overlap on the device,
// also where 348 rows spread over 350 and 720 columns squeeze into 640.
TEST_F(Kit, AdjacentRectanglesTileTheEga) {
  start(kEga);
  // Rows 173 and 174 lie on either side of a place where the stretch adds a device row: 173 * 350
  // / 348 rounds down to 173, but 174 * 350 / 348 is 175. A gap or an overlap would show there.
  for (int split : {1, 47, 100, 173, 174, 250, 301, 346}) {
    kit.SetPenColor(2);
    kit.PaintRect(rect(0, 0, 719, split - 1));
    kit.SetPenColor(4);
    kit.PaintRect(rect(0, split, 719, 347));
    int rows2 = 0;
    for (int y = 0; y < 350; ++y) {
      uint8_t c = fb().at(0, y);
      ASSERT_TRUE(c == 2 || c == 4) << "split " << split << " row " << y;
      if (c == 2) ++rows2;
      if (y > 0) {
        // On booleans this comparison fails only when the row above is 4 and this one is not, so
        // once colour 4 has begun it has to last to the bottom.
        EXPECT_LE(fb().at(0, y - 1) == 4, c == 4) << "split " << split;  // one boundary
      }
    }
    EXPECT_EQ(rows2, split * 350 / 348) << split;
  }
  // Split 1 is the extreme case. The first rectangle is less than a device column wide and the
  // second also starts at 1 * 640 / 720 = 0, so it paints over whatever the first left there and
  // the expected count of colour 2 is zero.
  for (int split : {1, 9, 48, 359, 360, 361, 672, 719}) {
    kit.SetPenColor(2);
    kit.PaintRect(rect(0, 0, split - 1, 347));
    kit.SetPenColor(4);
    kit.PaintRect(rect(split, 0, 719, 347));
    int cols2 = 0;
    for (int x = 0; x < 640; ++x) {
      uint8_t c = fb().at(x, 100);
      ASSERT_TRUE(c == 2 || c == 4) << "split " << split << " column " << x;
      if (c == 2) ++cols2;
    }
    EXPECT_EQ(cols2, split * 640 / 720) << split;
  }
}

TEST_F(Kit, NarrowShapesKeepAPixelOnACoarserAdaptor) {
  start(kEga200);  // 200 rows for 348: many drawing-space rows share a device row
  // Scaling alone would lose some of these rows: row 0 begins at device row 0, and row 1 also
  // begins at 1 * 200 / 348 = 0, which leaves no height between them. The kit has to widen such a
  // shape to one device row, and exactly one is expected for every y.
  for (int y = 0; y < 348; ++y) {
    kit.EraseRect(rect(0, 0, 30, 347));
    kit.PaintRect(rect(10, y, 20, y));
    int rows = 0;
    // Column 15 is the middle of the painted 10 to 20 and falls on device column 13, well inside
    // the shape after scaling.
    for (int row = 0; row < 200; ++row) rows += fb().at(15 * 640 / 720, row) != 0;
    EXPECT_EQ(rows, 1) << y;
  }
  kit.EraseRect(rect(0, 0, 719, 347));
  kit.FrameRect(rect(47, 45, 47, 215));  // a one-pixel-wide frame
  EXPECT_GT(litBox(fb()).count, 0);
}

TEST_F(Kit, HerculesDrawsInDevicePixels) {
  start(kHercules);
  Rect r;
  kit.GetScreenRect(r);
  EXPECT_EQ(r.right, 719);
  EXPECT_EQ(r.bottom, 347);
  kit.FrameRect(rect(47, 45, 672, 215));
  Box b = litBox(fb());
  EXPECT_EQ(b.left, 47);
  EXPECT_EQ(b.top, 45);
  EXPECT_EQ(b.right, 672);
  EXPECT_EQ(b.bottom, 215);
  // The frame is 672 - 47 + 1 = 626 wide and 215 - 45 + 1 = 171 high. Each corner belongs to two
  // sides, so four pixels are taken off the sum, which gives 1590.
  EXPECT_EQ(b.count, 2 * (626 + 171) - 4);
}

TEST_F(Kit, DrawingColumnIsTheFirstDrawingColumnOnOrPastADeviceColumn) {
  // 640, 320 and 1280 device columns for the 720 of the drawing space, and 720 unmapped.
  for (int code : {560, 4, 64, kHercules}) {
    SCOPED_TRACE(code);
    GraphicsKit k;
    ASSERT_EQ(k.StartGraphics(-code), 0);
    k.SetBackColor(0);
    k.SetPenColor(15);
    if (code != kHercules) k.SetVirtualRect(rect(0, 0, 719, 347));
    const Framebuffer& f = k.framebuffer();
    // The device row on which drawing row 100 lands, computed apart from the kit: 100 on the
    // 350-row EGA, and 200 * 100 / 348 = 57 on a 200-row screen.
    const int row = code == kHercules ? 100 : f.height * 100 / 348;
    for (int d = 0; d < f.width; ++d) {
      const int x = k.DrawingColumn(d);
      EXPECT_GE(k.DeviceColumn(x), d) << "device column " << d;
      // Together with the check above this pins x to one value. On the EGA device column 8 gives x
      // = 9, since 9 * 640 / 720 = 8 while 8 * 640 / 720 rounds down to 7. At device column 0 it
      // asks about drawing column -1, so DeviceColumn has to round down below zero too; cutting
      // off the fraction would give 0 and fail.
      EXPECT_LT(k.DeviceColumn(x - 1), d) << "device column " << d;
      // With 1280 device columns, drawing column 1 lands on 1 and drawing column 2 on 3, so device
      // column 2 has no dot of its own and the exact checks below cannot hold.
      if (f.width > 720) continue;  // finer than the drawing space: not every column is hit
      // Every device column is hit, and a dot drawn there lands on it.
      EXPECT_EQ(k.DeviceColumn(x), d);
      // The dot of the round before must go first, because the scan below keeps the rightmost lit
      // column and would otherwise mix the two.
      k.EraseRect(rect(0, 0, 719, 347));
      k.DrawDot(x, 100);
      int lit = -1;
      for (int c = 0; c < f.width; ++c)
        if (f.at(c, row) != 0) lit = c;
      EXPECT_EQ(lit, d);
    }
  }
}

// --- clipping ---------------------------------------------------------------------------

TEST_F(Kit, ClippingLimitsEveryKindOfDrawing) {
  start(kHercules);
  // The Hercules has no mapping, so the clip and the counts below are in the same pixels. Both
  // edges belong to the clip, which makes 100 x 100 pixels.
  kit.ClipTo(rect(100, 100, 199, 199));
  kit.PaintRect(rect(0, 0, 719, 347));
  Box b = litBox(fb());
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 100);
  EXPECT_EQ(b.right, 199);
  EXPECT_EQ(b.bottom, 199);
  EXPECT_EQ(b.count, 100 * 100);

  kit.EraseRect(rect(0, 0, 719, 347));
  EXPECT_EQ(litBox(fb()).count, 0);
  // Erasing means filling with the background colour. With background 1 the erased area becomes
  // visible to litBox, which shows that the erase stopped at the clip as well.
  kit.SetBackColor(1);
  kit.EraseRect(rect(0, 0, 719, 347));
  EXPECT_EQ(litBox(fb()).count, 100 * 100);
  kit.SetBackColor(0);
  kit.EraseRect(rect(0, 0, 719, 347));

  // The diagonal has only reached row 96 at column 199, so it passes above the clip and must leave
  // nothing. The vertical line and the frame do cross into the clip, and the dot lies wholly
  // outside it.
  kit.MoveTo(0, 0);
  kit.LineTo(719, 347);
  kit.MoveTo(150, 0);
  kit.LineTo(150, 347);
  kit.DrawDot(50, 50);
  kit.MoveTo(90, 150);
  // Cells are nine columns wide, so from column 90 the second block covers 99 to 107. The clip's
  // left edge cuts through that cell one column in, which is why (100, 150) is lit and (99, 150)
  // stays dark.
  kit.DrawChars("\xDB\xDB\xDB", 0, 3);
  kit.FrameRect(rect(180, 180, 260, 260));
  b = litBox(fb());
  EXPECT_GE(b.left, 100);
  EXPECT_GE(b.top, 100);
  EXPECT_LE(b.right, 199);
  EXPECT_LE(b.bottom, 199);
  EXPECT_EQ(fb().at(150, 100), 1);
  EXPECT_EQ(fb().at(100, 150), 1);  // the block character's part inside the clip
  EXPECT_EQ(fb().at(99, 150), 0);
}

TEST_F(Kit, ClipIsGivenInDrawingSpaceWhenMapped) {
  start(kEga);
  kit.ClipTo(rect(360, 0, 719, 347));
  kit.PaintRect(rect(0, 0, 719, 347));
  Box b = litBox(fb());
  // The clip's left edge is scaled like a drawing coordinate: 360 * 640 / 720 = 320.
  EXPECT_EQ(b.left, 320);
  EXPECT_EQ(b.right, 639);
  // Clipping back to the screen rectangle lifts it
  Rect screen;
  // The screen rectangle is the whole drawing space and not the clip in force, so it can be used
  // to lift the clip.
  kit.GetScreenRect(screen);
  kit.ClipTo(screen);
  kit.PaintRect(screen);
  EXPECT_EQ(litBox(fb()).count, 640 * 350);
}

// --- colours ----------------------------------------------------------------------------

TEST_F(Kit, MonochromeHasColourZeroDarkAndEveryOtherLit) {
  start(kHercules);
  EXPECT_EQ(kit.QueryColors(), 1);
  for (int c = 0; c < 16; ++c) {
    // Pen colours above the adaptor's highest are accepted and folded onto colour 1, and the
    // palette check at the end makes sure that colour 1 can be told from the background.
    kit.SetPenColor(c);
    kit.DrawDot(10 + c, 10);
    EXPECT_EQ(fb().at(10 + c, 10), c == 0 ? 0 : 1) << c;
  }
  EXPECT_NE(fb().palette[1], fb().palette[0]);
}

TEST_F(Kit, FourColoursKeepEveryNonZeroColourVisible) {
  start(4);  // CGA 320 x 200, 4 colours
  for (int c = 0; c < 16; ++c) {
    kit.SetPenColor(c);
    kit.PaintRect(rect(0, 0, 719, 347));
    uint8_t v = fb().at(100, 100);
    EXPECT_LT(v, 4);
    // Keeping only the low two bits would turn colours 4, 8 and 12 into 0 and make them invisible,
    // so the kit's folding of 16 colours into 4 has to avoid that.
    if (c != 0) {
      EXPECT_NE(v, 0) << c;
      EXPECT_NE(fb().palette[v], 0u) << c;
    }
  }
}

TEST_F(Kit, SixteenAndTwoHundredFiftySixColoursUseTheEgaPalette) {
  // Red, green and blue from the high byte down, indexed by colour number. Colour 6 is the usual
  // EGA brown, with its green halved, and not a dark yellow.
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int code : {kEga, 4096}) {
    start(code);
    for (int c = 0; c < 16; ++c) {
      kit.SetPenColor(c);
      kit.DrawDot(40 * c, 0);
      // Multiplying before dividing matches the kit's rounding: colour 3 is drawn at 120 and read
      // at 120 * 640 / 720 = 106 on the EGA.
      int x = 40 * c * fb().width / 720;
      EXPECT_EQ(fb().rgbAt(x, 0), ega[c]) << code << " colour " << c;
    }
  }
}

// --- drawing modes ------------------------------------------------------------------------

TEST_F(Kit, ExclusiveOrDrawnTwiceRestoresTheScreen) {
  for (int code : {kEga, kHercules, kEga200}) {
    SCOPED_TRACE(code);
    start(code);
    paintPattern();
    const std::vector<uint8_t> before = fb().pixels;
    kit.SetPenColor(13);
    kit.SetDrawMode(kDrawXor);
    // Both passes have to draw exactly the same shapes. Pixels hit by two shapes in one pass, such
    // as the joint of the two lines at (700, 40), still come back, because the second pass repeats
    // the same toggles.
    auto drawAll = [&] {
      kit.MoveTo(3, 5);
      kit.LineTo(700, 40);   // shallow
      kit.LineTo(690, 340);  // steep
      kit.MoveTo(10, 300);
      kit.LineTo(10, 300);  // a single point
      kit.DrawDot(400, 200);
      // Two rows high in the drawing space but only one on the 200-row adaptor: it runs from 100 *
      // 200 / 348 = 57 to 102 * 200 / 348 - 1 = 57, so the top and bottom edges fall together.
      kit.FrameRect(rect(100, 100, 300, 101));
      kit.PaintRect(rect(500, 200, 530, 260));
      kit.SetTextMode(kTextXor);
      kit.MoveTo(200, 150);
      kit.DrawChars("Xor \xB1\xDB", 0, 6);
    };
    drawAll();
    // Without this check, drawing nothing at all would also pass the comparison after the second
    // pass.
    EXPECT_NE(fb().pixels, before);
    drawAll();
    EXPECT_EQ(fb().pixels, before);
  }
}

// Every pixel of an exclusive-or line is drawn once: on a dark screen each one it touches
// ends lit, including on the EGA where several drawing-space pixels share a device pixel.
TEST_F(Kit, ExclusiveOrLineTouchesEachPixelOnce) {
  for (int code : {kEga, kHercules}) {
    start(code);
    kit.SetDrawMode(kDrawXor);
    kit.MoveTo(0, 10);
    kit.LineTo(719, 30);
    Box b = litBox(fb());
    // A line this shallow has one pixel in each column it crosses, so the count equals the width
    // of its box. A device pixel toggled twice would go dark again and lower the count.
    EXPECT_EQ(b.count, b.right - b.left + 1) << code;
    EXPECT_EQ(b.right, fb().width - 1) << code;
    // The erase has to clear the line although the draw mode is still exclusive-or; otherwise the
    // next box would take in the old line and its corners would not be the frame's.
    kit.EraseRect(rect(0, 0, 719, 347));
    kit.FrameRect(rect(10, 10, 50, 30));
    b = litBox(fb());
    EXPECT_NE(fb().at(b.left, b.top), 0) << code;  // corners lit, not toggled twice
    EXPECT_NE(fb().at(b.right, b.bottom), 0) << code;
    EXPECT_NE(fb().at(b.right, b.top), 0) << code;
  }
}

TEST_F(Kit, PanelModeStandsOutOnAPanelOfThePenColour) {
  struct Case {
    int code, back, frameX, frameY, textX, textY;  // device pixels on the frame and the text
  };
  // The EGA columns are scaled by hand: the frame's left side at 204 falls on 181, and the block
  // at 300 starts on 266, with three added to sample inside its cell. The rows need no scaling
  // here, as 140 and 150 land on themselves.
  for (Case c : {Case{kEga, 1, 204 * 640 / 720, 150, 300 * 640 / 720 + 3, 140},
                 Case{kHercules, 0, 204, 150, 303, 140}}) {
    SCOPED_TRACE(c.code);
    start(c.code);
    kit.SetBackColor(c.back);
    kit.PaintRect(rect(200, 100, 519, 200));
    // Read before the frame is drawn, at a pixel the frame will cover, so the later comparison
    // shows whether the frame can be seen against the panel.
    const uint8_t panel = fb().at(c.frameX, c.frameY);
    kit.SetDrawMode(kDrawPanel);
    kit.FrameRect(rect(204, 102, 515, 198));
    kit.SetTextMode(kTextPanel);
    kit.MoveTo(300, 140);
    kit.DrawChars("\xDB", 0, 1);
    EXPECT_NE(fb().at(c.frameX, c.frameY), panel);
    EXPECT_NE(fb().at(c.textX, c.textY), panel);
    EXPECT_EQ(fb().at(c.frameX + 2, c.frameY), panel);  // inside the frame, off the text
  }
}

// --- text ---------------------------------------------------------------------------------

TEST_F(Kit, TextStandsOnItsBaselineAtThePen) {
  struct Case {
    int code, x, y, devX, devY, cellWidth, height;
  };
  // The device positions follow from the scaling: 90 * 640 / 720 = 80 across, and on the 200-row
  // adaptor 174 * 200 / 348 = 100 down. The last two numbers are the cell width and font height in
  // device pixels.
  for (Case c : {Case{kHercules, 100, 50, 100, 50, 9, 14}, Case{kEga, 90, 100, 80, 100, 8, 14},
                 Case{kEga200, 90, 174, 80, 100, 8, 8}}) {
    SCOPED_TRACE(c.code);
    start(c.code);
    kit.MoveTo(c.x, c.y);
    kit.DrawChars("H", 0, 1);
    Box b = litBox(fb());
    EXPECT_EQ(b.bottom, c.devY);  // "H" stands on the baseline row
    int firstRow = 0;
    while (glyphRows('H', c.height)[firstRow] == 0) ++firstRow;
    // The cell's top lies fontBaseline rows above the pen, and the glyph's own empty rows at the
    // top are added back to find where the letter begins.
    EXPECT_EQ(b.top, c.devY - fontBaseline(c.height) + firstRow);
    EXPECT_GE(b.left, c.devX);
    EXPECT_LT(b.right, c.devX + 8);
    // The pen moves nine drawing columns per character on every adaptor. At 640 columns that is 9
    // * 640 / 720 = 8 device columns, exactly one cell, so mapped text stays evenly spaced.
    EXPECT_EQ(kit.penX(), c.x + 9);
    EXPECT_EQ(kit.penY(), c.y);
    // Two solid blocks fill two whole cells of cellWidth device pixels and the font's rows
    kit.EraseRect(rect(0, 0, 719, 347));
    kit.MoveTo(c.x, c.y);
    kit.DrawChars("\xDB\xDB", 0, 2);
    b = litBox(fb());
    EXPECT_EQ(b.left, c.devX);
    // Two touching cells with no gap: on the EGA columns 80 to 95, on the Hercules 100 to 117.
    EXPECT_EQ(b.right, c.devX + 2 * c.cellWidth - 1);
    EXPECT_EQ(b.top, c.devY - fontBaseline(c.height));
    EXPECT_EQ(b.count, 2 * c.cellWidth * c.height);
  }
}

TEST_F(Kit, NormalTextIsOpaqueSoABlankErasesACharacter) {
  start(kHercules);
  kit.PaintRect(rect(90, 30, 130, 70));
  kit.MoveTo(100, 50);
  kit.DrawChars(" ", 0, 1);
  const int base = fontBaseline(14);
  for (int y = 30; y <= 70; ++y)
    for (int x = 90; x <= 130; ++x) {
      // The blank clears the full nine by fourteen cell, including the ninth column behind the
      // glyph, and leaves the painted area around it alone.
      bool inCell = x >= 100 && x <= 108 && y >= 50 - base && y <= 50 - base + 13;
      EXPECT_EQ(fb().at(x, y), inCell ? 0 : 1) << x << "," << y;
    }
}

TEST_F(Kit, HighlightedTextIsTheInverseOfNormal) {
  start(kEga, false);
  // Set after the start, so the screen itself is still colour 0. Colour 1 then appears only inside
  // the character cells and 14 only in the glyphs, which lets the loop below tell the three apart
  // by value.
  kit.SetBackColor(1);
  kit.SetPenColor(14);
  kit.MoveTo(100, 100);
  kit.DrawChars("Ag", 0, 2);
  std::vector<uint8_t> normal = fb().pixels;
  kit.SetTextMode(kTextHighlight);
  kit.MoveTo(100, 100);
  kit.DrawChars("Ag", 0, 2);
  int cellPixels = 0;
  for (size_t i = 0; i < normal.size(); ++i) {
    if (normal[i] == 14) {
      EXPECT_EQ(fb().pixels[i], 1);
    }
    if (normal[i] == 1) {
      EXPECT_EQ(fb().pixels[i], 14);
      ++cellPixels;
    }
  }
  EXPECT_GT(cellPixels, 0);
}

TEST_F(Kit, OverlayTextLeavesTheBoxAroundTheGlyph) {
  start(kEga, false);
  kit.SetPenColor(13);
  kit.PaintRect(rect(90, 80, 140, 110));
  kit.SetPenColor(2);
  kit.SetTextMode(kTextOverlay);
  kit.MoveTo(100, 100);
  kit.DrawChars("P", 0, 1);
  int glyph = 0;
  for (int y = 80; y <= 110; ++y)
    for (int x = 90; x <= 140; ++x) {
      uint8_t v = fb().at(x, y);
      // Any third value would mean that overlay text had filled the rest of its cell with the
      // background colour 0.
      EXPECT_TRUE(v == 13 || v == 2);
      glyph += v == 2;
    }
  EXPECT_GT(glyph, 10);
}

TEST_F(Kit, CentredTextIsTheSameTextMovedLeftByHalfItsWidth) {
  start(kHercules);
  kit.SetTextAlign(1, 0);
  kit.MoveTo(360, 100);
  kit.DrawChars("ABCD", 0, 4);
  // Four characters are 36 columns wide, so centring on 360 starts the text at 342. The pen ends
  // behind the last character, as it does for left-aligned text.
  EXPECT_EQ(kit.penX(), 342 + 36);
  std::vector<uint8_t> centred = fb().pixels;
  kit.SetTextAlign(0, 0);
  kit.EraseRect(rect(0, 0, 719, 347));
  kit.MoveTo(342, 100);
  kit.DrawChars("ABCD", 0, 4);
  EXPECT_EQ(fb().pixels, centred);
}

TEST_F(Kit, DrawCharsTakesCountCharactersFromFirst) {
  start(kHercules);
  kit.MoveTo(50, 50);
  kit.DrawChars("ABC", 0, 3);
  std::vector<uint8_t> abc = fb().pixels;
  kit.EraseRect(rect(0, 0, 719, 347));
  kit.MoveTo(50, 50);
  kit.DrawChars("xxABCyy", 2, 3);
  EXPECT_EQ(fb().pixels, abc);
  EXPECT_EQ(kit.penX(), 50 + 27);
  kit.EraseRect(rect(0, 0, 719, 347));
  kit.MoveTo(50, 50);
  // The count is only an upper limit here: 20 is more than the string holds, and drawing stops
  // after three characters.
  kit.DrawString("ABC\0DEF", 20);  // ends at the NUL
  EXPECT_EQ(fb().pixels, abc);
  kit.MoveTo(0, 200);
  kit.DrawChars(std::string(200, 'W'), 0, 200);  // at most 127 characters
  // The pen ends at 1143, far past the right edge of the screen, so it advances for the characters
  // that fall outside as well.
  EXPECT_EQ(kit.penX(), 127 * 9);
}

TEST_F(Kit, CodesAboveSeventyFHexAreCharactersNotNegativeNumbers) {
  start(kHercules);
  kit.MoveTo(10, 50);
  // Where char is signed this code is negative, so the kit must treat it as unsigned before it
  // looks up the glyph.
  kit.DrawChars("\xDB", 0, 1);  // full block: the whole cell lit
  EXPECT_EQ(litBox(fb()).count, 9 * 14);
}

TEST_F(Kit, LineCharactersJoinAcrossNineColumnCells) {
  start(kHercules);
  kit.MoveTo(100, 50);
  kit.DrawChars("\xC4\xC4\xC4", 0, 3);  // three horizontal box lines
  Box b = litBox(fb());
  // Three cells of nine columns give 27 pixels in one unbroken row. The ninth column has to be lit
  // for line characters, where a letter leaves it empty.
  EXPECT_EQ(b.count, 27);
  kit.EraseRect(rect(0, 0, 719, 347));
  kit.MoveTo(100, 50);
  kit.DrawChars("HH", 0, 2);  // letters keep their gap column
  for (int y = 0; y < 348; ++y) EXPECT_EQ(fb().at(108, y), 0);
}

// --- scrolling and saved images ----------------------------------------------------------------

TEST_F(Kit, ScrollRectMovesTheContentsAndFillsTheUncoveredStrip) {
  start(kEga, false);  // device pixels, 16 colours
  paintPattern();
  const std::vector<uint8_t> before = fb().pixels;
  // Reads the copy and not the screen. The second paintPattern puts back the same pixels, so the
  // copy still serves as the starting picture for the downward move.
  auto old = [&](int x, int y) { return before[y * 640 + x]; };
  kit.SetBackColor(9);
  kit.ScrollRect(rect(100, 50, 199, 59), -8, 0);
  for (int y = 45; y <= 64; ++y)
    for (int x = 95; x <= 205; ++x) {
      bool inside = x >= 100 && x <= 199 && y >= 50 && y <= 59;
      // Moving left by 8 brings the pixel from x + 8 to x. The last source column is 199, so
      // columns 192 to 199 have nothing to receive and take the background colour.
      uint8_t expect = !inside ? old(x, y) : x <= 191 ? old(x + 8, y) : 9;
      ASSERT_EQ(fb().at(x, y), expect) << x << "," << y;
    }
  // Downwards, clipped to the lower half of the rectangle
  paintPattern();
  kit.ClipTo(rect(100, 55, 199, 59));
  kit.ScrollRect(rect(100, 50, 199, 59), 0, 2);
  for (int y = 48; y <= 61; ++y)
    for (int x = 100; x <= 199; ++x) {
      // The clip cuts down the area that scrolls, not just what is drawn. Rows 55 and 56 become
      // background although rows 53 and 54 of the rectangle lie above them, and row 57 receives
      // the old row 55.
      uint8_t expect = y < 55 || y > 59 ? old(x, y) : y <= 56 ? 9 : old(x, y - 2);
      ASSERT_EQ(fb().at(x, y), expect) << x << "," << y;
    }
}

TEST_F(Kit, ScrollRectInEveryDirectionMatchesAPixelByPixelMove) {
  // Each case against the move done pixel by pixel from a copy of the screen: right, left,
  // up, down, diagonal, and a move as far as the rectangle or beyond it (all background).
  struct Move {
    int dx, dy;
  };
  // Source and target overlap in the short moves, so a copy inside the screen has to run in the
  // right direction or it would read pixels it has already overwritten. The moves of 100 and -250
  // columns and of 11 and -40 rows leave no overlap in the 100 x 10 rectangle.
  const Move kMoves[] = {{8, 0},  {-8, 0},  {0, -3},   {0, 3},  {5, -2},
                         {-7, 4}, {100, 0}, {-250, 0}, {0, 11}, {0, -40}};
  start(kEga, false);
  const int left = 100, top = 50, right = 199, bottom = 59;  // 100 x 10 device pixels
  for (const Move& m : kMoves) {
    paintPattern();
    const std::vector<uint8_t> before = fb().pixels;
    kit.SetBackColor(9);
    kit.ScrollRect(rect(left, top, right, bottom), m.dx, m.dy);
    for (int y = top - 2; y <= bottom + 2; ++y)
      for (int x = left - 2; x <= right + 2; ++x) {
        const bool inside = x >= left && x <= right && y >= top && y <= bottom;
        // Works back from the target pixel. For the move (5, -2), pixel (100, 50) would come from
        // (95, 52), outside the rectangle, and becomes 9, while (105, 50) takes the old (100, 52).
        const int sx = x - m.dx, sy = y - m.dy;
        const bool fromInside = sx >= left && sx <= right && sy >= top && sy <= bottom;
        const uint8_t expect = !inside      ? before[y * 640 + x]
                               : fromInside ? before[sy * 640 + sx]
                                            : uint8_t{9};
        ASSERT_EQ(fb().at(x, y), expect)
            << "move " << m.dx << "," << m.dy << " at " << x << "," << y;
      }
  }
}

TEST_F(Kit, ScrollRectMovesByTheMappedDistance) {
  start(kEga);
  kit.ClipTo(rect(48, 46, 671, 214));
  kit.DrawDot(400, 100);                           // device x 355
  kit.ScrollRect(rect(48, 46, 671, 214), -72, 0);  // 72 drawing-space pixels = 64 device
  Box b = litBox(fb());
  // A single lit pixel shows that the dot moved and left no copy in its old place.
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(b.left, 355 - 64);
}

TEST_F(Kit, SaveImageAndRestoreImageRoundTrip) {
  start(kEga);
  paintPattern();
  const std::vector<uint8_t> before = fb().pixels;
  Rect panel = rect(200, 100, 519, 200);
  ImageBuffer saved;
  kit.SaveImage(panel, saved);
  // The saved size is in device pixels, taken from the scaled edges: 462 - 177 = 285 columns and
  // 202 - 100 = 102 rows. Scaling the width of 320 by itself would give 284, so the edges have to
  // be scaled first.
  EXPECT_EQ(saved.width, 520 * 640 / 720 - 200 * 640 / 720);
  EXPECT_EQ(saved.height, 201 * 350 / 348 - 100 * 350 / 348);
  kit.SetPenColor(15);
  kit.PaintRect(panel);
  EXPECT_NE(fb().pixels, before);
  kit.RestoreImage(panel, saved);
  EXPECT_EQ(fb().pixels, before);
}

// --- bookkeeping ------------------------------------------------------------------------------

TEST_F(Kit, ChangeCountGrowsWithEveryChange) {
  start(kEga);
  uint64_t n = kit.changeCount();
  // Takes the new count each time it is asked, so every check covers only the calls since the one
  // before. The calls sit between BeginUpdate and EndUpdate, so the count must grow at once and
  // not wait for the end of the update.
  auto grew = [&] {
    bool g = kit.changeCount() > n;
    n = kit.changeCount();
    return g;
  };
  kit.BeginUpdate();
  kit.PaintRect(rect(0, 0, 10, 10));
  EXPECT_TRUE(grew());
  kit.MoveTo(20, 20);
  kit.LineTo(40, 40);
  EXPECT_TRUE(grew());
  kit.DrawChars("A", 0, 1);
  EXPECT_TRUE(grew());
  kit.DrawDot(300, 300);
  EXPECT_TRUE(grew());
  kit.ScrollRect(rect(0, 0, 100, 100), 5, 0);
  EXPECT_TRUE(grew());
  kit.EraseRect(rect(0, 0, 719, 347));
  EXPECT_TRUE(grew());
  kit.EndUpdate();
}

// The changed-rectangle record against the pixels that really changed.
struct ChangeCheck {
  int changed = 0;     // pixels that differ
  int uncovered = 0;   // of them, outside every rectangle
  int outsideBox = 0;  // rectangles reaching past the changed pixels' bounding box
  long long area = 0;  // pixels the rectangles cover, overlaps counted twice
  size_t rects = 0;
};
// Compares two screens of the same size pixel by pixel. When nothing differs the box keeps its
// starting values, so any reported rectangle then counts as outside it.
ChangeCheck checkChanges(const Framebuffer& before, const Framebuffer& after,
                         const std::vector<PixelRect>& rects) {
  ChangeCheck c;
  c.rects = rects.size();
  Box box;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      ++c.changed;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      const bool covered = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
        // A PixelRect holds an origin and a size, so its right and bottom ends are exclusive,
        // unlike the inclusive edges of Rect.
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      });
      if (!covered) ++c.uncovered;
    }
  for (const PixelRect& r : rects) {
    c.area += static_cast<long long>(r.w) * r.h;
    if (r.x < box.left || r.y < box.top || r.x + r.w - 1 > box.right ||
        r.y + r.h - 1 > box.bottom) {
      ++c.outsideBox;
    }
  }
  return c;
}

TEST_F(Kit, ChangedRectanglesCoverEveryChangedPixelAndNoMore) {
  // Given a screen of every colour on each adaptor, when one drawing operation runs, then
  // the rectangles the kit reports cover every pixel that changed and none lies outside
  // their bounding box; an operation that changes nothing reports nothing.
  struct Op {
    const char* name;
    std::function<void(GraphicsKit&)> draw;
  };
  const Op ops[] = {
      {"dot", [](GraphicsKit& k) { k.DrawDot(300, 200); }},
      {"line",
       [](GraphicsKit& k) {
         k.MoveTo(10, 300);
         k.LineTo(700, 20);
       }},
      {"exclusive-or line",
       [](GraphicsKit& k) {
         k.SetDrawMode(kDrawXor);
         k.MoveTo(5, 5);
         k.LineTo(5, 340);
       }},
      {"text",
       [](GraphicsKit& k) {
         k.MoveTo(100, 100);
         k.DrawString("Time (s) 12.5", 40);
       }},
      {"painted rectangle", [](GraphicsKit& k) { k.PaintRect(rect(50, 60, 250, 90)); }},
      {"erased rectangle", [](GraphicsKit& k) { k.EraseRect(rect(400, 10, 719, 347)); }},
      {"frame", [](GraphicsKit& k) { k.FrameRect(rect(20, 20, 600, 300)); }},
      {"scroll", [](GraphicsKit& k) { k.ScrollRect(rect(100, 100, 500, 200), -7, 3); }},
      {"clipped rectangle",
       [](GraphicsKit& k) {
         k.ClipTo(rect(0, 0, 30, 30));
         k.PaintRect(rect(10, 10, 700, 340));
       }},
      {"far dots",
       [](GraphicsKit& k) {
         k.DrawDot(0, 0);
         k.DrawDot(719, 347);
         k.DrawDot(360, 5);
       }},
  };
  for (int code : {kEga, kEga200, kHercules}) {
    for (const Op& op : ops) {
      // Started afresh for each operation, so the clip and the exclusive-or mode set by one do not
      // reach the next. The far dots need this, since they follow the clipped rectangle.
      start(code);
      paintPattern();
      std::vector<PixelRect> rects;
      kit.takeChanges(rects);  // the start's whole frame
      EXPECT_FALSE(kit.hasChanges());
      const Framebuffer before = fb();
      op.draw(kit);
      // The record must follow real differences in the pixels, so it is compared with the pixels
      // themselves and not with the fact that a drawing call was made.
      EXPECT_EQ(kit.hasChanges(), before.pixels != fb().pixels) << code << " " << op.name;
      kit.takeChanges(rects);
      const ChangeCheck c = checkChanges(before, fb(), rects);
      SCOPED_TRACE(std::to_string(code) + " " + op.name);
      EXPECT_GT(c.changed, 0);
      EXPECT_EQ(c.uncovered, 0);
      EXPECT_EQ(c.outsideBox, 0);
      EXPECT_LE(c.rects, DirtyRegion::kMaxRects);
      if (std::string(op.name) == "far dots") {
        // Three lone dots stay three small rectangles, not the screen between them.
        EXPECT_EQ(c.rects, 3u);
        EXPECT_LE(c.area, 3 * 4);
      }
      kit.takeChanges(rects);
      // The vector still held the rectangles of the last call, so this also checks that
      // takeChanges replaces its contents and does not add to them.
      EXPECT_TRUE(rects.empty()) << "taken twice";
    }
  }
}

TEST_F(Kit, StartReportsTheWholeFrameAndRedrawingTheSameReportsNothing) {
  for (int code : {kEga, kEga200, kHercules}) {
    start(code);
    std::vector<PixelRect> rects;
    kit.takeChanges(rects);
    ASSERT_EQ(rects.size(), 1u) << code;
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].w, fb().width);
    EXPECT_EQ(rects[0].h, fb().height);
    kit.PaintRect(rect(10, 10, 40, 40));
    // Takes away the record of the first painting, so that the second one alone decides what the
    // last call reports.
    kit.takeChanges(rects);
    kit.PaintRect(rect(10, 10, 40, 40));  // the same pixels again: no change
    kit.takeChanges(rects);
    EXPECT_TRUE(rects.empty()) << code;
  }
}

TEST_F(Kit, ScatteredChangesBecomeAtMostTheLimitOfRectangles) {
  // Given dots all over the screen, far apart, then the record stays a bounded list that
  // still covers them all.
  start(kHercules);
  const Framebuffer before = fb();
  // 97 has no common factor with 720, so the 200 dots all have different columns and no two share
  // a pixel. That is why exactly 200 changed pixels are expected below.
  for (int i = 0; i < 200; ++i) kit.DrawDot((i * 97) % 720, (i * 61) % 348);
  std::vector<PixelRect> rects;
  kit.takeChanges(rects);
  const ChangeCheck c = checkChanges(before, fb(), rects);
  EXPECT_EQ(c.changed, 200);
  EXPECT_EQ(c.uncovered, 0);
  EXPECT_LE(c.rects, DirtyRegion::kMaxRects);
}

TEST_F(Kit, SavedStateComesBackWhole) {
  start(kEga);
  kit.SetPenColor(3);
  kit.SetBackColor(1);
  kit.SetDrawMode(kDrawXor);
  kit.SetTextMode(kTextHighlight);
  kit.MoveTo(11, 22);
  kit.ClipTo(rect(0, 0, 99, 99));
  GraphicsKit::State s = kit.saveState();
  // Everything saved above is changed to something else before the restore, so no setting can look
  // right just because it was left alone.
  kit.SetPenColor(12);
  kit.SetBackColor(0);
  kit.SetDrawMode(kDrawReplace);
  kit.SetTextMode(kTextNormal);
  kit.MoveTo(500, 300);
  kit.ClipTo(rect(0, 0, 719, 347));
  kit.restoreState(s);
  EXPECT_EQ(kit.penColor(), 3);
  EXPECT_EQ(kit.backColor(), 1);
  EXPECT_EQ(kit.penX(), 11);
  EXPECT_EQ(kit.penY(), 22);
  kit.PaintRect(rect(0, 0, 719, 347));  // exclusive-or, inside the restored clip
  Box b = litBox(fb());
  // The saved clip ends at drawing column 99, which reaches device column 100 * 640 / 720 - 1 =
  // 87, although the rectangle painted is the whole screen.
  EXPECT_EQ(b.right, 100 * 640 / 720 - 1);
  EXPECT_EQ(fb().at(0, 0), 3);
}

TEST(KitRects, SetRectAndPrepareRectOrderTheCornersInsetRectShrinks) {
  Rect r;
  GraphicsKit::SetRect(r, 672, 215, 47, 45);
  EXPECT_EQ(r.left, 47);
  EXPECT_EQ(r.top, 45);
  EXPECT_EQ(r.right, 672);
  EXPECT_EQ(r.bottom, 215);
  // The members are in the order left, top, right, bottom, so both pairs start out reversed and
  // PrepareRect has to swap each.
  Rect p{10, 20, 5, 8};
  GraphicsKit::PrepareRect(p);
  EXPECT_EQ(p.left, 5);
  EXPECT_EQ(p.top, 8);
  EXPECT_EQ(p.right, 10);
  EXPECT_EQ(p.bottom, 20);
  GraphicsKit::InsetRect(r, 1, 1);
  EXPECT_EQ(r.left, 48);
  EXPECT_EQ(r.top, 46);
  EXPECT_EQ(r.right, 671);
  EXPECT_EQ(r.bottom, 214);
}

// --- PNG ---------------------------------------------------------------------------------

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
  // PNG stores its numbers with the high byte first. The first byte is widened to unsigned before
  // the shift, because 24 places would push a byte of 0x80 or more into the sign bit of an int.
  return (uint32_t(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
}

TEST(Png, WritesAnRgbPictureOfTheFramebuffer) {
  GraphicsKit kit;
  ASSERT_EQ(kit.StartGraphics(-kEga), 0);
  kit.SetPenColor(12);
  kit.DrawDot(5, 3);
  testing::TempFolder folder("kit_png");
  const std::string path = (folder / "kit.png").string();
  std::string error;
  ASSERT_TRUE(writePng(kit.framebuffer(), path, error)) << error;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);

  // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, together 33. The next
  // chunk therefore has its length at 33, its type at 37 and its data from 41.
  ASSERT_GT(d.size(), 33u);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, d.begin()));
  EXPECT_EQ(be32(d, 8), 13u);
  EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 16), "IHDR");
  EXPECT_EQ(be32(d, 16), 640u);
  EXPECT_EQ(be32(d, 20), 350u);
  EXPECT_EQ(d[24], 8);  // bit depth
  EXPECT_EQ(d[25], 2);  // RGB
  // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12, with the stored value right behind them at 29.
  EXPECT_EQ(be32(d, 29), crc32(0, d.data() + 12, 17));

  // The image data inflates to filter-0 rows holding the pixel's colour
  ASSERT_EQ(std::string(d.begin() + 37, d.begin() + 41), "IDAT");
  uint32_t len = be32(d, 33);
  // Each row is one filter byte and three bytes per pixel, 1921 in all, for 350 rows.
  std::vector<uint8_t> raw(350 * (1 + 3 * 640));
  // Passed in as the room available and changed by uncompress to the bytes written, so the check
  // below shows that the picture has exactly the expected size.
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, d.data() + 41, len), Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  // The dot at column 5 of row 3: three whole rows, the filter byte, then five pixels of three
  // bytes, which is offset 5779. Its colour 12 is FF5555 in the palette.
  const uint8_t* px = &raw[3 * (1 + 3 * 640) + 1 + 3 * 5];
  EXPECT_EQ(px[0], 0xFF);
  EXPECT_EQ(px[1], 0x55);
  EXPECT_EQ(px[2], 0x55);
  EXPECT_EQ(raw[3 * (1 + 3 * 640)], 0);
  // The closing chunk has no data, so the file's last eight bytes are its type and its checksum.
  EXPECT_EQ(std::string(d.end() - 8, d.end() - 4), "IEND");
}

TEST(Png, ReportsAFileThatCannotBeWritten) {
  GraphicsKit kit;
  std::string error;
  // The folder does not exist, so the file cannot be created. The kit has not been started either,
  // and the call must still come back with false and a reason.
  EXPECT_FALSE(writePng(kit.framebuffer(), "/nonexistent-folder/x.png", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace px
