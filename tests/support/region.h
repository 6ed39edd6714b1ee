// Comparing a region of a screenshot (or of another screen) with what a reference screen
// drawn in-process shows there.
#pragma once

#include <gtest/gtest.h>

#include "support/png_reader.h"
#include "support/screen_fixture.h"

namespace px::testing {

// The screenshot shows what the framebuffer expected shows inside the drawing-space
// rectangle (mapped onto the device as the reference screen maps it).
inline ::testing::AssertionResult sameRegion(const Picture& shot, const TestScreen& ref,
                                             const Framebuffer& expected, int left, int top,
                                             int right, int bottom) {
  const TestScreen::Span d = ref.device(left, top, right, bottom);
  if (shot.width != expected.width || shot.height != expected.height)
    return ::testing::AssertionFailure()
           << "the screenshot is " << shot.width << " x " << shot.height;
  for (int y = d.top; y <= d.bottom; ++y)
    for (int x = d.left; x <= d.right; ++x)
      if (shot.at(x, y) != expected.rgbAt(x, y))
        return ::testing::AssertionFailure() << "differs at device pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameRegion(const Picture& shot, const TestScreen& ref, int left,
                                             int top, int right, int bottom) {
  return sameRegion(shot, ref, ref.fb(), left, top, right, bottom);
}

// Two screens show the same device pixels inside s.
inline ::testing::AssertionResult sameRegion(const TestScreen& a, const TestScreen& b,
                                             TestScreen::Span s) {
  for (int y = s.top; y <= s.bottom; ++y)
    for (int x = s.left; x <= s.right; ++x)
      if (a.fb().at(x, y) != b.fb().at(x, y))
        return ::testing::AssertionFailure() << "differs at device pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// A screenshot of a scripted run, read back.
inline Picture pictureOf(const std::filesystem::path& path) {
  Picture p;
  EXPECT_TRUE(readPicture(path.string(), p)) << path;
  return p;
}

}  // namespace px::testing
