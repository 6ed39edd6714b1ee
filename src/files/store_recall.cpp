// Store/Recall (F4): the menu, the name entry, saving the memory, recalling a file whole or
// one of its traces (with the choice of the file's trace), and the messages of every way
// these can fail. The file work itself is in data_files.cpp, the catalogue in catalogue.cpp.
//
// The prompts of each step are drawn below the menu's line (y 298); the step before them
// is erased there first, so that no piece of an earlier prompt stays on the screen.
#include "files/store_recall.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "files/catalogue.h"
#include "files/data_files.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

enum class Next { kMenu, kLeave };

constexpr char kRightArrow = '\x1A';

size_t at(int k) {
  return static_cast<size_t>(k);
}

void drawLabel(Program& p, int x, int y, std::string_view text, bool inverse) {
  SetTextStyle(p, inverse ? kStyleHighlight : kStyleNormal);
  DrawText(p, x, y, static_cast<int>(text.size()), text);
  SetTextStyle(p, kStyleNormal);
}

void drawMenu(Program& p) {
  GraphicsKit& kit = p.platform.kit();
  ClearMenuBox(p);
  DrawText(p, 370, 270, 15, "F1  Recall File");
  DrawText(p, 370, 290, 13, "F3  Save File");
  DrawText(p, 550, 270, 16, "F2  File Catalog");
  drawLabel(p, 550, 290, "<Esc> to Exit", true);
  kit.MoveTo(360, 298);
  kit.LineTo(719, 298);
  kit.MoveTo(520, 250);
  kit.LineTo(520, 298);
}

void clearPromptArea(Program& p) {
  EraseBox(p, 361, 299, 718, 346);
}

void waitForEsc(Program& p) {
  int key = 0;
  WaitForKeys(p, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key);
}

// The file's trace to recall from: the only one, or the one chosen with Left and Right among
// its non-empty traces (their labels at 380, 480, 580); 0 when the user leaves with <Esc>.
int chooseSource(Program& p, const TraceStore& file) {
  int sources = 0, first = 0;
  for (int k = 1; k <= 3; ++k) {
    if (file.isEmpty(k)) continue;
    ++sources;
    if (first == 0) first = k;
  }
  const auto draw = [&](int k, bool inverse) {
    const int q = file.quantity[at(k)];
    drawLabel(p, 280 + 100 * k, 340, labelOf(q).substr(0, static_cast<size_t>(labelLength(q))),
              inverse);
  };
  clearPromptArea(p);
  for (int k = 1; k <= 3; ++k) {
    if (!file.isEmpty(k)) draw(k, k == first);
  }
  if (sources == 1) return first;
  DrawText(p, 370, 315, 33, "Select Array to Recall From File:");
  int current = first;
  for (;;) {
    int key = 0;
    const int which =
        WaitForKeys(p, key::kLeft, key::kRight, key::kEnter, key::kEsc, key::kEsc, key::kEsc, key);
    if (which == 3) return current;
    if (which == 4) return 0;
    draw(current, false);
    const int step = which == 1 ? -1 : 1;
    do {
      current += step;
      if (current < 1) current = 3;
      if (current > 3) current = 1;
    } while (file.isEmpty(current));
    draw(current, true);
  }
}

