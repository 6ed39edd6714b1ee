// The text screen an ending leaves in the window: the console's lines as the PC showed them
// after the graphics ended (80 x 25 cells of the 14-row PC font), and when the platform shows
// it: after a window was open, only when the ending was kept in view, with the lines written
// since the graphics ended, until a key or a close request.
#include "platform/kit/text_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/font.h"
#include "platform/platform.h"

namespace px {
namespace {

// True when the 8 x 14 cell at (column, row) of the picture shows the glyph of code.
bool cellShows(const Framebuffer& fb, int column, int row, uint8_t code) {
  const uint8_t* glyph = glyphRows(code, 14);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool ink = (glyph[y] >> (7 - x)) & 1;
      const uint8_t c = fb.at(column * 8 + x, row * 14 + y);
      if (ink != (c == kTextForeground)) return false;
      if (!ink && c != kTextBackground) return false;
    }
  }
  return true;
}

TEST(TextScreen, ShowsEachLineFromTheTopInThePcFontLightGreyOnBlack) {
  const Framebuffer fb = renderTextScreen({"Lost!", "", " C:RESCUE01.LID"});
  ASSERT_EQ(fb.width, 640);
  ASSERT_EQ(fb.height, 350);
  EXPECT_EQ(fb.palette[kTextForeground], 0xAAAAAAu);
  EXPECT_EQ(fb.palette[kTextBackground], 0x000000u);
  const char* first = "Lost!";
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(cellShows(fb, c, 0, static_cast<uint8_t>(first[c]))) << c;
  for (int c = 0; c < 80; ++c) EXPECT_TRUE(cellShows(fb, c, 1, ' ')) << "row 1 is blank";
  EXPECT_TRUE(cellShows(fb, 0, 2, ' '));
  EXPECT_TRUE(cellShows(fb, 1, 2, 'C'));
  EXPECT_TRUE(cellShows(fb, 15, 2, ' '));
  for (int r = 3; r < 25; ++r) EXPECT_TRUE(cellShows(fb, 0, r, ' ')) << r;
}

