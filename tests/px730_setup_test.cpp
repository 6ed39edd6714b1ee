// Lockin Setup as a user meets it, in scripted runs of px730: the setup screen on the
// default adaptor and on the monochrome one (with /H) against the same texts drawn in-process;
// and, against la320sim on a pseudo-terminal on the real clock, every item changed on the
// screen and saved in a settings file whose 64 bytes hold what the instrument was set to,
// then that file recalled into a fresh instrument, which the status poll then finds set so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "support/la320sim_process.h"
#include "support/lia_builder.h"
#include "support/region.h"
#include "support/run_program.h"
#include "support/screen_fixture.h"

namespace px {
namespace {

using testing::La320simProcess;
using testing::LiaFields;
using testing::LogEvent;
using testing::Picture;
using testing::RunResult;
using testing::TempFolder;
using testing::TestScreen;

// --- the screen on both adaptors ------------------------------------------------------------

// The title, then the demonstration notice, which any key ends.
const std::string kPastTheNotice = "wait 4\nkey Enter\nwait 1\n";

void drawText(TestScreen& ref, int x, int y, const std::string& text, int style = kStyleNormal) {
  SetTextStyle(ref.p, style);
  DrawText(ref.p, x, y, static_cast<int>(text.size()), text);
  SetTextStyle(ref.p, kStyleNormal);
}

// The setup part as the demonstration instrument's answers make it: reserve Norm ("d" answers
// 1), expand On ("e" answers 1), Rel Off ("a" answers 0), no offset.
void drawSetupPart(TestScreen& ref) {
  GraphicsKit& kit = ref.platform.kit();
  ClearMenuBox(ref.p);
  drawText(ref, 370, 272, "Dyn. Res:");
  drawText(ref, 455, 272, "Norm");
  drawText(ref, 515, 272, "Expand:");
  drawText(ref, 585, 272, "On ");
  drawText(ref, 370, 294, "Rel:");
  drawText(ref, 450, 294, "Off");
  kit.MoveTo(500, 250);
  kit.LineTo(500, 298);
  kit.MoveTo(360, 276);
  kit.LineTo(719, 276);
  kit.MoveTo(360, 298);
  kit.LineTo(719, 298);
  drawText(ref, 482, 330, "<Esc> to Exit");
  drawText(ref, 432, 315, "Type F1 to Use .LIA File");
}

// The device pixels of a text row are the same in the screenshot and on the reference.
::testing::AssertionResult sameRow(const Picture& shot, const TestScreen& ref, int x, int y,
                                   int count) {
  const TestScreen::Span r = ref.textRow(x, x + 9 * count - 1, y);
  for (int py = r.top; py <= r.bottom; ++py)
    for (int px = r.left; px <= r.right; ++px)
      if (shot.at(px, py) != ref.fb().rgbAt(px, py))
        return ::testing::AssertionFailure() << "differs at device pixel " << px << "," << py;
  return ::testing::AssertionSuccess();
}

TEST(Px730Setup, TheSetupScreenOnTheDefaultAndTheMonochromeAdaptorShowsItsTextsAtTheirPlaces) {
  struct Case {
    const char* name;
    std::string adaptorSwitch;
    int adaptor;
    int width, height;
  };
  for (const Case& c : {Case{"default", "", testing::kEga, 640, 350},
                        Case{"monochrome", "/H", testing::kHercules, 720, 348}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder("px730_setup_screen");
    folder.write("PX730.CFG", testing::demoConfig());
    folder.write("run.script", kPastTheNotice +
                                   "key F6\nwait 0.5\nshot setup.png\nkey Up\nwait 0.3\n"
                                   "shot up.png\nkey Esc\nwait 0.5\n");
    std::vector<std::string> args = {"--script", "run.script", "--log", "run.log"};
    if (!c.adaptorSwitch.empty()) args.insert(args.begin(), c.adaptorSwitch);
    const RunResult r = testing::runProgram("px730", args, folder.path());
    ASSERT_EQ(r.status, 0) << r.output;
    testing::expectNoSanitizerReport(r);

    const Picture setup = testing::pictureOf(folder / "setup.png");
    ASSERT_EQ(setup.width, c.width);
    ASSERT_EQ(setup.height, c.height);
    TestScreen ref(testing::kMorning, c.adaptor);
    drawSetupPart(ref);
    EXPECT_TRUE(testing::sameRegion(setup, ref, 361, 251, 718, 346)) << "the setup part";
    // The marker on sensitivity, the first item, over the lower-left box's edge.
    drawText(ref, 1, 294, "\x1A", kStyleHighlight);
    ref.platform.kit().FrameRect(ref.p.screen.lowerLeftBox);
    EXPECT_TRUE(sameRow(setup, ref, 1, 294, 1)) << "the marker";
    drawText(ref, 10, 294, "Sens.=");
    drawText(ref, 72, 294, "5 \xE6V  ");
    EXPECT_TRUE(sameRow(setup, ref, 10, 294, 13));

    // Up: 10 uV, sent and checked.
    drawText(ref, 72, 294, "10 \xE6V ");
    EXPECT_TRUE(sameRow(testing::pictureOf(folder / "up.png"), ref, 10, 294, 13));
    std::vector<std::string> sent;
    for (const LogEvent& e : testing::readLogEvents(folder / "run.log")) {
      if (e.text == "send \"g10\"" || e.text == "send \"y1\"") sent.push_back(e.text);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"send \"g10\"", "send \"y1\""}));
  }
}

// --- against la320sim -----------------------------------------------------------------------

// COM1, drive C, colours as the reference screens have them.
const std::string kCom1Config =
    "    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n";

RunResult runAgainst(const TempFolder& folder, const La320simProcess& sim,
                     const std::string& script) {
  folder.write("PX730.CFG", kCom1Config);
  folder.write("run.script", script);
  return testing::runProgram(
      "px730", {"--script", "run.script", "--clock", "real", "--log", "run.log"}, folder.path(),
      "PX730_COM1=" + testing::shellQuote(sim.link().string()), 60);
}

// The reply logged right after the first send of the command at or after index from.
std::string replyAfter(const std::vector<LogEvent>& log, const std::string& command, size_t from) {
  for (size_t i = from; i + 1 < log.size(); ++i) {
    if (log[i].text != "send \"" + command + "\"") continue;
    for (size_t j = i + 1; j < log.size(); ++j) {
      if (log[j].text.rfind("reply \"", 0) == 0)
        return log[j].text.substr(7, log[j].text.size() - 8);
      if (log[j].text.rfind("send ", 0) == 0) break;
    }
    return "";
  }
  return "";
}

size_t indexOf(const std::vector<LogEvent>& log, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].text == text) return i;
  return log.size();
}

