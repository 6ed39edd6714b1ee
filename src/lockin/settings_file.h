// The lock-in settings files (F1 on the Lockin Setup screen): a save asks the instrument for
// what LockinState does not hold and writes the whole set with the date and time; a recall
// checks the file whole, shows when it was saved and sends every setting back.
#pragma once

namespace px {

struct Program;

enum class SettingsFileOutcome {
  kRedrawSetup,  // back to the setup screen, drawn again
  kLeaveSetup,   // the setup screen is left
};

SettingsFileOutcome SettingsFileMenu(Program& p);

}  // namespace px
