// Picture placement in the window and the integer enlargement before the smooth scale.
#include "platform/sdl/picture_geometry.h"

#include <algorithm>

namespace px {

PictureRect fitPicture(int areaW, int areaH) {
  PictureRect r;
  if (areaW <= 0 || areaH <= 0) return r;
  // The widest 4:3 picture that is not taller than the area.
  if (areaW * 3 <= areaH * 4) {
    r.w = areaW;
    r.h = areaW * 3 / 4;
  } else {
    r.h = areaH;
    r.w = areaH * 4 / 3;
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (areaW - r.w) / 2;
  r.y = (areaH - r.h) / 2;
  return r;
}

Prescale prescaleFor(int fbW, int fbH, const PictureRect& picture, int maxW, int maxH) {
  Prescale s;
  if (fbW <= 0 || fbH <= 0) return s;
  s.kx = std::max(1, (picture.w + fbW - 1) / fbW);
  s.ky = std::max(1, (picture.h + fbH - 1) / fbH);
  if (maxW > 0) s.kx = std::clamp(maxW / fbW, 1, s.kx);
  if (maxH > 0) s.ky = std::clamp(maxH / fbH, 1, s.ky);
  return s;
}

void initialWindowSize(int desktopW, int desktopH, int& w, int& h) {
  constexpr int kPreferredW = 960, kPreferredH = 720;
  // Leave room for the desktop's panels and the window frame.
  const int roomW = desktopW > 0 ? desktopW * 9 / 10 : kPreferredW;
  const int roomH = desktopH > 0 ? desktopH * 9 / 10 : kPreferredH;
  const PictureRect fit = fitPicture(std::min(roomW, kPreferredW), std::min(roomH, kPreferredH));
  w = std::max(fit.w, 320);
  h = std::max(fit.h, 240);
}

}  // namespace px
