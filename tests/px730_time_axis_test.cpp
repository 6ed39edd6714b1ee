// The time display read as a user reads it, in scripted runs against the demonstration
// instrument on the 640 x 350, 640 x 200 and 720 x 348 layouts: the column of a sample's time
// stamp is found from the time axis's own division ticks in the screenshot, and the dots
// stand there after a live scan, after the scroll by itself and with the arrow keys, after
// PgUp and Home, after X-Y format (while a region is picked and once it is left), after a
// recall; the cursor's marker stands on the dot it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/lid_reader.h"
#include "support/region.h"
#include "support/run_program.h"

namespace px {
namespace {

using testing::Picture;
using testing::RunResult;
using testing::TempFolder;

constexpr double kTicksPerSecond = 18.2065;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kLightGreen = 0x55FF55;  // trace 1 in the demonstration configuration

struct Layout {
  const char* name;
  const char* switches;  // on px730's command line
  int width, height;
  int32_t windowTicks;  // of the default window (20 s) on this layout
  bool mono;
};
constexpr Layout kLayouts[] = {{"640x350", "", 640, 350, 277, false},
                               {"640x200", "/E:3", 640, 200, 277, false},
                               {"720x348", "/H", 720, 348, 311, true}};

// Device column and row of a drawing-space position (720 x 348 spread over the device).
int devX(const Layout& l, int x) {
  return x * l.width / 720;
}
int devY(const Layout& l, int y) {
  return y * l.height / 348;
}

const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";
std::string save(const std::string& name) {
  return "key F4\nwait 0.5\nkey F3\nwait 0.3\ntype " + name + "\nkey Enter\nwait 1\nkey Esc\n" +
         "wait 0.5\n";
}
// A recall of the whole file into a memory that holds samples (they are saved).
std::string recall(const std::string& name) {
  return "key F4\nwait 0.5\nkey F1\nwait 0.3\ntype " + name +
         "\nkey Enter\nwait 0.5\nkey Enter\nwait 1\nkey Esc\nwait 0.5\n";
}

// The division of a window of w seconds: the first of p, p/2, p/5, p/10 (p the power of ten
// of w's decade) that gives at least 6 divisions.
double divisionOf(double w) {
  double l = std::log10(w);
  if (l < 0) l -= 1;
  const double p = std::pow(10.0, std::trunc(l + 0.001));
  for (double d : {p, p / 2, p / 5}) {
    if (w / d >= 6) return d;
  }
  return p / 10;
}

// The time axis as the screenshot shows it: the device columns of its division ticks.
struct Axis {
  double origin = 0;   // the device column of the first tick (the window's start)
  double spacing = 0;  // device columns from one tick to the next
  int ticks = 0;
};

Axis axisOf(const Picture& shot, const Layout& l) {
  const int row = devY(l, 218);  // below the frame, inside the ticks
  std::vector<int> columns;
  for (int x = devX(l, 40); x <= devX(l, 680); ++x) {
    if (shot.at(x, row) != kBlack) columns.push_back(x);
  }
  Axis a;
  a.ticks = static_cast<int>(columns.size());
  if (columns.size() < 2) return a;
  a.origin = columns.front();
  a.spacing = double(columns.back() - columns.front()) / double(columns.size() - 1);
  return a;
}

bool isDot(const Picture& shot, const Layout& l, int x, int y) {
  const uint32_t c = shot.at(x, y);
  return l.mono ? c != kBlack : c == kLightGreen;
}

// The device columns of the plot interior that hold a dot of trace 1.
std::vector<int> dotColumns(const Picture& shot, const Layout& l) {
  std::vector<int> columns;
  for (int x = devX(l, 48); x < devX(l, 672); ++x) {
    for (int y = devY(l, 46); y < devY(l, 215); ++y) {
      if (isDot(shot, l, x, y)) {
        columns.push_back(x);
        break;
      }
    }
  }
  return columns;
}

// What the saved file says of the window, and its samples' time stamps.
struct Window {
  int32_t start = 0, length = 0, elapsed = 0;
  int firstShown = 0, lastShown = 0;
  std::vector<int32_t> stamps;
};

Window windowOf(const TempFolder& folder, const std::string& name, int32_t length) {
  const std::string bytes = testing::readFile(folder / (name + ".lid"));
  Window w;
  EXPECT_GT(bytes.size(), 184u) << name;
  if (bytes.size() <= 184) return w;
  w.start = testing::le32(bytes, 24);
  w.elapsed = testing::le32(bytes, 68);
  w.firstShown = testing::le16(bytes, 72);
  w.lastShown = testing::le16(bytes, 74);
  w.length = length;
  const testing::LidRead lid = testing::readLid(bytes);
  EXPECT_TRUE(lid.ok) << name;
  w.stamps = lid.ticks;
  return w;
}

// Where the axis puts a time stamp, and how far off a dot may stand: 2 % of the distance
// from the axis origin and 2 pixels.
double columnOf(const Axis& a, const Window& w, int32_t stamp) {
  const double divisionTicks = divisionOf(w.length / kTicksPerSecond) * kTicksPerSecond;
  return a.origin + double(stamp - w.start) / divisionTicks * a.spacing;
}
double tolerance(const Axis& a, double column) {
  return 0.02 * std::fabs(column - a.origin) + 2;
}

// The first and the last dot of the picture stand where the axis puts the first and the last
// sample of the window that the plot's interior can show.
void expectDotsOnTheAxis(const Picture& shot, const Layout& l, const Window& w,
                         const std::string& what) {
  SCOPED_TRACE(what);
  const Axis a = axisOf(shot, l);
  ASSERT_GE(a.ticks, 6) << "the time axis's division ticks";
  const double left = devX(l, 48), right = devX(l, 672) - 1;
  double first = -1, last = -1;
  int inside = 0;
  for (int32_t stamp : w.stamps) {
    if (stamp < w.start || stamp > w.start + w.length) continue;
    const double c = columnOf(a, w, stamp);
    if (c < left || c > right) continue;
    if (first < 0) first = c;
    last = c;
    ++inside;
  }
  ASSERT_GT(inside, 20) << "samples in the window";
  const std::vector<int> dots = dotColumns(shot, l);
  ASSERT_FALSE(dots.empty());
  EXPECT_NEAR(dots.front(), first, tolerance(a, first)) << "the first dot";
  EXPECT_NEAR(dots.back(), last, tolerance(a, last)) << "the last dot";
}

TEST(Px730TimeAxis, OnEveryLayoutTheDotsStandWhereTheTimeAxisPutsTheirTimeStamps) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    TempFolder folder("px730_time_axis");
    folder.write("PX730.CFG", testing::demoConfig());
    const std::string script =
        kPastTheNotice +
        // A 10 s scan inside the window, then on to 30 s: the plot has scrolled by itself.
        "key F1\nwait 10\nkey F1\nwait 1\nshot live.png\n" + save("LIVE") +
        "key F1\nwait 20\nkey F1\nwait 1\nshot scrolled.png\n" + save("SCROLLED") +
        // The arrow keys, far enough apart that each moves one step.
        "key Right\nwait 0.5\nkey Right\nwait 0.5\nkey Right\nwait 0.5\nshot right.png\n" +
        save("RIGHT") + "key Left\nwait 0.5\nshot left.png\n" + save("LEFT") +
        "key PgUp\nwait 0.5\nshot pgup.png\n" + save("PGUP") +
        "key Home\nwait 0.5\nshot home.png\n" + save("HOME") +
        // X-Y format: the region picks spread the window over the plot, leaving redraws it.
        "key F2\nwait 0.5\nshot pick.png\nkey Esc\nwait 1\nshot xy.png\n" + save("XY") +
        // The cursor over trace 1, then a recall of the scrolled scan.
        "key F10\nwait 0.5\nkey F6\nwait 0.5\nkey Enter\nwait 0.5\nshot cursor.png\n"
        "key Esc\nwait 0.5\nkey Esc\nwait 0.5\n" +
        recall("SCROLLED") + "shot recall.png\n";
    folder.write("run.script", script);
    std::vector<std::string> args = {"--script", "run.script"};
    if (*l.switches != '\0') args.insert(args.begin(), l.switches);
    const RunResult r = testing::runProgram("px730", args, folder.path());
    ASSERT_EQ(r.status, 0) << r.output;
    testing::expectNoSanitizerReport(r);

