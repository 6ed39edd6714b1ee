// The window's title: the program's name and the notices raised by the parts of the program.
#include "core/window_title.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "support/test_platform.h"

namespace px {
namespace {

TEST(WindowTitle, NamesTheProgramAndEveryNoticeUntilItIsCleared) {
  auto platform = testing::makeTestPlatform();
  Program p(*platform);
  EXPECT_EQ(composeWindowTitle(p), "PX730");

  setTitleNotice(p, "journal", "journal stopped: disk full");
  EXPECT_EQ(platform->windowTitle(), "PX730 - journal stopped: disk full");

  setTitleNotice(p, "csv", "cannot write RUN.csv");
  EXPECT_EQ(platform->windowTitle(), "PX730 - cannot write RUN.csv; journal stopped: disk full");

  setTitleNotice(p, "journal", "");
  EXPECT_EQ(platform->windowTitle(), "PX730 - cannot write RUN.csv");
  setTitleNotice(p, "csv", "");
  EXPECT_EQ(platform->windowTitle(), "PX730");
}

}  // namespace
}  // namespace px
