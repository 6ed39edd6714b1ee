// PX730's start-up: the configuration file, the display adaptor report, the graphics
// set-up, the transport and the greeting, the title and the main screen.
#pragma once

#include <string>

namespace px {

class InstrumentLine;
struct Program;

// Chooses the adaptor and mouse from the command-line switches (or by asking the kit) and
// prints the report lines on the console.
void KitStartup(Program& p, int& deviceCode, int& mouseCode);
void InitGraphics(Program& p);
// Everything up to the empty trace memory, the line to the lock-in started on line; ends the
// program with a console message when the configuration file is missing or damaged or the
// transport cannot be opened.
void ReadConfiguration(Program& p, InstrumentLine& line);
void SetUpScreen(Program& p);
void ShowDemoNotice(Program& p);

// The scan's idle step and tick handler and the link-lost policy, as the program's hooks.
void installProgramHooks(Program& p);
// The whole program: start-up, then the main loop until the program ends. csvPath: the live
// CSV of the scan (files/live_csv.h), none when empty.
int runPx730(Program& p, const std::string& csvPath = "");

}  // namespace px