    const auto shot = [&](const std::string& name) {
      return testing::pictureOf(folder / (name + ".png"));
    };
    const auto window = [&](const std::string& name) {
      return windowOf(folder, name, l.windowTicks);
    };
    const Window live = window("LIVE");
    EXPECT_EQ(live.start, 0);
    expectDotsOnTheAxis(shot("live"), l, live, "a live scan");
    const Window scrolled = window("SCROLLED");
    EXPECT_GT(scrolled.start, 0) << "the plot has scrolled";
    expectDotsOnTheAxis(shot("scrolled"), l, scrolled, "scrolled by itself");
    const Window right = window("RIGHT");
    EXPECT_LT(right.start, scrolled.start);
    expectDotsOnTheAxis(shot("right"), l, right, "after Right");
    const Window leftKey = window("LEFT");
    EXPECT_GT(leftKey.start, right.start);
    expectDotsOnTheAxis(shot("left"), l, leftKey, "after Left");
    const Window pgup = window("PGUP");
    EXPECT_EQ(pgup.start, 0);
    expectDotsOnTheAxis(shot("pgup"), l, pgup, "after PgUp");
    expectDotsOnTheAxis(shot("home"), l, window("HOME"), "after Home");

    // While a region is picked the window is clipped to the stored samples (from the first
    // stamp to the end of the scan) and spread over the plot under its own axis.
    const Window home = window("HOME");
    Window pick = home;
    pick.start = std::max(home.start, home.stamps.front());
    pick.length = std::min(home.start + home.length, home.elapsed) - pick.start;
    expectDotsOnTheAxis(shot("pick"), l, pick, "while X-Y format picks a region");
    expectDotsOnTheAxis(shot("xy"), l, window("XY"), "after X-Y format");

    // The cursor starts on the middle shown point, and its marker stands on that point's dot:
    // the column in the plot that holds the marker's dotted line.
    const Window xy = window("XY");
    const Picture cursor = shot("cursor");
    const Axis a = axisOf(cursor, l);
    const int i = (xy.firstShown + xy.lastShown) / 2;
    ASSERT_GE(i, 1);
    const double expected = columnOf(a, xy, xy.stamps[static_cast<size_t>(i - 1)]);
    int marker = -1, most = 0;
    for (int x = devX(l, 48); x < devX(l, 672); ++x) {
      int lit = 0;
      for (int y = devY(l, 46); y < devY(l, 215); ++y) lit += cursor.at(x, y) != kBlack;
      if (lit > most) {
        most = lit;
        marker = x;
      }
    }
    EXPECT_GE(most, 20) << "the marker's dotted line";
    EXPECT_NEAR(marker, expected, tolerance(a, expected)) << "the cursor's marker";

    // A recalled file shows its window as the scan did.
    expectDotsOnTheAxis(shot("recall"), l, scrolled, "after a recall");
  }
}

}  // namespace
}  // namespace px
