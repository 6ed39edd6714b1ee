// The window's title and its notices.
#include "core/window_title.h"

#include "core/program.h"
#include "platform/platform.h"

namespace px {

void setTitleNotice(Program& p, const std::string& owner, std::string text) {
  if (text.empty()) {
    p.titleNotices.byOwner.erase(owner);
  } else {
    p.titleNotices.byOwner[owner] = std::move(text);
  }
  refreshWindowTitle(p);
}

std::string composeWindowTitle(const Program& p) {
  std::string title = "PX730";
  const char* joint = " - ";
  for (const auto& [owner, text] : p.titleNotices.byOwner) {
    title += joint;
    title += text;
    joint = "; ";
  }
  return title;
}

void refreshWindowTitle(Program& p) {
  p.platform.setWindowTitle(composeWindowTitle(p));
}

}  // namespace px