std::string dateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d  ", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return text;
}

TEST(Px730SetupAgainstLa320sim, ItemsChangedOnTheScreenAreSavedAndARecallSetsAFreshInstrument) {
  TempFolder folder("px730_setup_sim");
  std::string script = "wait 3.5\nkey F6\nwait 0.5\n";
  // Up on every item, from sensitivity to Rel.
  for (int i = 1; i <= 10; ++i) script += "key Up\nwait 0.3\nkey Right\nwait 0.2\n";
  script += "key F1\nwait 0.3\nkey F2\nwait 0.3\ntype SIM1\nkey Enter\nwait 3\n";
  const std::string dayBefore = dateToday();
  {
    La320simProcess sim(PX730_BIN_DIR, folder / "lockin");
    ASSERT_TRUE(sim.ready()) << "la320sim must be built beside px730";
    const RunResult r = runAgainst(folder, sim, script);
    ASSERT_EQ(r.status, 0) << r.output;
    testing::expectNoSanitizerReport(r);
  }
  const std::vector<LogEvent> saving = testing::readLogEvents(folder / "run.log");
  const size_t f6 = indexOf(saving, "key F6");
  ASSERT_LT(f6, saving.size());
  // Each change went out: the simulator starts at 10 mV, 0 degrees, TC1 0.1 s, TC2 none,
  // filters out, reserve Norm, expand and Rel off.
  for (const char* c : {"g20", "p0.1", "t1,6", "t2,1", "b1", "l1,1", "l2,1", "d2", "e1", "a1"})
    EXPECT_LT(indexOf(saving, "send \"" + std::string(c) + "\"", f6), saving.size()) << c;

  ASSERT_TRUE(folder.exists("SIM1.lia"));
  const std::string bytes = folder.read("SIM1.lia");
  ASSERT_EQ(bytes.size(), 64u);
  const LiaFields f = testing::readLia(bytes);
  EXPECT_EQ(f.sensitivity, 20);
  EXPECT_NEAR(f.phase, 0.1f, 1e-6f);
  EXPECT_EQ(f.tc1, 6);
  EXPECT_EQ(f.tc2, 2);
  EXPECT_EQ(f.bandpass, 1);
  EXPECT_EQ(f.lineFilter, 1);
  EXPECT_EQ(f.lineFilter2, 1);
  EXPECT_EQ(f.dynamicReserve, 3);
  EXPECT_EQ(f.expand, 2);
  EXPECT_EQ(f.rel, 2);
  // The offset: the output read just before Rel went on.
  const std::string output = replyAfter(saving, "q", indexOf(saving, "send \"e1\""));
  EXPECT_FLOAT_EQ(f.offset, std::strtof(output.c_str(), nullptr)) << output;
  const std::string dayAfter = dateToday();
  EXPECT_TRUE(f.saveDate == dayBefore || f.saveDate == dayAfter) << f.saveDate;
  EXPECT_EQ(f.saveTime.substr(8), "  ");
  // What the instrument answered: S, M, R as it starts, O 1 with Rel on, and its offset text.
  EXPECT_EQ(f.sValue, 0);
  EXPECT_EQ(f.oValue, 1);
  EXPECT_EQ(f.mValue, 0);
  EXPECT_EQ(f.rValue, 0);
  const std::string offsetReply = replyAfter(saving, "S1;q;S0", f6);
  ASSERT_FALSE(offsetReply.empty());
  EXPECT_EQ(f.offsetText, (offsetReply + std::string(10, ' ')).substr(0, 10));

  // A fresh instrument, the file recalled, then the poll's rounds.
  std::filesystem::rename(folder / "run.log", folder / "saving.log");
  {
    La320simProcess sim(PX730_BIN_DIR, folder / "lockin");
    ASSERT_TRUE(sim.ready());
    const RunResult r = runAgainst(
        folder, sim,
        "wait 3.5\nkey F6\nwait 0.5\nkey F1\nwait 0.3\nkey F1\nwait 0.3\ntype sim1\nkey Enter\n"
        "wait 3.5\nshot recalled.png\nkey Esc\nwait 3\n");
    ASSERT_EQ(r.status, 0) << r.output;
    testing::expectNoSanitizerReport(r);
  }
  const std::vector<LogEvent> recall = testing::readLogEvents(folder / "run.log");
  const size_t enter = indexOf(recall, "key Enter");
  ASSERT_LT(enter, recall.size());
  std::vector<std::string> sent;
  for (size_t i = enter + 1; i < recall.size() && sent.size() < 14; ++i)
    if (recall[i].text.rfind("send ", 0) == 0) sent.push_back(recall[i].text);
  const std::vector<std::string> expected = {
      "send \"g20\"",
      "send \"p0.1\"",
      "send \"t1,6\"",
      "send \"t2,1\"",
      "send \"b1\"",
      "send \"l1,1\"",
      "send \"l2,1\"",
      "send \"d2\"",
      "send \"e1\"",
      "send \"a1\"",
      "send \"n0\"",
      "send \"m0\"",
      "send \"r0\"",
      "send \"O1," + offsetReply.substr(0, std::min<size_t>(10, offsetReply.size())) + "\""};
  EXPECT_EQ(sent, expected);
  // The poll after it finds the instrument set as the file says.
  const size_t esc = indexOf(recall, "key Esc");
  const struct {
    const char* query;
    const char* reply;
  } polled[] = {{"g", "20"}, {"t1", "6"}, {"t2", "1"}, {"b", "1"}, {"l1", "1"},
                {"l2", "1"}, {"d", "2"},  {"e", "1"},  {"a", "1"}, {"p", "0.1"}};
  for (const auto& q : polled) EXPECT_EQ(replyAfter(recall, q.query, esc), q.reply) << q.query;
}

}  // namespace
}  // namespace px
