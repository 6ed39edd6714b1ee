// A headless PC for the tests of Store/Recall and the catalogue: drives A..D that name
// folders inside a temporary folder of the test's own (D names one that does not exist: a drive
// that is not ready), keys typed one at a time while the program waits, the screen as it was when
// each key came, and the numbers of the message boxes that were shown, in order.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/program.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "ui/screen_helpers.h"
#include "ui/widgets.h"

namespace px::testing {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The message panel's pixels while message n shows (the panel covers what lies under it).
inline std::vector<uint8_t> messagePanel(int n) {
  static std::map<int, std::vector<uint8_t>> panels;
  auto it = panels.find(n);
  if (it != panels.end()) return it->second;
  TestScreen ref;
  std::vector<uint8_t> shot;
  ref.when(3, [&] { shot = region(ref, ref.device(200, 100, 519, 200)); });
  ref.pressAt(4, "Enter");
  ShowMessage(ref.p, n);
  panels[n] = shot;
  return shot;
}

// Key names, where an item that is not a key name is typed character by character:
// keyList({"F3", "RUN1", "Enter"}).
inline std::vector<std::string> keyList(std::initializer_list<std::string> items) {
  std::vector<std::string> out;
  for (const std::string& item : items) {
    if (item.size() > 1 && keyFromName(item)) {
      out.push_back(item);
    } else {
      for (char c : item) out.emplace_back(1, c);
    }
  }
  return out;
}

// A folder inside the session's own temporary folder, read and written as TempFolder is.
class SubFolder {
 public:
  explicit SubFolder(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::create_directory(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& bytes) const {
    writeFile(path_ / name, bytes);
  }
  std::string read(const std::string& name) const { return readFile(path_ / name); }

 private:
  std::filesystem::path path_;
};

class FilesSession {
 public:
  // A key every kGap ticks: long enough for a beep and the drawing after it.
  static constexpr int kGap = 5;

  FilesSession()
      : root("files_session"),
        a(root / "a"),
        b(root / "b"),
        c(root / "c"),
        envA_("PX730_DRIVE_A", a.path().string()),
        envB_("PX730_DRIVE_B", b.path().string()),
        envC_("PX730_DRIVE_C", c.path().string()),
        envD_("PX730_DRIVE_D", (c.path() / "no such folder").string()),
        screen_(std::make_unique<TestScreen>()) {
    p().link.dataDrive = 'C';
  }

  Program& p() { return screen_->p; }
  TestScreen& screen() { return *screen_; }

  // Types the keys one after another, the first a few ticks from now, and watches the
  // message panel on every tick until well after the last.
  void keys(const std::vector<std::string>& names) {
    const int start = screen_->ticks() + 3;
    const int last = start + kGap * static_cast<int>(names.size());
    for (int t = start; t <= last + 40; ++t) {
      screen_->when(t, [this, t, start, names] {
        watchMessages();
        if (t >= start && (t - start) % kGap == 0) {
          const size_t j = static_cast<size_t>((t - start) / kGap);
          if (j < names.size()) {
            screens.push_back(screen_->pixels());
            pressedAt.push_back(screen_->platform.clock().civilNow());
            screen_->press(names[j].c_str());
          }
        }
      });
    }
  }
  void keys(std::initializer_list<std::string> items) { keys(keyList(items)); }

  // The screen while the program waited for key j (0 = the first).
  const std::vector<uint8_t>& screenAt(size_t j) const { return screens.at(j); }

  // True when the text at (x, y) on screen j looks as DrawText draws it in that style.
  // pen: the colour the text is drawn in (-1: the foreground colour).
  bool shows(size_t j, int x, int y, const std::string& text, int style = kStyleNormal,
             int pen = -1) const {
    return j < screens.size() && showsOn(screens[j], x, y, text, style, pen);
  }
  bool showsNow(int x, int y, const std::string& text, int style = kStyleNormal,
                int pen = -1) const {
    return showsOn(screen_->pixels(), x, y, text, style, pen);
  }

  TempFolder root;                            // holds nothing but the drives' folders
  SubFolder a, b, c;                          // drives A, B, C
  std::vector<std::vector<uint8_t>> screens;  // the screen as each key came
  std::vector<CivilTime> pressedAt;           // the clock as each key came
  std::vector<int> messages;                  // the message boxes shown, in order

 private:
  bool showsOn(const std::vector<uint8_t>& pixels, int x, int y, const std::string& text, int style,
               int pen) const {
    TestScreen ref;
    SetTextStyle(ref.p, style);
    if (pen >= 0) ref.platform.kit().SetPenColor(pen);
    DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
    const TestScreen::Span r = ref.textRow(x, x + 9 * static_cast<int>(text.size()) - 1, y);
    const int width = ref.fb().width;
    for (int py = r.top; py <= r.bottom; ++py)
      for (int px = r.left; px <= r.right; ++px)
        if (pixels[static_cast<size_t>(py * width + px)] != ref.fb().at(px, py)) return false;
    return true;
  }

  void watchMessages() {
    const std::vector<uint8_t> now = region(*screen_, screen_->device(200, 100, 519, 200));
    int showing = 0;
    for (int n = 1; n <= 15 && showing == 0; ++n) {
      if (now == messagePanel(n)) showing = n;
    }
    if (showing != 0 && showing != shownLast_) messages.push_back(showing);
    shownLast_ = showing;
  }

  ScopedEnv envA_, envB_, envC_, envD_;
  std::unique_ptr<TestScreen> screen_;
  int shownLast_ = 0;
};

}  // namespace px::testing
