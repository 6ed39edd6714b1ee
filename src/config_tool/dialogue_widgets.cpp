// Key wait, key choice, number entry and pause of the configuration dialogue.
#include "config_tool/dialogue_widgets.h"

#include <cmath>
#include <string>

#include "numeric_io/formatted_io.h"
#include "ui/blinking_cursor.h"

namespace px {

namespace {

// The byte of the next key, waiting (and yielding) until one comes. A typed "$" cannot be
// told from no key at all and is passed over like it.
uint8_t nextKey(Platform& platform) {
  for (;;) {
    const uint8_t b = platform.PollKey();
    if (b != keybyte::kNone) return b;
  }
}

}  // namespace

bool waitForKey(Platform& platform) {
  return nextKey(platform) != keybyte::kEsc;
}

int chooseKey(Platform& platform, std::initializer_list<uint8_t> codes) {
  for (;;) {
    const uint8_t b = nextKey(platform);
    int index = 0;
    for (uint8_t code : codes) {
      if (code == b) return index;
      ++index;
    }
  }
}

void pauseSeconds(Platform& platform, double seconds) {
  const uint32_t wanted =
      static_cast<uint32_t>(std::lround(seconds * TickService::kTicksPerSecond));
  const uint32_t start = platform.ticks().biosCount();
  auto elapsed = [&] {
    const uint32_t now = platform.ticks().biosCount();
    // The count starts again at 0 at midnight.
    return (now + TickService::kTicksPerDay - start) % TickService::kTicksPerDay;
  };
  while (elapsed() < wanted) platform.idle();
}

EntryOutcome convertEntryText(std::string_view text, int16_t& value) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return EntryOutcome::kEmpty;
  float number = 0;
  if (!readReal("(bn,f10.0)", text, number)) return EntryOutcome::kUnreadable;
  const double whole = std::trunc(static_cast<double>(number));
  if (!std::isfinite(whole) || whole < INT16_MIN || whole > INT16_MAX) {
    return EntryOutcome::kUnreadable;
  }
  value = static_cast<int16_t>(whole);
  return EntryOutcome::kEntered;
}

namespace {

// The entry field on the screen: the typed cells and the exclusive-or cursor.
class EntryField {
 public:
  EntryField(Platform& platform, int x, int y, int pen, int back)
      : kit_(platform.kit()),
        cursor_(platform, '\xB1', kCursorToggleSeconds * TickService::kTicksPerSecond, pen),
        x_(x),
        y_(y),
        pen_(pen),
        back_(back) {}

  void putChar(int pos, char c) {
    kit_.SetPenColor(pen_);
    kit_.SetBackColor(back_);
    kit_.SetTextMode(kTextNormal);
    kit_.MoveTo(x_ + 9 * pos, y_);
    const char cell[1] = {c};
    kit_.DrawChars(std::string_view(cell, 1), 0, 1);
  }

  // Shows the cursor at pos (it is off) and restarts its blink.
  void showCursor(int pos) {
    cursor_.moveTo(x_ + 9 * pos, y_);
    cursor_.show();
  }
  void hideCursor() { cursor_.hide(); }
  void blink() { cursor_.blink(); }

 private:
  GraphicsKit& kit_;
  BlinkingCursor cursor_;
  int x_, y_, pen_, back_;
};

}  // namespace

EntryOutcome enterNumber(Platform& platform, int x, int y, int pen, int back, int16_t& value) {
  EntryField field(platform, x, y, pen, back);
  std::string text(kEntryLength, ' ');
  int pos = 0;
  bool firstKey = true;
  field.showCursor(pos);
  for (;;) {
    const uint8_t b = platform.PollKey();
    if (b == keybyte::kNone) {
      field.blink();
      continue;
    }
    if (firstKey && b == scan::kF1) {
      field.hideCursor();
      return EntryOutcome::kFirstKeyF1;
    }
    firstKey = false;
    if (b == keybyte::kEnter) break;
    if (b == keybyte::kEsc) {
      field.hideCursor();
      return EntryOutcome::kCancelled;
    }
    if (b == keybyte::kBackspace) {
      if (pos == 0) continue;
      field.hideCursor();
      --pos;
      text[pos] = ' ';
      field.putChar(pos, ' ');
      field.showCursor(pos);
    } else if (b >= 32 && b < 127 && pos < kEntryLength) {
      field.hideCursor();
      text[pos] = static_cast<char>(b);
      field.putChar(pos, static_cast<char>(b));
      ++pos;
      field.showCursor(pos);
    }
  }
  field.hideCursor();
  return convertEntryText(text, value);
}

}  // namespace px
