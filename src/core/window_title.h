// The window's title: a live readout of the scan that needs no look at the screen (the
// state, the samples stored of 4000 and, while a scan runs, the latest value of each
// recorded quantity), then the lasting notices that must not stop a scan but that the user
// has to learn at once (the journal stopped, a live file that cannot be written). A
// minimized window shows all of it in the task bar.
#pragma once

#include <map>
#include <string>

namespace px {

struct Program;

// What the title shows beside the program's name.
struct TitleNotices {
  // The notices, by the part of the program that raised them.
  std::map<std::string, std::string> byOwner;
  // The readout appears once the main screen is up (before it, the state means nothing).
  bool liveReadout = false;
  double lastUpdate = -1;  // program time of the last rate-limited update
};

// Sets (or, with an empty text, clears) the notice of one owner ("journal", "csv") and
// gives the window its new title.
void setTitleNotice(Program& p, const std::string& owner, std::string text);
// The title as it stands: "PX730" (with " (demonstration)" in demonstration mode), then,
// once the readout is live, " - Run" or " - Stop", " - N/4000" and, while a scan runs and
// has samples, " - " and each recorded quantity's latest value with its unit, joined by
// ", "; last " - " and the notices joined by "; ".
std::string composeWindowTitle(const Program& p);
// Gives the window the composed title.
void refreshWindowTitle(Program& p);
// Turns the readout on and gives the window its title.
void startTitleReadout(Program& p);
// The idle step's update: the composed title at most twice a second.
void updateWindowTitle(Program& p);

}  // namespace px