Next recall(Program& p, const FileName& name) {
  // With a scan in memory the user chooses: the entire file, or one of its traces added.
  bool single = false;
  int destination = 0;
  if (p.store.freshClock == 0) {
    clearPromptArea(p);
    DrawText(p, 370, 315, 26, "<CR> to Recall Entire File");
    DrawText(p, 370, 335, 27, "F1   to Recall Single Array");
    p.platform.Beep();
    int key = 0;
    const int which =
        WaitForKeys(p, key::kEnter, key::kF1, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key);
    if (which >= 3) return Next::kLeave;
    if (which == 2) {
      single = true;
      destination = emptyTraceForRecall(p);
      if (destination == 0) {
        ShowMessage(p, msg::kNoEmptyArrays);
        return Next::kLeave;
      }
    }
  }

  // Nothing in memory changes before the whole file has been read and found sound.
  auto contents = std::make_unique<LidContents>();
  switch (readDataFile(p, name, *contents)) {
    case ReadOutcome::kDriveNotReady:
      ShowMessage(p, msg::kDriveNotReady);
      return Next::kMenu;
    case ReadOutcome::kNotFound:
      ShowMessage(p, msg::kCannotFindFile);
      return Next::kMenu;
    case ReadOutcome::kRefused:
      ShowMessage(p, msg::kCannotOpenFile);
      return Next::kMenu;
    case ReadOutcome::kRead:
      break;
  }

  if (!single) {
    takeWholeFile(p, *contents);
    clearPromptArea(p);
    DrawText(p, 370, 315, 29, "File                Saved On:");
    DrawText(p, 415, 315, 14, name.field());
    DrawText(p, 430, 330, 10, contents->date);
    DrawText(p, 550, 330, 10, contents->time);
    p.platform.Beep();
    waitForEsc(p);
    return Next::kLeave;
  }

  const TraceStore& file = contents->store;
  const bool anyTrace = !file.isEmpty(1) || !file.isEmpty(2) || !file.isEmpty(3);
  if (file.nextIndex == 1 || !anyTrace) {
    ShowMessage(p, 15);  // a file without samples: the empty message line
    return Next::kLeave;
  }
  const int source = chooseSource(p, file);
  if (source != 0) takeSingleTrace(p, *contents, source, destination);
  return Next::kLeave;
}

Next save(Program& p, const FileName& name) {
  switch (saveDataFile(p, name)) {
    case SaveOutcome::kDriveNotReady:
      ShowMessage(p, msg::kDriveNotReady);
      return Next::kMenu;
    case SaveOutcome::kCannotOpen:
      ShowMessage(p, msg::kCannotOpenFile);
      return Next::kMenu;
    case SaveOutcome::kSaved:
      break;
  }
  ClearMenuBox(p);
  DrawText(p, 370, 325, 10, "Saved File");
  DrawText(p, 480, 325, 14, name.field());
  p.platform.Beep();
  waitForEsc(p);
  return Next::kLeave;
}

// F1 or F3: the name typed after the prompt, built into a data file name; a typed drive
// becomes the data drive. Nothing when the user leaves with <Esc>.
bool enterName(Program& p, FileName& name) {
  DrawText(p, 460, 322, 1, std::string_view(&kRightArrow, 1));
  DrawText(p, 370, 315, 5, "Enter");
  DrawText(p, 370, 330, 8, "Filename");
  std::array<char, 20> field;
  bool escaped = false;
  EditLine(p, 470, 322, field, escaped);
  if (escaped) return false;
  name = buildFileName(std::string_view(field.data(), field.size()), FileKind::kData,
                       p.link.dataDrive);
  if (name.driveTyped && name.driveValid) p.link.dataDrive = name.drive;
  return true;
}

}  // namespace

void storeRecall(Program& p) {
  for (;;) {
    drawMenu(p);
    int key = 0;
    const int which =
        WaitForKeys(p, key::kF1, key::kF2, key::kF3, key::kEsc, key::kEsc, key::kEsc, key);
    if (which >= 4) return;
    Next next = Next::kMenu;
    if (which == 2) {
      drawLabel(p, 550, 270, "F2", true);
      const std::optional<FileName> chosen = catalogue(p);
      if (chosen) next = recall(p, *chosen);
    } else {
      const bool recalling = which == 1;
      drawLabel(p, 370, recalling ? 270 : 290, recalling ? "F1" : "F3", true);
      FileName name;
      if (!enterName(p, name)) return;
      next = recalling ? recall(p, name) : save(p, name);
    }
    if (next == Next::kLeave) return;
  }
}

}  // namespace px
