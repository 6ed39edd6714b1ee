// The graphics started as PX730 starts them, on a headless PC: the adaptor, the colours of
// the screen state's own table, the drawing space mapped onto the adaptor (all but the
// monochrome one) with the time axis's origin on it, the screen erased, the normal text style.
#pragma once

#include <cstdint>

#include "core/program.h"
#include "ui/screen_helpers.h"

namespace px::testing {

// False when the kit refuses the adaptor.
inline bool startScreen(Program& p, int adaptor) {
  GraphicsKit& kit = p.platform.kit();
  if (kit.StartGraphics(-adaptor) != 0) return false;
  int mode = 0, pages = 0;
  kit.QueryMode(mode, pages);
  p.screen.deviceCode = static_cast<int16_t>(mode == 90 ? 8 : adaptor);
  kit.SetInitialMode(0);
  kit.SetBackColor(p.screen.colorTable[1]);
  kit.SetPenColor(p.screen.colorTable[2]);
  kit.SetDisplay(256);
  if (p.screen.deviceCode != 8) kit.SetVirtualRect(p.screen.virtualScreen);
  kit.GetScreenRect(p.screen.screenRect);
  // The time axis's origin, the plot's column 48, on the device.
  const int width = kit.framebuffer().width;
  p.screen.plotXOrigin = static_cast<int16_t>(p.screen.deviceCode == 8 ? 48 : 48 * width / 720);
  kit.EraseRect(p.screen.screenRect);
  SetTextStyle(p, kStyleNormal);
  return true;
}

}  // namespace px::testing
