// Where the framebuffer goes in the window: a 4:3 picture (the adaptors' pixels are not
// square) letterboxed in the window, reached by an integer nearest-neighbour enlargement
// followed by one smooth scale, so that every pixel row and column keeps the same width.
#pragma once

namespace px {

struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The largest 4:3 rectangle centred in an area of areaW x areaH.
PictureRect fitPicture(int areaW, int areaH);

// The integer enlargement of a fbW x fbH framebuffer: the smallest factors that make it at
// least as large as the picture in each direction, each no larger than maxW / maxH allow
// (0: no limit).
struct Prescale {
  int kx = 1;
  int ky = 1;
};
Prescale prescaleFor(int fbW, int fbH, const PictureRect& picture, int maxW, int maxH);

// The window's first client size: 960 x 720, or the largest 4:3 size that leaves a margin
// on a smaller desktop.
void initialWindowSize(int desktopW, int desktopH, int& w, int& h);

}  // namespace px
