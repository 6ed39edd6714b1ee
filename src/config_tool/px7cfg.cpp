// The screens of the configuration dialogue, one after the other, and the program around
// them. Texts are placed by the left end of their baseline in the 720 x 348 drawing space.
#include "config_tool/px7cfg.h"

#include "config_tool/dialogue_widgets.h"

namespace px {

namespace {

// Each address box serves twice: as the frame drawn around the entry and as the area refuseEntry
// blanks, so the frame has to be drawn again after a refusal.
constexpr Rect kComputerAddressBox{500, 195, 704, 215};
constexpr Rect kLockinAddressBox{50, 195, 254, 215};
// The card type's prompt line, with room for the whole entry field.
constexpr Rect kCardTypeLine{360, 125, 719, 145};
constexpr Rect kDriveBox{440, 275, 710, 295};
// One place for each of the letters A to D, 30 apart. The index here is also the letter's offset
// from 'A' in driveScreen.
constexpr int kDriveX[4] = {600, 630, 660, 690};
constexpr int kDriveY = 290;

}  // namespace

DialogueColors startConfigGraphics(Platform& platform) {
  GraphicsKit& kit = platform.kit();
  // A device given by a switch wins; 0 means that none was given, and only then are the adaptors
  // queried.
  int device = scanKitSwitches(platform.switchText()).device;
  if (device == 0) device = detectAdaptor(kit.QueryAdaptors());
  kit.StartGraphics(-device);
  int mode = 0, pages = 0;
  kit.QueryMode(mode, pages);
  // In every mode but 90 the fixed coordinates of the screens need this virtual space, 0 to 719
  // across and 0 to 347 down.
  if (mode != 90) {
    Rect space;
    GraphicsKit::SetRect(space, 0, 0, 719, 347);
    kit.SetVirtualRect(space);
  }
  // On a one-colour display the kit shows every colour but 0 as the one colour.
  const DialogueColors colors;
  kit.SetInitialMode(0);
  kit.SetBackColor(colors.background);
  kit.SetPenColor(colors.normal);
  kit.SetDrawMode(kDrawReplace);
  kit.SetTextMode(kTextNormal);
  kit.SetDisplay(256);
  Rect screen;
  kit.GetScreenRect(screen);
  // The erase comes last, once the drawing space and the background colour it depends on are set.
  kit.EraseRect(screen);
  return colors;
}

// Runs on both ways out, the normal end and the quit handler, and before any console message is
// printed.
void leaveConfigGraphics(Platform& platform) {
  platform.kit().StopGraphics();
  platform.kit().SetDisplay(0);
}

// text_ is built from kit_, so the class has to declare kit_ before text_: members are initialised
// in the order of their declaration, not of this list.
ConfigDialogue::ConfigDialogue(Platform& platform, const DialogueColors& colors)
    : platform_(platform), kit_(platform.kit()), colors_(colors), text_(kit_, colors) {}

void ConfigDialogue::clearScreen() {
  Rect screen;
  kit_.GetScreenRect(screen);
  kit_.SetBackColor(colors_.background);
  kit_.EraseRect(screen);
}

// Until pathScreen sets pathChosen_ this only clears the screen. From then on each later screen
// starts with the chosen connection drawn again, since the clearing has wiped it.
void ConfigDialogue::clearTextArea() {
  clearScreen();
  if (pathChosen_) drawChosenPath(kit_, text_, path_);
}

void ConfigDialogue::drawBox(const Rect& box) {
  kit_.SetPenColor(colors_.normal);
  kit_.SetDrawMode(kDrawReplace);
  kit_.FrameRect(box);
}

// False only for Esc with escEnds set. An empty or unreadable entry, F1 as the first key, or Esc
// without escEnds leaves value as it was and counts as an answer, so the value passed in acts as
// the default.
bool ConfigDialogue::enter(int x, int y, int16_t& value, bool escEnds) {
  const EntryOutcome outcome =
      enterNumber(platform_, x, y, colors_.normal, colors_.background, value);
  return !(escEnds && outcome == EntryOutcome::kCancelled);
}

// The word stays for one second before the whole area, label and frame included, is blanked; the
// caller draws again what it needs. The refused number is already stored in the caller's variable,
// so an empty entry on the next try is checked against that same number and refused again.
void ConfigDialogue::refuseEntry(int x, int y, const Rect& area) {
  platform_.Beep();
  text_.draw(x, y, "Invalid");
  pauseSeconds(platform_, 1.0);
  kit_.SetBackColor(colors_.background);
  kit_.EraseRect(area);
}

bool ConfigDialogue::titleScreen() {
  clearScreen();
  text_.draw(239, 110, "PX7x0 Configuration Program");
  text_.draw(248, 180, "Press any Key to Continue");
  if (!waitForKey(platform_)) return false;
  platform_.Beep();
  return true;
}

// Only F1 and F2 are taken. Esc is passed over like any other key, which is why this screen,
// unlike its neighbours, has no result to report.
void ConfigDialogue::combinationScreen() {
  clearScreen();
  text_.drawLiteral(100, 80, "Select Software-Lockin Combination:", colors_.normal);
  text_.drawLiteral(100, 100, "F1 = LA320-PX730", colors_.normal);
  text_.drawLiteral(100, 115, "F2 = LA340-PX740", colors_.normal);
  // chooseKey returns the position in the list, so F1 gives 0 and F2 gives 1. writeFile later
  // picks the file name by the same number.
  combination_ = chooseKey(platform_, {scan::kF1, scan::kF2});
  text_.setSecondCombination(combination_ == 1);
}

bool ConfigDialogue::noticeScreen() {
  clearScreen();
  text_.draw(185, 80, "This program creates the file PX730.CFG");
  text_.draw(153, 100, "This file must on the same drive and directory");
  text_.draw(167, 115, "as the PX730.EXE file before running PX730.");
  text_.draw(248, 140, "Press Any Key to Continue");
  if (!waitForKey(platform_)) return false;
  platform_.Beep();
  return true;
}

bool ConfigDialogue::pathScreen() {
  clearScreen();
  text_.draw(108, 90, "Use   Key to Select LA320 - Computer Communications Path");
  // This fills the gap left after "Use" in the line above. At 9 units a character the middle one
  // of the three blanks is at 108 + 4 * 9 = 144. It must be drawn after that line, whose blanks
  // would cover it.
  text_.drawLiteral(144, 90, "\x12", colors_.normal);
  text_.draw(189, 105, "(Type F1 to Select Demonstration Mode)");
  text_.draw(270, 140, "Type <CR> When Ready");
  drawPathDiagram(kit_, text_);
  int highlighted = 1;
  drawPathMarker(kit_, colors_, highlighted, true);
  for (;;) {
    // The tests below go by position in this list: 0 Up, 1 Down, 2 Enter, 3 F1, 4 Esc. Reordering
    // the codes means changing the tests too.
    const int key =
        chooseKey(platform_, {scan::kUp, scan::kDown, keybyte::kEnter, scan::kF1, keybyte::kEsc});
    if (key == 4) return false;
    if (key == 2) {
      // The cast relies on LinkPath numbering its three cable paths 1 to 3 from top to bottom, as
      // the marker does.
      path_ = static_cast<LinkPath>(highlighted);
      break;
    }
    if (key == 3) {
      path_ = LinkPath::kDemonstration;
      break;
    }
    // The marker is taken away at its old place before highlighted changes, because afterwards
    // that place is no longer known.
    drawPathMarker(kit_, colors_, highlighted, false);
    // The choice wraps at both ends: Up from path 1 goes to 3, and Down from path 3 goes to 1.
    highlighted = key == 0 ? (highlighted == 1 ? 3 : highlighted - 1)
                           : (highlighted == 3 ? 1 : highlighted + 1);
    drawPathMarker(kit_, colors_, highlighted, true);
  }
  platform_.Beep();
  pathChosen_ = true;
  return true;
}

// Esc at the port number does not cancel but keeps the answer already held; Esc on the second
// screen ends the dialogue.
bool ConfigDialogue::serialScreens() {
  clearTextArea();
  text_.drawHighlighted(113, 100, "Should the Program Use the COM1: (1) or COM2: (2) Port?");
  text_.draw(240, 140, "Enter 1 or 2 =>");
  enter(400, 140, portAnswer_, false);
  // Any answer other than 2 selects COM1, so a typed 3 does as well.
  config_.transportSelector = portAnswer_ == 2 ? selector::kCom2 : selector::kCom1;

  clearTextArea();
  text_.draw(270, 140, "Type <CR> When Ready");
  text_.draw(126, 90, "Make Sure the Lockin is Set for 19.2 Kbaud Operation");
  text_.draw(122, 105, "(SW2 on the Back Panel of the LA320 Should be All UP)");
  return waitForKey(platform_);
}

bool ConfigDialogue::nationalScreens() {
  config_.transportSelector = selector::kNationalGpib;
  clearTextArea();
  text_.drawCentred(360, 90, "Type of National Card:");
  text_.drawCentred(360, 110, "(0) PC2  (1) PC2A  (2) PC3");
  // Any type is taken (those without a card of their own mean the PC3), as long as the
  // file's field can hold it.
  for (;;) {
    text_.draw(360, 140, "Enter 0,1,2 =>");
    enter(490, 140, config_.niCardType, false);
    // The entry is a 16-bit number and cannot reach the upper limit of 99999, so only values below
    // -9999 are refused; -10000 would need six columns.
    if (fitsConfigField(config_.niCardType)) break;
    refuseEntry(490, 140, kCardTypeLine);
  }
  // Derived only after the type is accepted. Type 1, for example, gives 0x2E1, which the file
  // holds as decimal 737.
  config_.niPortBase = niPortBaseFor(config_.niCardType);

  clearTextArea();
  text_.drawCentred(360, 90, "Make sure the device name entered with IBCONF");
  text_.drawCentred(360, 105, "corresponding to this address is 'LOCKIN'.");
  text_.drawCentred(360, 123, "See National Instruments Manual for Details");
  return lockinAddressEntry(70);
}

// Esc ends the dialogue at any of the three entries. For the chip, 1 selects the NEC 7210 and any
// other number the TMS 9914A.
bool ConfigDialogue::capitalScreens() {
  clearTextArea();
  text_.drawHighlighted(150, 80, "Is this an old CEC card with the TMS 9914A Chip?");
  text_.drawHighlighted(150, 95, "(Board # 01000-00200) If so enter 0");
  text_.drawHighlighted(150, 115, "Or is this a new CEC card with the NEC 7210 Chip?");
  text_.drawHighlighted(150, 130, "(Board # 01000-00300) If so enter 1");
  text_.draw(240, 180, "Enter 0 or 1 =>");
  if (!enter(400, 180, chipAnswer_, true)) return false;
  config_.transportSelector = chipAnswer_ == 1 ? selector::kCecNec7210 : selector::kCecTms9914;

  clearTextArea();
  text_.drawHighlighted(192, 100, "Enter a GPIB Address for the Computer.");
  if (!computerAddressEntry()) return false;
  return lockinAddressEntry(100);
}

bool ConfigDialogue::computerAddressEntry() {
  for (;;) {
    drawBox(kComputerAddressBox);
    text_.draw(510, 210, "GPIB Address =");
    if (!enter(640, 210, config_.computerAddress, true)) return false;
    // 0 is allowed for the computer but not for the lock-in, whose range starts at 1.
    if (config_.computerAddress >= 0 && config_.computerAddress <= 30) return true;
    refuseEntry(640, 210, kComputerAddressBox);
  }
}

// Shared by both GPIB paths; promptY lets each place the prompt clear of its own text. The loop
// draws box and label on every pass because a refusal blanks them.
bool ConfigDialogue::lockinAddressEntry(int promptY) {
  text_.draw(185, promptY, "Now Enter the GPIB Address of the Lock-in.");
  for (;;) {
    drawBox(kLockinAddressBox);
    text_.draw(60, 210, "GPIB Address =");
    if (!enter(190, 210, lockinAddress_, true)) return false;
    if (lockinAddress_ >= 1 && lockinAddress_ <= 30) break;
    refuseEntry(60, 210, kLockinAddressBox);
  }
  // GPIB forms the listen address as 32 plus the device address and the talk address as 64 plus
  // it, so address 8 gives 40 and 72. The limit of 30 matters here: 31 would give 63 and 95, the
  // bus commands unlisten and untalk.
  config_.lockinListenAddress = static_cast<int16_t>(32 + lockinAddress_);
  config_.lockinTalkAddress = static_cast<int16_t>(64 + lockinAddress_);
  return true;
}

bool ConfigDialogue::demonstrationScreen() {
  config_.transportSelector = selector::kDemonstration;
  clearTextArea();
  text_.drawHighlighted(198, 70, "You Have Selected Demonstration Mode");
  text_.drawHighlighted(95, 90, "The Program Will Not Communicate With a LA320 in This Mode");
  return waitForKey(platform_);
}

bool ConfigDialogue::driveScreen() {
  clearTextArea();
  text_.drawHighlighted(158, 80, "Now Select Default Disk Drives for DATA files");
  text_.drawHighlighted(131, 100, "This is Not Necessarily the Drive the Program is on");
  drawBox(kDriveBox);
  text_.draw(450, 290, "Default Drive =");
  int highlighted = 0;
  // All four letters are drawn each time, so the one that loses the highlight goes back to the
  // normal colour.
  auto drawLetters = [&] {
    for (int i = 0; i < 4; ++i) {
      const char letter[1] = {static_cast<char>('A' + i)};
      text_.draw(kDriveX[i], kDriveY, std::string_view(letter, 1),
                 i == highlighted ? colors_.highlight : colors_.normal);
    }
  };
  drawLetters();
  for (;;) {
    const int key =
        chooseKey(platform_, {scan::kLeft, scan::kRight, keybyte::kEnter, keybyte::kEsc});
    if (key == 3) return false;
    if (key == 2) break;
    // Adding 3 modulo 4 is one step to the left without going negative: from A (0) it gives 3,
    // which is D.
    highlighted = key == 0 ? (highlighted + 3) % 4 : (highlighted + 1) % 4;
    drawLetters();
  }
  config_.dataDrive = static_cast<char>('A' + highlighted);
  return true;
}

// Reached only when every screen has been answered. A failure is just recorded in result, and
// runConfigProgram reports it once graphics have stopped.
void ConfigDialogue::writeFile(DialogueResult& result) {
  clearTextArea();
  text_.drawHighlighted(284, 90, "Writing PX730.CFG");
  // The number of colours is asked from the kit, so this has to happen while graphics are still
  // running.
  config_.colorTable = configColorTable(kit_.QueryColors());
  result.config = config_;
  result.fileName = combination_ == 1 ? "PX740.CFG" : "PX730.CFG";
  if (!atomicReplace(platform_.dos().resolve(result.fileName), formatConfigRecords(config_),
                     result.error)) {
    result.end = DialogueEnd::kWriteFailed;
    return;
  }
  result.end = DialogueEnd::kWritten;
  platform_.Beep();
  text_.draw(342, 120, "DONE");
  pauseSeconds(platform_, 1.0);
}

// Every Esc returns before writeFile, so a dialogue that is broken off leaves an existing
// configuration file as it is.
DialogueResult ConfigDialogue::run() {
  DialogueResult result;
  if (!titleScreen()) return result;
  combinationScreen();
  if (!noticeScreen()) return result;
  if (!pathScreen()) return result;
  bool going = true;
  switch (path_) {
    case LinkPath::kRs232:
      going = serialScreens();
      break;
    case LinkPath::kNational:
      going = nationalScreens();
      break;
    case LinkPath::kCapital:
      going = capitalScreens();
      break;
    case LinkPath::kDemonstration:
      going = demonstrationScreen();
      break;
  }
  // When the path's own screens were cancelled the drive screen is not shown at all.
  if (!going || !driveScreen()) return result;
  writeFile(result);
  return result;
}

int runConfigProgram(Platform& platform) {
  // A closed window, the end of a script or SIGTERM ends the dialogue like Esc does.
  platform.setQuitHandler([&platform] {
    leaveConfigGraphics(platform);
    platform.exit(0);
  });
  const DialogueColors colors = startConfigGraphics(platform);
  ConfigDialogue dialogue(platform, colors);
  const DialogueResult result = dialogue.run();
  // Graphics end before the outcome is looked at, since the messages below go to the console.
  leaveConfigGraphics(platform);
  switch (result.end) {
    // Esc counts as a normal end with code 0, but without the closing line; only a failed write
    // gives 1.
    case DialogueEnd::kEscaped:
      return 0;
    case DialogueEnd::kWriteFailed:
      platform.keepEndingInView();
      platform.console("PX7CFG: cannot write " + result.fileName + ": " + result.error);
      return 1;
    case DialogueEnd::kWritten:
      break;
  }
  platform.console("End of PX7CFG");
  return 0;
}

}  // namespace px
