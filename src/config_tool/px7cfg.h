// PX7CFG: the dialogue that asks for the program/lock-in combination, the communication
// path, the GPIB details and the data drive, and writes PX730.CFG (PX740.CFG for the
// second combination) into the working folder.
#pragma once

#include <string>

#include "config_tool/path_diagram.h"
#include "config_tool/screen_text.h"
#include "formats/config_file.h"
#include "platform/platform.h"

namespace px {

enum class DialogueEnd {
  kWritten,      // the file was written
  kEscaped,      // Esc ended the dialogue; nothing written
  kWriteFailed,  // the file could not be written; error says why
};

struct DialogueResult {
  DialogueEnd end = DialogueEnd::kEscaped;
  LinkConfig config;
  std::string fileName;  // "PX730.CFG" or "PX740.CFG"
  std::string error;
};

// Starts the kit on the adaptor the switches choose (or the detected one), with every
// position in the 720 x 348 drawing space, and clears the screen. Returns the colours.
DialogueColors startConfigGraphics(Platform& platform);
void leaveConfigGraphics(Platform& platform);

class ConfigDialogue {
 public:
  ConfigDialogue(Platform& platform, const DialogueColors& colors);
  // Runs the screens from the title to the written file (graphics stay on).
  DialogueResult run();

 private:
  bool titleScreen();
  void combinationScreen();
  bool noticeScreen();
  bool pathScreen();
  bool serialScreens();
  bool nationalScreens();
  bool capitalScreens();
  bool demonstrationScreen();
  bool computerAddressEntry();
  bool lockinAddressEntry(int promptY);
  bool driveScreen();
  void writeFile(DialogueResult& result);

  void clearScreen();
  void clearTextArea();  // everything but the chosen connection
  void drawBox(const Rect& box);
  // The number entry in the normal colours; false when Esc cancelled it and escEnds.
  bool enter(int x, int y, int16_t& value, bool escEnds);
  // Refuses an entered value: beep, "Invalid" where it was typed, a second's pause, and
  // the area erased for the next try.
  void refuseEntry(int x, int y, const Rect& area);

  Platform& platform_;
  GraphicsKit& kit_;
  DialogueColors colors_;
  ScreenText text_;
  LinkConfig config_;
  int combination_ = 0;  // 0 LA320-PX730, 1 LA340-PX740
  LinkPath path_ = LinkPath::kRs232;
  bool pathChosen_ = false;
  int16_t portAnswer_ = 0;
  int16_t chipAnswer_ = 0;
  int16_t lockinAddress_ = 0;
};

// The whole program: graphics, dialogue, file, ending. Returns the exit code.
int runConfigProgram(Platform& platform);

}  // namespace px
