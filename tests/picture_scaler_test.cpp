// The crisp scaler and the change tracking behind the window: the tap tables against the
// sampling they stand for, even columns and rows, the picture area a changed source
// rectangle reaches, the pixels drawn, and a frame presented in pieces against the same
// frame presented whole.
#include "platform/sdl/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/dirty_region.h"
#include "platform/sdl/picture_geometry.h"

namespace px {
namespace {

std::string sizes(int src, int dst) {
  return std::to_string(src) + " -> " + std::to_string(dst);
}

// Source and picture sizes of one axis: the adaptors' widths and heights into the pictures
// of common windows (960 x 720, an odd 1100 x 700, a full-HD screen, the smallest window).
const int kAxes[][2] = {{640, 960}, {350, 720},  {640, 933}, {350, 700}, {720, 1440}, {348, 1080},
                        {200, 720}, {480, 1080}, {640, 320}, {350, 240}, {640, 640},  {2, 3}};

int factorFor(int src, int dst) {
  return prescaleFor(src, 1, PictureRect{0, 0, dst, 1}, 0, 0).kx;
}

TEST(ScaleTaps, SmallCasesByHand) {
  struct Case {
    int src, dst, factor;
    std::vector<ScaleTap> want;
  };
  const Case cases[] = {
      // Twice the size: every picture pixel a plain copy.
      {3, 6, 2, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, 0}}},
      // One and a half: enlarged to 4, then sampled at 3; the middle pixel straddles the
      // boundary at half weight, the outer ones fall inside a source pixel.
      {2, 3, 2, {{0, 0, 0}, {0, 1, 128}, {1, 1, 0}}},
      // Halved (no enlargement): each picture pixel between two source pixels.
      {4, 2, 1, {{0, 1, 128}, {2, 3, 128}}},
      {5, 5, 1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<ScaleTap> got = scaleTaps(c.src, c.dst, c.factor);
    ASSERT_EQ(got.size(), c.want.size()) << sizes(c.src, c.dst);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], c.want[i]) << sizes(c.src, c.dst) << " at " << i << ": got " << got[i].a
                                   << "," << got[i].b << "," << got[i].weight;
    }
  }
}

TEST(ScaleTaps, MatchLinearSamplingOfTheEnlargement) {
  // Given each axis, then every tap is what sampling the enlargement linearly at the picture
  // pixel's centre gives, worked out in floating point: the two neighbouring enlarged pixels
  // and the weight of the second, to the nearest 256th.
  for (const auto& axis : kAxes) {
    const int src = axis[0], dst = axis[1], k = factorFor(src, dst);
    const std::vector<ScaleTap> taps = scaleTaps(src, dst, k);
    const double enlarged = static_cast<double>(src) * k;
    for (int i = 0; i < dst; ++i) {
      const double u = std::max(0.0, (i + 0.5) * enlarged / dst - 0.5);
      const double j0 = std::floor(u);
      const int a = static_cast<int>(j0) / k;
      const int b = static_cast<int>(std::min(j0 + 1, enlarged - 1)) / k;
      const double weight = (u - j0) * 256;
      const ScaleTap& t = taps[static_cast<size_t>(i)];
      if (a == b || weight < 0.5 || weight > 255.5) {
        // A plain copy of the source pixel the sample falls in (or nearly).
        EXPECT_EQ(t.weight, 0) << sizes(src, dst) << " at " << i;
        EXPECT_EQ(t.a, weight > 255.5 ? b : a) << sizes(src, dst) << " at " << i;
        EXPECT_EQ(t.b, t.a) << sizes(src, dst) << " at " << i;
      } else {
        EXPECT_EQ(t.a, a) << sizes(src, dst) << " at " << i;
        EXPECT_EQ(t.b, a + 1) << sizes(src, dst) << " at " << i;
        EXPECT_NEAR(t.weight, weight, 0.5 + 1e-9) << sizes(src, dst) << " at " << i;
      }
    }
  }
}

