// The cursor, zoom, translate and autoscale.
#include "analysis/cursor_zoom.h"

namespace px {

void cursorMenu(Program&) {}
void autoscale(Program&) {}
bool zoomTranslateKey(Program&, int) {
  return false;
}

}  // namespace px
