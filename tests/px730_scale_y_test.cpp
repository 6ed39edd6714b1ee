// Scale Y as a user meets it, in a scripted run against the demonstration instrument: a scan
// runs on while the menu waits (every sample in the log, none missed), the menu's texts and
// limits in the screenshots, and a zoom that redraws the axis while the scan goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/axes.h"
#include "support/event_log.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::TempFolder;
using testing::TestScreen;

// The full-scale sensitivity of code c: 10 nV, 20 nV, 50 nV, 100 nV ... 500 mV.
double sensitivityOf(int c) {
  const double steps[3] = {1, 2, 5};
  return steps[(c - 1) % 3] * std::pow(10.0, (c - 1) / 3 - 8);
}

std::string limitText(const char* name, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%s=%12.4E", name, v);
  return text;
}

// The screenshot shows the text at (x, y) as DrawText draws it in that style.
::testing::AssertionResult showsText(const Picture& shot, int x, int y, const std::string& text,
                                     int style) {
  TestScreen ref;
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  return testing::sameRegion(shot, ref, x, y - 9, x + 9 * static_cast<int>(text.size()) - 1, y)
         << " (\"" << text << "\")";
}

TEST(Px730ScaleY, ARunningScanGoesOnSamplingWhileTheMenuWaitsAndAZoomRedrawsTheAxis) {
  TempFolder folder("px730_scale_y");
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("run.script",
               "wait 4\nkey Enter\nwait 1\n"  // the title and the demonstration notice
               "key F1\nwait 3\n"
               "key F7\nwait 4\nshot menu.png\n"  // only trace 1 holds data: no chooser
               "key Up\nwait 3\nshot zoom.png\n"
               "key Esc\nwait 2\nkey F1\nwait 1\n");
  const testing::RunResult r =
      testing::runProgram("px730", {"--script", "run.script", "--log", "run.log"}, folder.path());
  ASSERT_EQ(r.status, 0) << r.output;
  testing::expectNoSanitizerReport(r);

  // The samples: none missed from Run to Stop, and the menu's wait full of them.
  const std::vector<testing::LogEvent> log = testing::readLogEvents(folder / "run.log");
  double menuOpened = -1, menuLeft = -1;
  int sensitivity = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].text == "key F7") menuOpened = log[i].time;
    if (log[i].text == "key Esc") menuLeft = log[i].time;
    if (log[i].text == "send \"g\"" && i + 1 < log.size())
      std::sscanf(log[i + 1].text.c_str(), "reply \"%d\"", &sensitivity);
  }
  ASSERT_GT(menuOpened, 0);
  ASSERT_GT(menuLeft, menuOpened);
  ASSERT_GE(sensitivity, 1);
  const std::vector<testing::LoggedSample> samples = testing::loggedSamples(log);
  ASSERT_FALSE(samples.empty());
  int inMenu = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "sample " << i + 1);
    EXPECT_EQ(samples[i].index, static_cast<int>(i) + 1);
    EXPECT_EQ(samples[i].ticks, 2 * static_cast<long>(i + 1)) << "every second tick (10 Hz)";
    inMenu += samples[i].time > menuOpened && samples[i].time < menuLeft;
  }
  const double expectedInMenu = (menuLeft - menuOpened) * 18.2065 / 2;
  EXPECT_GE(inMenu, expectedInMenu - 2);
  EXPECT_LE(inMenu, expectedInMenu + 1);

  // The menu over the output's default range, +- the full-scale sensitivity.
  const double fullScale = sensitivityOf(sensitivity);
  const Picture menu = testing::pictureOf(folder / "menu.png");
  const std::string label(labelOf(kOutput).substr(0, static_cast<size_t>(labelLength(kOutput))));
  EXPECT_TRUE(showsText(menu, 560, 267, "Scaling ", kStyleHighlight));
  EXPECT_TRUE(showsText(menu, 632, 267, label, kStyleHighlight));
  EXPECT_TRUE(showsText(menu, 370, 270, "F1  Autoscale", kStyleNormal));
  EXPECT_TRUE(showsText(menu, 370, 290, "F2  Enter Value", kStyleNormal));
  EXPECT_TRUE(showsText(menu, 560, 290, "\x12", kStyleNormal));
  EXPECT_TRUE(showsText(menu, 587, 290, "Zoom", kStyleNormal));
  EXPECT_TRUE(showsText(menu, 380, 330, limitText("Ymin", -fullScale), kStyleNormal));
  EXPECT_TRUE(showsText(menu, 560, 330, limitText("Ymax", fullScale), kStyleNormal));

  // One Up: 140 % of the range about its centre, shown and on the axis of slot 1.
  const Picture zoom = testing::pictureOf(folder / "zoom.png");
  EXPECT_TRUE(showsText(zoom, 380, 330, limitText("Ymin", -1.4 * fullScale), kStyleNormal));
  EXPECT_TRUE(showsText(zoom, 560, 330, limitText("Ymax", 1.4 * fullScale), kStyleNormal));
  // The axis of the zoomed range, worked out in single precision as the trace store holds it.
  const float fs = static_cast<float>(fullScale);
  const float d = 0.2f * std::fabs(2 * fs);
  const float origin = -fs - d, span = 2 * fs + 2 * d;
  TestScreen ref;
  drawYAxis(ref.p, 1, origin, span, 1);
  EXPECT_TRUE(testing::sameRegion(zoom, ref, 0, 0, 46, 220));
  EXPECT_TRUE(testing::sameRegion(zoom, ref, 0, 0, 197, 40));
}

}  // namespace
}  // namespace px