TEST(ScaleTaps, EverySourcePixelGetsAnEvenShare) {
  // Given each axis enlarged, then every source column (row) carries the same weight in the
  // picture, dst / src pixels, within one pixel: none squeezed at the edges, none doubled.
  for (const auto& axis : kAxes) {
    const int src = axis[0], dst = axis[1];
    if (dst < src) continue;  // shrunk pictures must drop detail
    const std::vector<ScaleTap> taps = scaleTaps(src, dst, factorFor(src, dst));
    std::vector<int> share(static_cast<size_t>(src), 0);
    for (const ScaleTap& t : taps) {
      share[static_cast<size_t>(t.a)] += 256 - t.weight;
      share[static_cast<size_t>(t.b)] += t.weight;
    }
    const double even = 256.0 * dst / src;
    for (int s = 0; s < src; ++s) {
      EXPECT_NEAR(share[static_cast<size_t>(s)], even, 256) << sizes(src, dst) << " source " << s;
    }
  }
}

TEST(MixPixels, MixesEachByteOnItsOwn) {
  struct Case {
    uint32_t c0, c1, weight, want;
  };
  const Case cases[] = {
      {0x00112233u, 0x00AABBCCu, 0, 0x00112233u},    // weight 0: the first
      {0x00112233u, 0x00AABBCCu, 256, 0x00AABBCCu},  // full weight: the second
      {0xFF000000u, 0xFFFFFFFFu, 128, 0xFF7F7F7Fu},  // half way; the alpha byte kept
      {0x00FF0000u, 0x000000FFu, 64, 0x00BF003Fu},   // no carry into a neighbour byte
      {0xFFFFFFFFu, 0xFFFFFFFFu, 77, 0xFFFFFFFFu},   // full bytes stay full
      {0x80FF00FFu, 0x00000000u, 192, 0x203F003Fu},  // every byte, the top one too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mixPixels(c.c0, c.c1, c.weight), c.want)
        << std::hex << c.c0 << " " << c.c1 << " weight " << std::dec << c.weight;
  }
}

// --- pictures drawn --------------------------------------------------------------------------

Framebuffer patternFrame(int w, int h) {
  Framebuffer fb;
  fb.width = w;
  fb.height = h;
  fb.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      fb.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x * 7 + y * 13) / 5 % 16);
    }
  }
  for (int i = 0; i < 16; ++i) {
    fb.palette[static_cast<size_t>(i)] =
        0x00010101u * static_cast<uint32_t>(i * 17) ^ static_cast<uint32_t>(i * 0x0A3050);
  }
  return fb;
}

// A window of winW x winH as the surface view holds it: black bars, the picture in the middle.
struct Window {
  int w = 0, h = 0;
  PictureRect picture;
  PictureScaler scaler;
  std::vector<uint32_t> pixels;

  Window(int winW, int winH, int srcW, int srcH) : w(winW), h(winH) {
    picture = fitPicture(winW, winH);
    scaler.configure(srcW, srcH, picture.w, picture.h);
    pixels.assign(static_cast<size_t>(w) * h, 0);
  }
  void draw(const Framebuffer& frame, const PixelRect& area) {
    uint32_t* at = pixels.data() + static_cast<size_t>(picture.y + area.y) * w + picture.x + area.x;
    scaler.draw(frame.pixels.data(), frame.palette.data(), area, at, static_cast<size_t>(w));
  }
  void drawWhole(const Framebuffer& frame) { draw(frame, PixelRect{0, 0, picture.w, picture.h}); }
};

TEST(PictureScaler, WholeFactorsCopyEachSourcePixelIntoABlock) {
  // Given 3 x 2 source pixels into a 6 x 6 picture, then each is a 2 x 3 block of its colour.
  Framebuffer fb = patternFrame(3, 2);
  const Framebuffer& frame = fb;
  Window win(6, 6, 3, 2);
  ASSERT_EQ(win.picture.w, 6);
  ASSERT_EQ(win.picture.h, 4);  // 4:3 in a square window: bars above and below
  win.drawWhole(frame);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inPicture = y >= 1 && y < 5;
      const uint32_t want = inPicture ? fb.rgbAt(x / 2, (y - 1) / 2) : 0;
      EXPECT_EQ(win.pixels[static_cast<size_t>(y) * 6 + x], want) << x << "," << y;
    }
  }
}

