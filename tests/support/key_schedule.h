// Keys typed into a TestScreen one after the other while a dialogue waits, each some ticks
// after the one before, with looks at the screen between them; and a check that the message
// box shows a given message, against a reference panel drawn as the message box draws it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/message_table.h"
#include "support/region.h"
#include "support/screen_fixture.h"
#include "ui/screen_helpers.h"

namespace px::testing {

class KeySchedule {
 public:
  explicit KeySchedule(TestScreen& s, int first = 2) : s_(s), tick_(first) {}
  // A key, and the gap to whatever comes next; 8 ticks keeps the pickers' steps at their
  // smallest (keys closer than 7 ticks count as held).
  KeySchedule& key(const std::string& name, int gap = 8) {
    s_.pressAt(tick_, name.c_str());
    tick_ += gap;
    return *this;
  }
  KeySchedule& keys(const std::vector<std::string>& names) {
    for (const auto& n : names) key(n);
    return *this;
  }
  KeySchedule& type(const std::string& text) {
    for (char c : text) key(std::string(1, c), 2);
    return *this;
  }
  KeySchedule& wait(int ticks) {
    tick_ += ticks;
    return *this;
  }
  // An action on the next tick (a look at the screen), before the next key.
  KeySchedule& then(std::function<void()> action) {
    s_.when(tick_, std::move(action));
    tick_ += 2;
    return *this;
  }

 private:
  TestScreen& s_;
  int tick_;
};

// The message panel as the message box draws it for message n.
inline void drawMessagePanel(TestScreen& ref, int n) {
  GraphicsKit& kit = ref.platform.kit();
  kit.PaintRect(Rect{200, 100, 519, 200});
  kit.SetDrawMode(kDrawPanel);
  kit.FrameRect(Rect{204, 102, 515, 198});
  SetPanelStyle(ref.p);
  const MessageEntry& m = messageEntry(n);
  DrawText(ref.p, 360 - (9 * m.length) / 2, 140, m.length, m.text);
  DrawText(ref.p, 297, 180, 14, "<CR> to Resume");
  SetTextStyle(ref.p, kStyleNormal);
}

// The screen shows the message box with message n.
inline ::testing::AssertionResult showsMessage(const TestScreen& s, int n) {
  TestScreen ref;
  drawMessagePanel(ref, n);
  return sameRegion(s, ref, s.device(200, 100, 519, 200));
}

}  // namespace px::testing