TEST(TextScreen, WrapsLongLinesKeepsTheLastRowsAndShowsCharactersInTheirPcCodes) {
  struct Case {
    const char* given;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
  };
  const std::string eighty(80, 'a');
  std::vector<std::string> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back("line " + std::to_string(i));
  std::vector<std::string> lastTwentyFive(thirty.begin() + 5, thirty.end());
  const Case cases[] = {
      {"a line of exactly 80", {eighty}, {eighty}},
      {"a line of 85 goes on in the next row", {eighty + "bcdef"}, {eighty, "bcdef"}},
      {"an empty line is a row", {"", "x"}, {"", "x"}},
      {"30 lines leave the last 25", thirty, lastTwentyFive},
      // e-acute is 82h, the degree sign F8h, mu E6h; an arrow the PC has not is "?"
      {"UTF-8 in the PC's codes",
       {"caf\xC3\xA9 20\xC2\xB0 5\xC2\xB5V \xE2\x87\x92"},
       {"caf\x82 20\xF8 5\xE6V ?"}},
      {"a tab up to the next eighth column", {"ab\tc"}, {"ab      c"}},
      {"a byte that is no UTF-8",
       {"a\xFF"
        "b"},
       {"a?b"}},
      {"a character cut short at the end", {"a\xC3"}, {"a?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(textScreenRows(c.lines), c.rows);
  }
  const Framebuffer fb = renderTextScreen({"caf\xC3\xA9"});
  EXPECT_TRUE(cellShows(fb, 3, 0, 0x82));
}

// --- when the platform shows it --------------------------------------------------------

struct EndingRecord {
  int opens = 0, closes = 0, messages = 0;
  std::vector<Framebuffer> presented;
  std::string title;
  int pumpsUntilKey = -1;  // the pump that brings a key (-1: none)
  int pumps = 0;
};

class EndingBackend final : public Backend {
 public:
  explicit EndingBackend(EndingRecord& r) : r_(r) {}
  bool open(const std::string& title, int, int, std::string&) override {
    ++r_.opens;
    r_.title = title;
    return true;
  }
  void present(const Framebuffer& fb, const std::vector<PixelRect>&) override {
    r_.presented.push_back(fb);
  }
  void pumpEvents(KeyBuffer& keys, bool&) override {
    if (++r_.pumps == r_.pumpsUntilKey) keys.push({' ', 0x39});
  }
  void waitEvents(double) override {}
  void tone(double, double) override {}
  void setTitle(const std::string& title) override { r_.title = title; }
  void close() override { ++r_.closes; }
  bool seenByAPerson() const override { return true; }
  void showMessage(const std::string&, const std::string&) override { ++r_.messages; }

 private:
  EndingRecord& r_;
};

class EndingTest : public ::testing::Test {
 protected:
  // A normal run (no script) whose window opened for the graphics and closed again.
  void startAndEndGraphics() {
    platform = std::make_unique<Platform>("PX730", "", makeRealClock(),
                                          std::make_unique<EndingBackend>(record), nullptr);
    platform->console(" IBM Enhanced Graphics Adaptor, 640x350 16-color");
    platform->kit().StartGraphics(0);
    platform->yield();
    ASSERT_EQ(record.opens, 1);
    platform->console("a line while the graphics are on");
    platform->kit().StopGraphics();
  }
  EndingRecord record;
  std::unique_ptr<Platform> platform;
};

TEST_F(EndingTest, AnEndingKeptInViewShowsTheLinesSinceTheGraphicsUntilAKey) {
  startAndEndGraphics();
  platform->keepEndingInView();
  platform->console("Communication with the LA320 has been lost!");
  platform->console("PX730: the unsaved samples were written to C:RESCUE01.LID");
  EXPECT_EQ(
      platform->endingLines(),
      (std::vector<std::string>{"Communication with the LA320 has been lost!",
                                "PX730: the unsaved samples were written to C:RESCUE01.LID"}));
  const size_t before = record.presented.size();
  record.pumpsUntilKey = record.pumps + 3;
  platform->showEnding(1);
  ASSERT_EQ(record.presented.size(), before + 1);
  const Framebuffer& screen = record.presented.back();
  ASSERT_EQ(screen.width, 640);
  EXPECT_TRUE(cellShows(screen, 0, 0, 'C'));
  EXPECT_TRUE(cellShows(screen, 0, 1, 'P'));
  EXPECT_TRUE(cellShows(screen, 0, 2, ' '));
  EXPECT_EQ(record.pumps, record.pumpsUntilKey) << "held until the key came";
  EXPECT_EQ(record.title, "PX730 - ended: press a key to close");
  EXPECT_EQ(record.messages, 0);
}

TEST_F(EndingTest, AnOrdinaryEndOrAScriptedRunShowsNothing) {
  startAndEndGraphics();
  platform->console("End of PX730 Program");
  const size_t before = record.presented.size();
  platform->showEnding(0);
  EXPECT_EQ(record.presented.size(), before) << "not kept in view";

  // A scripted run keeps its ending on the console only.
  EndingRecord scripted;
  auto script = std::make_unique<Script>();
  std::string error;
  ASSERT_TRUE(script->parse("wait 1\n", error)) << error;
  Platform run("PX730", "", makeVirtualClock({2026, 12, 30, 9, 0, 0, 0}),
               std::make_unique<EndingBackend>(scripted), std::move(script));
  run.kit().StartGraphics(0);
  run.yield();
  run.kit().StopGraphics();
  run.keepEndingInView();
  run.console("Communication with the LA320 has been lost!");
  const size_t shown = scripted.presented.size();
  run.showEnding(1);
  EXPECT_EQ(scripted.presented.size(), shown);
  EXPECT_EQ(scripted.messages, 0);
}

}  // namespace
}  // namespace px