TEST(PictureScaler, OnlyBoundariesBetweenSourcePixelsAreMixed) {
  // Given black (0) and white (1) source pixels one and a half times enlarged, then the
  // picture pixels inside a source pixel keep its colour and only those on a boundary are
  // grey: across columns, across rows, and both at once.
  constexpr uint32_t B = 0, G = 0x7F7F7F, W = 0xFFFFFF;
  struct Case {
    int srcW, srcH;
    std::vector<uint8_t> pixels;
    int dstW, dstH;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {2, 1, {0, 1}, 3, 2, {B, G, W, B, G, W}},
      {1, 2, {0, 1}, 2, 3, {B, B, G, G, W, W}},
      {2, 2, {0, 1, 1, 0}, 3, 3, {B, G, W, G, G, G, W, G, B}},
  };
  for (const Case& c : cases) {
    Framebuffer fb;
    fb.width = c.srcW;
    fb.height = c.srcH;
    fb.pixels = c.pixels;
    fb.palette[1] = W;
    PictureScaler s;
    s.configure(c.srcW, c.srcH, c.dstW, c.dstH);
    std::vector<uint32_t> out(c.want.size());
    s.draw(fb.pixels.data(), fb.palette.data(), PixelRect{0, 0, c.dstW, c.dstH}, out.data(),
           static_cast<size_t>(c.dstW));
    EXPECT_EQ(out, c.want) << c.srcW << "x" << c.srcH;
  }
}

TEST(PictureScaler, ChangedRectangleReachesExactlyThePixelsThatUseIt) {
  // Given a source rectangle, then the picture area holds every picture pixel whose taps
  // take a source pixel inside it, and no row or column more.
  struct Case {
    int srcW, srcH, dstW, dstH;
    PixelRect source;
  };
  const Case cases[] = {
      {640, 350, 960, 720, {100, 50, 1, 1}},     // one dot
      {640, 350, 960, 720, {0, 0, 640, 350}},    // everything
      {640, 350, 933, 700, {313, 171, 40, 9}},   // a text field, odd picture size
      {640, 350, 933, 700, {639, 349, 1, 1}},    // the last pixel
      {720, 348, 1440, 1080, {0, 0, 1, 348}},    // the first column
      {640, 350, 320, 240, {201, 77, 3, 2}},     // a shrunk picture
      {640, 350, 960, 720, {630, 340, 40, 40}},  // partly outside: clipped
  };
  for (const Case& c : cases) {
    PictureScaler s;
    s.configure(c.srcW, c.srcH, c.dstW, c.dstH);
    auto uses = [](const ScaleTap& t, int from, int count) {
      auto in = [&](int v) { return v >= from && v < from + count; };
      return in(t.a) || (t.weight > 0 && in(t.b));
    };
    int left = c.dstW, right = 0, top = c.dstH, bottom = 0;
    for (int x = 0; x < c.dstW; ++x) {
      if (!uses(s.columns()[static_cast<size_t>(x)], c.source.x, c.source.w)) continue;
      left = std::min(left, x);
      right = x + 1;
    }
    for (int y = 0; y < c.dstH; ++y) {
      if (!uses(s.rows()[static_cast<size_t>(y)], c.source.y, c.source.h)) continue;
      top = std::min(top, y);
      bottom = y + 1;
    }
    const PixelRect got = s.pictureArea(c.source);
    const std::string what = std::to_string(c.source.x) + "," + std::to_string(c.source.y) +
                             " in " + std::to_string(c.dstW) + "x" + std::to_string(c.dstH);
    EXPECT_EQ(got.x, left) << what;
    EXPECT_EQ(got.y, top) << what;
    EXPECT_EQ(got.w, right - left) << what;
    EXPECT_EQ(got.h, bottom - top) << what;
  }
  PictureScaler s;
  s.configure(640, 350, 960, 720);
  EXPECT_TRUE(s.pictureArea(PixelRect{700, 10, 5, 5}).empty());  // wholly outside
  EXPECT_TRUE(s.pictureArea(PixelRect{10, 10, 0, 5}).empty());
}

// --- changes --------------------------------------------------------------------------------

// Writes a pixel as the kit does: a pixel that changes is noted in the region.
void put(Framebuffer& fb, DirtyRegion& region, int x, int y, uint8_t c) {
  uint8_t& p = fb.pixels[static_cast<size_t>(y) * fb.width + x];
  if (p == c) return;
  p = c;
  region.add(x, y);
}

