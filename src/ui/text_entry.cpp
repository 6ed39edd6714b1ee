// The one-line text field used for numbers and file names, and the number entry built on
// it.
#include "ui/text_entry.h"

#include <algorithm>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/blinking_cursor.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px {

namespace {

constexpr char kCursorChar = '\xB1';  // the shaded block
// The cursor is drawn (or taken away) every second tick: about four blinks a second.
constexpr double kBlinkTicks = 2;

int cellX(int x, int position) {
  return x + 9 * (position - 1);
}

}  // namespace

void EditLine(Program& p, int x, int y, std::array<char, 20>& field, bool& escaped) {
  field.fill(' ');
  escaped = false;
  int position = 1;
  // Not drawn at first: it comes with the first turn.
  BlinkingCursor cursor(p.platform, kCursorChar, kBlinkTicks);
  cursor.moveTo(cellX(x, position), y);
  for (;;) {
    int c = p.platform.PollKey();
    runIdleStep(p);
    cursor.blink();
    if (c == key::kNone) continue;
    // The key's cell is drawn over; the cursor turns up where the key leaves the position.
    DrawText(p, cellX(x, position), y, 1, " ");
    if (c == key::kEsc) {
      escaped = true;
      return;
    }
    if (c == key::kEnter) return;
    if (c == key::kBackspace) {
      position = std::max(position - 1, 1);
      DrawText(p, cellX(x, position), y, 1, " ");
      field[static_cast<size_t>(position - 1)] = ' ';
    } else {
      // Any other byte is typed, extended keys as their scan codes (F1 arrives as ";").
      char typed = static_cast<char>(c);
      field[static_cast<size_t>(position - 1)] = typed;
      DrawText(p, cellX(x, position), y, 1, std::string_view(&typed, 1));
      position = std::min(position + 1, 20);
    }
    cursor.moveTo(cellX(x, position), y);
  }
}

void EnterValue(Program& p, float& value, int x, int y, int& status) {
  for (;;) {
    std::array<char, 20> field;
    bool escaped = false;
    EditLine(p, x, y, field, escaped);
    if (escaped) {
      status = 1;
      return;
    }
    if (field[0] == ';') {
      status = 4;
      return;
    }
    if (std::all_of(field.begin(), field.begin() + 4, [](char ch) { return ch == ' '; })) {
      status = 3;
      return;
    }
    // The number conversion is shared with the tick handler: hold it off meanwhile.
    float read = 0;
    bool ok = false;
    {
      ForegroundWork converting(p);
      ok = readReal("(bn,f10.0)", std::string_view(field.data(), 10), read);
    }
    if (ok) {
      value = read;
      status = 2;
      return;
    }
    DrawText(p, x, y, 15, "Invalid        ");
    TimedPause(p, 1.0f);
    DrawText(p, x, y, 15, "               ");
  }
}

}  // namespace px
