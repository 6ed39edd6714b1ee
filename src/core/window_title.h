// The window's title: the program's name and, behind it, the lasting notices that must not
// stop a scan but that the user has to learn at once (the journal stopped, a live file that
// cannot be written). A minimized window shows them in the task bar too.
#pragma once

#include <map>
#include <string>

namespace px {

struct Program;

// The notices the title shows, by the part of the program that raised them.
struct TitleNotices {
  std::map<std::string, std::string> byOwner;
};

// Sets (or, with an empty text, clears) the notice of one owner ("journal", "csv") and
// gives the window its new title.
void setTitleNotice(Program& p, const std::string& owner, std::string text);
// The title as it stands: "PX730", then " - " and the notices joined by "; ".
std::string composeWindowTitle(const Program& p);
// Gives the window the composed title.
void refreshWindowTitle(Program& p);

}  // namespace px