TEST(DirtyRegion, GathersCloseChangesAndKeepsFarOnesApart) {
  Framebuffer fb = patternFrame(640, 350);
  DirtyRegion region;
  std::vector<PixelRect> rects;
  auto only = [&](PixelRect want) {
    region.take(rects);
    return rects.size() == 1 && rects[0].x == want.x && rects[0].y == want.y &&
           rects[0].w == want.w && rects[0].h == want.h;
  };
  EXPECT_TRUE(region.empty());
  // (Colour numbers above 15 are not in the pattern.) One dot; a short vertical line; a
  // rectangle; two dots far apart, each its own rectangle; nothing after a take.
  put(fb, region, 300, 100, 20);
  EXPECT_TRUE(only({300, 100, 1, 1}));
  for (int y = 200; y < 210; ++y) put(fb, region, 50, y, 21);
  EXPECT_TRUE(only({50, 200, 1, 10}));
  region.addRect(5, 6, 7, 9);
  EXPECT_TRUE(only({5, 6, 3, 4}));
  put(fb, region, 10, 20, 22);
  put(fb, region, 600, 300, 22);
  region.take(rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x + rects[0].y + rects[1].x + rects[1].y, 10 + 20 + 600 + 300);
  region.take(rects);
  EXPECT_TRUE(rects.empty());
  // Two boxes that grow into each other's reach become one.
  put(fb, region, 100, 100, 23);
  put(fb, region, 200, 100, 23);
  for (int x = 101; x < 200; x += 10) put(fb, region, x, 100, 23);
  EXPECT_TRUE(only({100, 100, 101, 1}));
}

TEST(DirtyRegion, FramePresentedInPiecesEqualsFramePresentedWhole) {
  // Given a window drawn whole from one frame, when the frame changes (dots of a plot, a
  // text field, a scrolled plot area, changes scattered everywhere) and only the changed
  // areas are drawn, then the window is pixel for pixel the new frame drawn whole.
  const int windows[][2] = {{960, 720}, {1100, 700}, {321, 240}, {1920, 1080}};
  for (const auto& size : windows) {
    const std::string what = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    Framebuffer fb = patternFrame(640, 350);
    const Framebuffer& frame = fb;
    DirtyRegion region;
    Window pieces(size[0], size[1], fb.width, fb.height);
    pieces.drawWhole(frame);

    const std::vector<void (*)(Framebuffer&, DirtyRegion&)> edits = {
        [](Framebuffer& f,
           DirtyRegion& d) {  // three traces' dots in one column, the clock's digits
          put(f, d, 317, 40, 10);
          put(f, d, 317, 200, 11);
          put(f, d, 317, 201, 11);
          put(f, d, 317, 330, 14);
          for (int y = 300; y < 314; ++y)
            for (int x = 30; x < 66; ++x) put(f, d, x, y, static_cast<uint8_t>((x ^ y) & 15));
        },
        [](Framebuffer& f, DirtyRegion& d) {  // the plot area scrolled left by 7 pixels
          for (int y = 60; y < 260; ++y)
            for (int x = 100; x < 600; ++x) put(f, d, x, y, f.at(x + 7, y));
        },
        [](Framebuffer& f, DirtyRegion& d) {  // changes all over the screen, edges and corners too
          for (int i = 0; i < 200; ++i) put(f, d, (i * 97) % 640, (i * 61) % 350, 15);
          put(f, d, 0, 0, 9);
          put(f, d, 639, 349, 9);
          put(f, d, 639, 0, 9);
          put(f, d, 0, 349, 9);
        },
    };
    for (size_t e = 0; e < edits.size(); ++e) {
      edits[e](fb, region);
      std::vector<PixelRect> rects;
      region.take(rects);
      for (const PixelRect& r : rects) {
        const PixelRect area = pieces.scaler.pictureArea(r);
        if (!area.empty()) pieces.draw(frame, area);
      }
      Window whole(size[0], size[1], fb.width, fb.height);
      whole.drawWhole(frame);
      size_t differing = 0, first = 0;
      for (size_t i = 0; i < whole.pixels.size(); ++i) {
        if (pieces.pixels[i] != whole.pixels[i] && differing++ == 0) first = i;
      }
      EXPECT_EQ(differing, 0u) << what << " after edit " << e << ": first at " << first % size[0]
                               << "," << first / size[0];
    }
  }
}

}  // namespace
}  // namespace px
