// PX7CFG: the number entry's conversion, the drawn texts and diagram (pixels on a kit of
// its own), and scripted runs of the built program checked by the file it leaves, its
// console lines, its event log and its screen, and by PX730 starting on that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "config_tool/dialogue_widgets.h"
#include "config_tool/path_diagram.h"
#include "config_tool/screen_text.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace px {
namespace {

// --- number entry conversion -----------------------------------------------------------

struct ConversionCase {
  const char* text;
  EntryOutcome outcome;
  int16_t value;  // the value afterwards, starting from 99
};

// The fixture holds no state of its own; it exists to give the rows below a suite name and to hand
// each one to the test through GetParam().
class EntryConversion : public ::testing::TestWithParam<ConversionCase> {};

// The value starts at 99, which no entered row yields, so a conversion that wrote nothing cannot
// pass for one that wrote the right number, and a refused text that still touched the value is
// caught as well.
TEST_P(EntryConversion, GivenTypedTextWhenReadThenTruncatedOrLeftAlone) {
  int16_t value = 99;
  EXPECT_EQ(convertEntryText(GetParam().text, value), GetParam().outcome);
  EXPECT_EQ(value, GetParam().value);
}

// The rows pin the edges of the conversion. "-3.7" gives -3, so the fraction is cut towards zero,
// where rounding down would give -4. "40000" is a readable number but lies above 32767, the
// largest int16_t; it has to be refused, because narrowing it would leave -25536 in the value.
INSTANTIATE_TEST_SUITE_P(Texts, EntryConversion,
                         ::testing::Values(ConversionCase{"7", EntryOutcome::kEntered, 7},
                                           ConversionCase{"7.9", EntryOutcome::kEntered, 7},
                                           ConversionCase{"-3.7", EntryOutcome::kEntered, -3},
                                           ConversionCase{"1 5", EntryOutcome::kEntered,
                                                          15},  // blanks ignored
                                           ConversionCase{"3.0E1", EntryOutcome::kEntered, 30},
                                           ConversionCase{"", EntryOutcome::kEmpty, 99},
                                           ConversionCase{"     ", EntryOutcome::kEmpty, 99},
                                           ConversionCase{"abc", EntryOutcome::kUnreadable, 99},
                                           ConversionCase{"40000", EntryOutcome::kUnreadable, 99}));

// --- texts and diagram, on an EGA screen without mapping (drawing space = device pixels) -

class DrawnScreen : public ::testing::Test {
 protected:
  // Both kits get the same start and the same cleared background, so any later difference between
  // their framebuffers comes from what a test drew. Clearing to colour 0 also gives countColored
  // its meaning of "something drawn". If the graphics fail to start, the fatal assertion here
  // keeps the test body from running.
  void SetUp() override {
    for (GraphicsKit* kit : {&kit_, &expected_}) {
      ASSERT_EQ(kit->StartGraphics(-560), 0);
      Rect all;
      kit->GetScreenRect(all);
      kit->SetBackColor(0);
      kit->EraseRect(all);
    }
  }
  // This hands out a reference to the framebuffer's own pixels, which change with further drawing.
  // A test that wants to compare against an earlier state must copy them first, as the marker test
  // does with its `before`.
  const std::vector<uint8_t>& pixels(const GraphicsKit& kit) { return kit.framebuffer().pixels; }
  // Counts pixels in a rectangle whose four edges all belong to it. With no colour given it counts
  // everything that is not background 0. The right and bottom edges are clipped to the
  // framebuffer, so callers may pass drawing-space limits such as 719; the left and top edges are
  // not clipped and must be zero or more.
  int countColored(int l, int t, int r, int b, int color = -1) {
    const Framebuffer& fb = kit_.framebuffer();
    int n = 0;
    for (int y = t; y <= std::min(b, fb.height - 1); ++y)
      for (int x = l; x <= std::min(r, fb.width - 1); ++x) {
        const int p = fb.at(x, y);
        n += color < 0 ? p != 0 : p == color;
      }
    return n;
  }
  // Tests draw the code in question on kit_ and the wanted picture on expected_, then compare the
  // two pixel by pixel. countColored looks at kit_ alone.
  GraphicsKit kit_, expected_;
  DialogueColors colors_;
};

// The expected side is drawn by the same class, with the second combination left off and the
// changed wording passed in. The test therefore checks the substitution and its position, not the
// shape of the letters. The last row names no model and must come out unchanged.
TEST_F(DrawnScreen, SecondCombinationDrawsAFourOverEveryPx730AndLa320) {
  const struct {
    const char* shown;
    const char* reads;
  } cases[] = {
      {"This program creates the file PX730.CFG", "This program creates the file PX740.CFG"},
      {"as the PX730.EXE file before running PX730.",
       "as the PX740.EXE file before running PX740."},
      {"(SW2 on the Back Panel of the LA320 Should be All UP)",
       "(SW2 on the Back Panel of the LA340 Should be All UP)"},
      {"This file must on the same drive and directory",
       "This file must on the same drive and directory"},
  };
  ScreenText text(kit_, colors_), plain(expected_, colors_);
  text.setSecondCombination(true);
  int y = 20;
  for (const auto& c : cases) {
    // Each row is drawn plain at y and highlighted 14 lower and 20 further right, then y moves on
    // by 40, so the eight texts start at separate places. One comparison of the whole screen after
    // the loop then covers them all, stray pixels included.
    text.draw(10, y, c.shown);
    plain.draw(10, y, c.reads);
    text.drawHighlighted(30, y + 14, c.shown);
    plain.drawHighlighted(30, y + 14, c.reads);
    y += 40;
  }
  EXPECT_EQ(pixels(kit_), pixels(expected_));
}

// Two rules are checked on one screen. With the first combination, draw() gives the same pixels as
// drawLiteral() in the normal colour. With the second one switched on, drawLiteral() still shows
// LA320 and PX730 as passed, which is what a text naming both combinations needs.
TEST_F(DrawnScreen, FirstCombinationAndLiteralTextsStayAsTheyStand) {
  ScreenText first(kit_, colors_), plain(expected_, colors_);
  first.draw(10, 30, "Writing PX730.CFG");
  plain.drawLiteral(10, 30, "Writing PX730.CFG", colors_.normal);
  first.setSecondCombination(true);
  first.drawLiteral(10, 60, "F1 = LA320-PX730", colors_.normal);
  plain.drawLiteral(10, 60, "F1 = LA320-PX730", colors_.normal);
  EXPECT_EQ(pixels(kit_), pixels(expected_));
}

// The snapshot is taken after the diagram is drawn and before any marker. Hiding a marker has to
// restore exactly that picture, so erasing to plain background over a line of the diagram would
// fail. Since each pass ends back at the snapshot, the next path starts from an unmarked diagram.
TEST_F(DrawnScreen, MarkerShowsInTheHighlightColourAndLeavesNoTraceWhenMoved) {
  ScreenText text(kit_, colors_);
  drawPathDiagram(kit_, text);
  const std::vector<uint8_t> before = pixels(kit_);
  const int markerY[3] = {170, 235, 310};
  for (int path = 1; path <= 3; ++path) {
    drawPathMarker(kit_, colors_, path, true);
    const int y = markerY[path - 1];
    // The box checked is 9 pixels wide and 18 high around the marker's line; for path 1, with y
    // 170, it runs from row 156 to row 173. Asking for more than 10 highlight pixels rather than
    // an exact shape leaves the marker's drawing free to change a little.
    EXPECT_GT(countColored(350, y - 14, 358, y + 3, colors_.highlight), 10) << "path " << path;
    drawPathMarker(kit_, colors_, path, false);
    EXPECT_EQ(pixels(kit_), before) << "path " << path;
  }
}

// The screen is erased before each path, because pixels left by the path before would count
// against this one. The first check must come along with the two zero counts: a drawing routine
// that did nothing would pass those two by itself.
TEST_F(DrawnScreen, ChosenConnectionKeepsClearOfTheLaterScreensTextsAndBoxes) {
  for (LinkPath path :
       {LinkPath::kRs232, LinkPath::kNational, LinkPath::kCapital, LinkPath::kDemonstration}) {
    Rect all;
    kit_.GetScreenRect(all);
    kit_.EraseRect(all);
    ScreenText text(kit_, colors_);
    drawChosenPath(kit_, text, path);
    const int p = static_cast<int>(path);
    EXPECT_GT(countColored(0, 0, 719, 347), 500) << "path " << p;    // something is drawn
    EXPECT_EQ(countColored(0, 0, 719, 216), 0) << "path " << p;      // texts and address boxes
    EXPECT_EQ(countColored(440, 262, 719, 300), 0) << "path " << p;  // the drive box
  }
}

// --- scripted runs of the program ------------------------------------------------------

using Lines = std::vector<std::string>;

// Joins pieces of a script. The left side is taken by value and extended, so shared constants such
// as kStart are copied and stay as they are when a case is built from them.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Title, the first combination, the notice.
const Lines kStart = {"key Enter", "key F1", "key Enter"};
// RS-232 (the path highlighted at first), the COM answer, the reminder screen.
Lines serial(const std::string& answer) {
  return {"key Enter", "type " + answer, "key Enter", "key Enter"};
}
// The drive screen opens with A highlighted, so Enter alone takes it, and B and C are one and two
// steps to the right. Each of these ends with the Enter that finishes the dialogue, so they belong
// at the end of a script.
const Lines kDriveA = {"key Enter"};
const Lines kDriveB = {"key Right", "key Enter"};
const Lines kDriveC = {"key Right x2", "key Enter"};
const Lines kDriveD = {"key Left", "key Enter"};  // wraps from A
// An empty answer is just Enter.
Lines answer(const std::string& typed) {
  // An empty answer leaves out the "type" line altogether, so the program sees a bare Enter in an
  // untouched field. The cases use this to test what an entry does when nothing was typed.
  if (typed.empty()) return {"key Enter"};
  return {"type " + typed, "key Enter"};
}
// Capital Equipment, chip answer, computer address, lock-in address.
Lines capital(const std::string& chip, const std::string& computer, const std::string& lockin) {
  // The two Down steps count from RS-232, which is highlighted when the path screen opens. The
  // answers must come in this order, since a script has no means of telling which prompt it is
  // feeding.
  return Lines{"key Down x2", "key Enter"} + answer(chip) + answer(computer) + answer(lockin);
}
// This path asks for no computer address, so its second field in the file stays 0, and the answer
// after the card type goes to the lock-in's address.
Lines national(const std::string& type, const std::string& lockin) {
  return Lines{"key Down", "key Enter"} + answer(type) + answer(lockin);
}

// The second record as written on every path but the National one. There the third column takes
// the card's port base and the fourth its type, so those cases spell the record out themselves.
const std::string kRecord2 = "49152  696    0    0\r\n";
// The colours record of a run on the default adaptor. The case run with /H has a different one and
// carries it in its own text.
const std::string kColors = "    0   15   10   11   14\r\n";

// One line of the event log: the time in seconds from its start, and the rest of the line as it
// stands.
struct LogEvent {
  double seconds;
  std::string what;
};

class Px7cfgRun : public ::testing::Test {
 protected:
  // The script and the log are named without a folder because the program runs inside the
  // temporary one, where the configuration file lands too. Extra arguments go after the fixed
  // ones. A second call in one test overwrites the script of the first.
  testing::RunResult run(const Lines& lines, Lines args = {}) {
    std::string script;
    for (const auto& l : lines) script += l + "\n";
    folder_.write("run.script", script);
    args = Lines{"--script", "run.script", "--log", "run.log"} + args;
    return testing::runProgram("px7cfg", args, folder_.path());
  }
  // Splits each line at its first blank, so a text with blanks of its own, such as "console End of
  // PX7CFG", stays whole. Lines without a blank are skipped. A first word that is not a number
  // makes std::stod throw, which fails the test instead of giving a wrong time.
  std::vector<LogEvent> log(const std::string& name = "run.log") const {
    std::vector<LogEvent> events;
    std::istringstream in(folder_.read(name));
    std::string line;
    while (std::getline(in, line)) {
      const size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      events.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
    }
    return events;
  }
  testing::TempFolder folder_{"px7cfg_test"};
};

// One full dialogue and the exact bytes it must leave, carriage returns included. fileName is the
// file expected; the test derives the one that must be absent from it.
struct DialogueCase {
  const char* name;
  Lines lines;
  Lines args;
  const char* fileName;
  std::string bytes;
};

class Px7cfgDialogue : public Px7cfgRun, public ::testing::WithParamInterface<DialogueCase> {};

// Compares the whole file, so column widths, line ends and the drive letter placed straight after
// the fourth field all count. For lock-in address 7 the third and fourth fields are 64 + 7 = 71
// and 32 + 7 = 39.
TEST_P(Px7cfgDialogue, GivenTheAnswersWhenTheDialogueEndsThenTheFileHoldsThem) {
  const DialogueCase& c = GetParam();
  const testing::RunResult r = run(c.lines, c.args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("End of PX7CFG"), std::string::npos) << r.output;
  ASSERT_TRUE(folder_.exists(c.fileName)) << r.output;
  EXPECT_EQ(folder_.read(c.fileName), c.bytes);
  // The two combinations write different files, and a run must leave just its own. A program that
  // wrote both would pass the byte comparison above and fail here.
  const char* other = std::string(c.fileName) == "PX730.CFG" ? "PX740.CFG" : "PX730.CFG";
  EXPECT_FALSE(folder_.exists(other));
}

// The first field tells the connection: 1 and 6 for the two COM ports, 2 for National, 3 and 5 for
// Capital with chip answers 0 and 1, 4 for the demonstration. Several rows check what odd answers
// fall back to: COM answer 3 counts as 1, chip answer 7 as 0, and an empty card type as 0.
// National types 0, 1 and 2 give port bases 696, 737 and 640, and type 5 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Paths, Px7cfgDialogue,
    ::testing::Values(
        DialogueCase{"Com1DriveC",
                     kStart + serial("1") + kDriveC,
                     {},
                     "PX730.CFG",
                     "    1    0    0    0C\r\n" + kRecord2 + kColors},
        DialogueCase{"Com2",
                     kStart + serial("2") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    6    0    0    0A\r\n" + kRecord2 + kColors},
        DialogueCase{"ComAnswer3IsCom1DriveWrapsToD",
                     kStart + serial("3") + kDriveD,
                     {},
                     "PX730.CFG",
                     "    1    0    0    0D\r\n" + kRecord2 + kColors},
        DialogueCase{"EscAtComQuestionOnlyLeavesTheAnswer",
                     kStart + Lines{"key Enter", "key Esc", "key Enter"} + kDriveB,
                     {},
                     "PX730.CFG",
                     "    1    0    0    0B\r\n" + kRecord2 + kColors},
        DialogueCase{
            "BackspaceTakesBackATypedCharacter",
            kStart +
                Lines{"key Enter", "type 1", "key Backspace", "type 2", "key Enter", "key Enter"} +
                kDriveA,
            {},
            "PX730.CFG",
            "    6    0    0    0A\r\n" + kRecord2 + kColors},
        DialogueCase{"EscAtCombinationIsIgnored",
                     Lines{"key Enter", "key Esc", "key F1", "key Enter"} + serial("1") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    1    0    0    0A\r\n" + kRecord2 + kColors},
        DialogueCase{"NationalPc2",
                     kStart + national("0", "7") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    2    0   71   39A\r\n49152  696  696    0\r\n" + kColors},
        DialogueCase{"NationalPc2a",
                     kStart + national("1", "7") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    2    0   71   39A\r\n49152  696  737    1\r\n" + kColors},
        DialogueCase{"NationalPc3",
                     kStart + national("2", "30") + kDriveB,
                     {},
                     "PX730.CFG",
                     "    2    0   94   62B\r\n49152  696  640    2\r\n" + kColors},
        DialogueCase{"NationalType5HasNoPortBase",
                     kStart + national("5", "1") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    2    0   65   33A\r\n49152  696    0    5\r\n" + kColors},
        DialogueCase{"NationalEmptyTypeIsPc2",
                     kStart + national("", "7") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    2    0   71   39A\r\n49152  696  696    0\r\n" + kColors},
        DialogueCase{"CapitalTms9914",
                     kStart + capital("0", "21", "7") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    3   21   71   39A\r\n" + kRecord2 + kColors},
        DialogueCase{"CapitalNec7210ReachedByUpWrap",
                     kStart +
                         Lines{"key Up", "key Enter", "type 1", "key Enter", "type 0", "key Enter",
                               "type 30", "key Enter"} +
                         kDriveC,
                     {},
                     "PX730.CFG",
                     "    5    0   94   62C\r\n" + kRecord2 + kColors},
        DialogueCase{"CapitalChipAnswer7KeepsTms",
                     kStart + capital("7", "3", "4") + kDriveA,
                     {},
                     "PX730.CFG",
                     "    3    3   68   36A\r\n" + kRecord2 + kColors},
        DialogueCase{"InvalidAddressesAreAskedAgain",
                     kStart +
                         Lines{"key Down x2", "key Enter", "type 0", "key Enter",  //
                               "type 31", "key Enter", "type 5", "key Enter",      // computer
                               "type 0", "key Enter", "type 31", "key Enter",      // lock-in
                               "type 9", "key Enter"} +
                         kDriveA,
                     {},
                     "PX730.CFG",
                     "    3    5   73   41A\r\n" + kRecord2 + kColors},
        // "abc" and an empty entry keep the rejected 31; F1 first enters nothing, so the
        // lock-in's address is still 0; 7.9 is truncated.
        DialogueCase{"UnreadableEmptyAndF1KeepTheValue",
                     kStart +
                         Lines{"key Down x2", "key Enter", "type 0", "key Enter", "type 31",
                               "key Enter", "type abc", "key Enter", "key Enter", "type 12",
                               "key Enter", "key F1", "type 7.9", "key Enter"} +
                         kDriveA,
                     {},
                     "PX730.CFG",
                     "    3   12   71   39A\r\n" + kRecord2 + kColors},
        DialogueCase{"Demonstration",
                     kStart + Lines{"key F1", "key Enter"} + kDriveB,
                     {},
                     "PX730.CFG",
                     "    4    0    0    0B\r\n" + kRecord2 + kColors},
        DialogueCase{"SecondCombinationWritesPx740",
                     Lines{"key Enter", "key F2", "key Enter"} + serial("2") + kDriveA,
                     {},
                     "PX740.CFG",
                     "    6    0    0    0A\r\n" + kRecord2 + kColors},
        DialogueCase{"MonochromeDisplayColours",
                     kStart + serial("1") + kDriveA,
                     {"/H"},
                     "PX730.CFG",
                     "    1    0    0    0A\r\n" + kRecord2 + "    0    1    1    1    1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines after the Esc matter as much as the Esc itself: they would carry the dialogue through
// to a written file if the program went on, so a missed Esc shows up as a file and as later keys
// in the log.
struct EscCase {
  const char* name;
  Lines lines;  // an Esc that ends the dialogue, then keys that would finish it
};

class Px7cfgEsc : public Px7cfgRun, public ::testing::WithParamInterface<EscCase> {};

// A missing file alone could also mean that the program got stuck at a prompt, so the log is read
// too. The last key taken must be the Esc, although the script held more. Without any logged key
// the string stays empty and the check fails.
TEST_P(Px7cfgEsc, GivenEscWhereItEndsTheProgramThenNothingIsWritten) {
  const testing::RunResult r = run(GetParam().lines);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(folder_.exists("PX730.CFG"));
  EXPECT_EQ(r.output.find("End of PX7CFG"), std::string::npos) << r.output;
  // The program ended at the Esc: it took no key after it.
  std::string lastKey;
  for (const LogEvent& e : log())
    if (e.what.rfind("key ", 0) == 0) lastKey = e.what;
  EXPECT_EQ(lastKey, "key Esc");
}

// Esc does not end the program at every screen. At the combination it is ignored and at the COM
// question it closes just that entry; both are covered among the dialogue cases. Here "ChipAnswer"
// presses it with a character already typed, and "LockinAddressRetry" presses it at the prompt
// that returns after a refused 0. Both must end the program.
INSTANTIATE_TEST_SUITE_P(
    Steps, Px7cfgEsc,
    ::testing::Values(
        EscCase{"Title", Lines{"key Esc"} + kStart + serial("1") + kDriveA},
        EscCase{"Notice",
                Lines{"key Enter", "key F1", "key Esc", "key Enter"} + serial("1") + kDriveA},
        EscCase{"PathSelection", kStart + Lines{"key Esc"} + serial("1") + kDriveA},
        EscCase{
            "SerialReminder",
            kStart + Lines{"key Enter", "type 1", "key Enter", "key Esc", "key Enter"} + kDriveA},
        EscCase{"ChipAnswer", kStart +
                                  Lines{"key Down x2", "key Enter", "type 1", "key Esc", "type 1",
                                        "key Enter", "type 5", "key Enter", "type 7", "key Enter"} +
                                  kDriveA},
        EscCase{"ComputerAddress",
                kStart +
                    Lines{"key Down x2", "key Enter", "type 1", "key Enter", "key Esc", "type 5",
                          "key Enter", "type 7", "key Enter"} +
                    kDriveA},
        EscCase{"LockinAddress", kStart +
                                     Lines{"key Down", "key Enter", "type 0", "key Enter",
                                           "key Esc", "type 7", "key Enter"} +
                                     kDriveA},
        EscCase{"LockinAddressRetry",
                kStart +
                    Lines{"key Down x2", "key Enter", "type 0", "key Enter", "type 4", "key Enter",
                          "type 0", "key Enter", "key Esc", "type 7", "key Enter"} +
                    kDriveA},
        EscCase{"DemonstrationNotice", kStart + Lines{"key F1", "key Esc", "key Enter"} + kDriveA},
        EscCase{"Drive", kStart + serial("1") + Lines{"key Right", "key Esc", "key Enter"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The script stops with the drive screen up and A highlighted. Running out of keys must not count
// as accepting that choice, so no file may appear, yet the run still ends with status 0.
TEST_F(Px7cfgRun, GivenTheScriptEndsMidDialogueThenNothingIsWritten) {
  const testing::RunResult r = run(kStart + serial("1"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(folder_.exists("PX730.CFG"));
  EXPECT_EQ(r.output.find("End of PX7CFG"), std::string::npos);
}

TEST_F(Px7cfgRun, GivenTheFileCannotBeWrittenThenTheReasonIsShownAndStatusIs1) {
  // A folder that already has the file's name makes opening it for writing fail, whatever rights
  // the user running the tests has. Taking away write permission would not stop an administrator.
  std::filesystem::create_directory(folder_ / "PX740.CFG");
  const testing::RunResult r =
      run(Lines{"key Enter", "key F2", "key Enter"} + serial("1") + kDriveA);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("PX7CFG: cannot write PX740.CFG: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("End of PX7CFG"), std::string::npos);
  // The obstacle must still be there afterwards, which shows that the program did not remove it to
  // make room for its file.
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "PX740.CFG"));
}

// The pause after "DONE" lasts a second by the BIOS count, also when the count passes
// 65535 (just after 00:59:59) or starts again at midnight.
class Px7cfgPause : public Px7cfgRun, public ::testing::WithParamInterface<const char*> {};

// Measures from the last beep in the log to the closing console line. The BIOS count runs at about
// 18.2 ticks a second, so at 00:59:59 it stands near 65525 and passes 65535 within the pause. A
// wait that compared the count in 16 bits, or took no account of the restart at midnight, would
// end too early or hang in one of these runs.
TEST_P(Px7cfgPause, GivenAStartTimeThenTheFinalPauseLastsASecond) {
  const testing::RunResult r = run(kStart + serial("1") + kDriveA, {"--start", GetParam()});
  ASSERT_EQ(r.status, 0) << r.output;
  double lastBeep = -1, end = -1;
  for (const LogEvent& e : log()) {
    if (e.what == "beep") lastBeep = e.seconds;
    if (e.what == "console End of PX7CFG") end = e.seconds;
  }
  ASSERT_GE(lastBeep, 0);
  ASSERT_GE(end, 0);
  // A tenth of a second of beep, then 18 ticks counted from within the first one.
  EXPECT_GE(end - lastBeep, 1.0);
  // The 18 ticks last about 0.99 s, or 0.93 s if the first is nearly over when counting starts.
  // With the tenth of a second of beep that makes roughly 1.03 to 1.09 s, which leaves a small
  // margin on both sides of the limits.
  EXPECT_LE(end - lastBeep, 1.15);
}

INSTANTIATE_TEST_SUITE_P(Starts, Px7cfgPause,
                         ::testing::Values("2026-12-30T09:00:00", "2026-12-30T00:59:59",
                                           "2026-12-30T23:59:59"));

// The 6 follows the refused 31 at once in the script. It must be kept until the second is over and
// then go to the computer address prompt. Had it been lost, the 7 would have been taken for the
// computer's address and the file would differ.
TEST_F(Px7cfgRun, GivenAnInvalidAddressThenASecondPassesBeforeTheNextKeyIsTaken) {
  run(kStart + capital("0", "31", "6") + Lines{"type 7", "key Enter"} + kDriveA);
  EXPECT_EQ(folder_.read("PX730.CFG"), "    3    6   71   39A\r\n" + kRecord2 + kColors);
  const std::vector<LogEvent> events = log();
  double invalidBeep = -1, retryKey = -1;
  // The loop stops at the first "key 6", so invalidBeep is the latest beep before that key and not
  // one from a later screen.
  for (size_t i = 0; i < events.size() && retryKey < 0; ++i) {
    if (events[i].what == "beep") invalidBeep = events[i].seconds;
    if (events[i].what == "key 6") retryKey = events[i].seconds;
  }
  ASSERT_GE(retryKey, 0);
  EXPECT_GE(retryKey - invalidBeep, 1.0);
}

// --- refused entries --------------------------------------------------------------------

// The colour at a drawing-space position on the 640 x 350 default adaptor.
uint32_t egaAt(const testing::Picture& p, int x, int y) {
  // Multiplies before dividing, since the integer quotient 640 / 720 would be 0. For example (490,
  // 140) becomes device pixel (435, 140). Neighbouring x values can fall on the same pixel, so a
  // scan over x misses no column; over the full height, two device rows are passed over.
  return p.at(x * 640 / 720, y * 350 / 348);
}

// Both ends of each range belong to the area. Looking for one white pixel finds text without
// depending on the shape of its letters.
bool anyWhiteIn(const testing::Picture& p, int left, int top, int right, int bottom) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (egaAt(p, x, y) == 0xFFFFFF) return true;
  return false;
}

// A refused entry and where its traces appear on the screen, in drawing-space positions. invalidX
// equals entryX where the message covers the typed text, and labelX where it covers the prompt
// instead.
struct RefusalCase {
  const char* name;
  Lines toPrompt;   // from the start to the entry in question
  const char* bad;  // refused
  char good;        // one character, typed at once after the bad entry
  Lines rest;       // from the good entry's Enter to the file
  int entryX, y;
  int invalidX;  // where "Invalid" goes
  int labelX;    // the prompt's text left of the entry (14 characters)
  std::string record1, record2;
};

// GoogleTest finds this by the parameter's type and prints the name in its messages. Without it,
// it would print the bytes of the structure.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class Px7cfgRefusal : public Px7cfgRun, public ::testing::WithParamInterface<RefusalCase> {};

// The card type and both addresses refuse alike: a beep, "Invalid", a second in which no
// key is taken, then the prompt again with a field cleared for the next entry.
TEST_P(Px7cfgRefusal, GivenAValueTheFileCannotTakeThenInvalidShowsAndThePromptComesAgain) {
  // The waits place the two pictures. The good character is sent straight after the refused entry
  // but is held back for a second, so the picture at 0.5 s shows "Invalid", and the one at 1.5 s
  // shows the prompt again with the character in the field. Its Enter comes after that picture,
  // while the entry is still open.
  const RefusalCase& c = GetParam();
  const testing::RunResult r =
      run(kStart + c.toPrompt +
          Lines{"wait 1", std::string("type ") + c.bad, "key Enter", std::string("type ") + c.good,
                "wait 0.5", "shot during.png", "wait 1", "shot after.png", "key Enter"} +
          c.rest + kDriveA);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(folder_.read("PX730.CFG"), c.record1 + c.record2 + kColors);

  // At 1 s the program waits at the prompt: the first beep from then on is the refusal's.
  double refusal = -1, nextKey = -1;
  // Beeps of the earlier screens fall before 1 s and are passed over by the time limit. After the
  // refusal, the first key logged is the good character, because a key is logged when the program
  // takes it, not when the script sends it.
  for (const LogEvent& e : log()) {
    if (refusal < 0 && e.seconds >= 1.0 && e.what == "beep") refusal = e.seconds;
    if (refusal >= 0 && nextKey < 0 && e.what.rfind("key ", 0) == 0) nextKey = e.seconds;
  }
  ASSERT_GE(refusal, 0) << "no beep for the refused entry";
  ASSERT_GE(nextKey, 0);
  EXPECT_GE(nextKey - refusal, 1.0);

  testing::Picture during, after;
  ASSERT_TRUE(testing::readPicture((folder_ / "during.png").string(), during));
  ASSERT_TRUE(testing::readPicture((folder_ / "after.png").string(), after));
  const int x = c.entryX, y = c.y, top = y - 10, bottom = y + 2;
  // "Invalid" is seven cells: where it covers the typed text, the seventh cell holds its
  // "d"; where it covers the prompt, the cells change from what they show afterwards.
  const int ix = c.invalidX;
  // A cell is 9 wide, so the seventh one starts at ix + 54, and the range checked lies just inside
  // it. The longest refused text, "-10000", has six characters and does not reach that cell.
  EXPECT_TRUE(anyWhiteIn(during, ix + 55, top, ix + 61, bottom)) << "Invalid";
  bool changed = false;
  for (int py = top; py <= bottom; ++py)
    for (int px = ix; px <= ix + 62; ++px) changed |= egaAt(during, px, py) != egaAt(after, px, py);
  EXPECT_TRUE(changed) << "Invalid";
  // Afterwards the field holds the good character (first cell) and the cursor (second).
  EXPECT_TRUE(anyWhiteIn(after, x + 1, top, x + 7, bottom)) << "the new entry's character";
  // The second cell, 9 to 17 from the entry's left edge, is left out of both checks because the
  // cursor there blinks and may be on or off when the picture is taken. The blank part therefore
  // starts in the third cell, at 19.
  EXPECT_FALSE(anyWhiteIn(after, x + 19, top, x + 62, bottom)) << "the rest of the field blank";
  EXPECT_TRUE(anyWhiteIn(after, c.labelX, top, c.labelX + 120, bottom)) << "the prompt";
}

// -10000 fits an int16_t, so the conversion accepts it, but it takes six characters where the file
// has columns of five. The lock-in row has an empty `rest` because its address is the last answer
// before the drive; the other two still owe the lock-in's 7.
INSTANTIATE_TEST_SUITE_P(
    Entries, Px7cfgRefusal,
    ::testing::Values(RefusalCase{"CardTypeBelowMinus9999",
                                  {"key Down", "key Enter"},
                                  "-10000",
                                  '1',
                                  answer("7"),
                                  490,
                                  140,
                                  490,
                                  360,
                                  "    2    0   71   39A\r\n",
                                  "49152  696  737    1\r\n"},
                      RefusalCase{"ComputerAddress31",
                                  Lines{"key Down x2", "key Enter"} + answer("0"), "31", '5',
                                  answer("7"), 640, 210, 640, 510, "    3    5   71   39A\r\n",
                                  kRecord2},
                      RefusalCase{"LockinAddress0",
                                  Lines{"key Down x2", "key Enter"} + answer("0") + answer("5"),
                                  "0",
                                  '9',
                                  {},
                                  190,
                                  210,
                                  60,
                                  60,
                                  "    3    5   73   41A\r\n",
                                  kRecord2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the written file read back by PX730 ---------------------------------------------------

// The fields right-aligned in five columns each.
std::string fields(std::initializer_list<int> values) {
  // Pads on the left, so {2, 0, 71, 39} gives "    2    0   71   39". The size is compared before
  // the subtraction because it is unsigned: a longer number would otherwise ask for an enormous
  // string of blanks.
  std::string out;
  for (int v : values) {
    const std::string digits = std::to_string(v);
    out += std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
  }
  return out;
}

// Takes any number of answers, so a case can put refused ones before the one that is accepted. An
// empty text stands for a bare Enter.
Lines answers(std::initializer_list<const char*> typed) {
  Lines lines;
  for (const char* t : typed) lines = lines + answer(t);
  return lines;
}

const Lines kNational = {"key Down", "key Enter"};
const Lines kCapital = {"key Down x2", "key Enter"};

// Unlike DialogueCase, this holds the values expected in the file and not its bytes; the test
// builds the records from them, including the two fields derived from the lock-in's address.
struct RoundTripCase {
  const char* name;
  Lines dialogue;  // from the path screen to the drive
  int selector;
  int computerAddress;
  int lockinAddress;  // 0: no GPIB
  int niPortBase;
  int niCardType;
  char drive;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class Px7cfgRoundTrip : public Px7cfgRun, public ::testing::WithParamInterface<RoundTripCase> {};

// Whatever PX7CFG takes at a prompt, PX730 reads back from the file: it starts on it,
// greets the simulated lock-in over the card it names and ends normally.
TEST_P(Px7cfgRoundTrip, GivenTheTakenAnswersThenPx730ReadsTheFileAndGreetsTheLockin) {
  const RoundTripCase& c = GetParam();
  const testing::RunResult written = run(kStart + c.dialogue);
  ASSERT_EQ(written.status, 0) << written.output;
  // Without a lock-in address both fields are plain 0, not 64 and 32. Address 30, the highest
  // taken, gives 94 and 62.
  const int talk = c.lockinAddress == 0 ? 0 : 64 + c.lockinAddress;
  const int listen = c.lockinAddress == 0 ? 0 : 32 + c.lockinAddress;
  EXPECT_EQ(folder_.read("PX730.CFG"),
            fields({c.selector, c.computerAddress, talk, listen}) + std::string(1, c.drive) +
                "\r\n" + fields({49152, 696, c.niPortBase, c.niCardType}) + "\r\n" + kColors);

  // Past the greeting (the simulated instrument takes its time to answer), then the end.
  folder_.write("px730.script", "wait 0.5\nquit\n");
  const testing::RunResult started = testing::runProgram(
      "px730", {"--script", "px730.script", "--log", "px730.log"}, folder_.path());
  EXPECT_EQ(started.status, 0) << started.output;
  // A complaint from PX730 about its configuration would name the file, so the name must not turn
  // up in the output at all.
  EXPECT_EQ(started.output.find("PX730.CFG"), std::string::npos) << started.output;
  EXPECT_NE(started.output.find("End of PX730 Program"), std::string::npos) << started.output;
  // The greeting's last command, then the lock-in's answer.
  std::vector<std::string> link;
  for (const LogEvent& e : log("px730.log"))
    if (e.what.rfind("send ", 0) == 0 || e.what.rfind("reply ", 0) == 0) link.push_back(e.what);
  // Keeps just the traffic of the link, so other events between a command and its answer do not
  // matter. The two assertions have to come before greeting[1] is read: the command may be
  // missing, or it may be the last entry.
  const auto greeting = std::find(link.begin(), link.end(), "send \"b\"");
  ASSERT_NE(greeting, link.end()) << folder_.read("px730.log");
  ASSERT_NE(greeting + 1, link.end()) << folder_.read("px730.log");
  EXPECT_EQ(greeting[1], "reply \"0\"");
}

// Each row lists refused answers followed by the one taken. In "Lockin0And31Then1", 0 picks the
// chip and so selector 3, 12 is the computer's address, 0 and 31 are turned down, and 1 is kept,
// giving 65 and 33 in the file.
INSTANTIATE_TEST_SUITE_P(
    Answers, Px7cfgRoundTrip,
    ::testing::Values(
        // The card type: refused below -9999 (also when an empty entry keeps the refused
        // value, or typed with an exponent), taken from -9999 (truncated from -9999.9) up to
        // the 16-bit 32767; types without a card of their own have no port base.
        RoundTripCase{"CardTypeMinus10000ThenPc3",
                      kNational + answers({"-10000", "2", "7"}) + kDriveA, 2, 0, 7, 640, 2, 'A'},
        RoundTripCase{"CardTypeMinus32768ThenEmptyThenPc2a",
                      kNational + answers({"-32768", "", "1", "7"}) + kDriveC, 2, 0, 7, 737, 1,
                      'C'},
        RoundTripCase{"CardTypeMinus1E4ThenMinus9999Point9",
                      kNational + answers({"-1E4", "-9999.9", "7"}) + kDriveA, 2, 0, 7, 0, -9999,
                      'A'},
        RoundTripCase{"CardTypeMinus9999", kNational + answers({"-9999", "30"}) + kDriveA, 2, 0, 30,
                      0, -9999, 'A'},
        RoundTripCase{"CardTypeMinus500", kNational + answers({"-500", "7"}) + kDriveA, 2, 0, 7, 0,
                      -500, 'A'},
        RoundTripCase{"CardTypeMinus1", kNational + answers({"-1", "7"}) + kDriveA, 2, 0, 7, 0, -1,
                      'A'},
        RoundTripCase{"CardTypePc2", kNational + answers({"0", "1"}) + kDriveA, 2, 0, 1, 696, 0,
                      'A'},
        RoundTripCase{"CardTypePc2a", kNational + answers({"1", "7"}) + kDriveA, 2, 0, 7, 737, 1,
                      'A'},
        RoundTripCase{"CardTypePc3", kNational + answers({"2", "7"}) + kDriveA, 2, 0, 7, 640, 2,
                      'A'},
        RoundTripCase{"CardType3", kNational + answers({"3", "7"}) + kDriveA, 2, 0, 7, 0, 3, 'A'},
        RoundTripCase{"CardType10000", kNational + answers({"10000", "7"}) + kDriveA, 2, 0, 7, 0,
                      10000, 'A'},
        RoundTripCase{"CardType32767", kNational + answers({"32767", "7"}) + kDriveD, 2, 0, 7, 0,
                      32767, 'D'},
        // The addresses: the computer's 0..30, the lock-in's 1..30.
        RoundTripCase{"ComputerMinus1Then0", kCapital + answers({"0", "-1", "0", "1"}) + kDriveA, 3,
                      0, 1, 0, 0, 'A'},
        RoundTripCase{"Computer31Then30", kCapital + answers({"1", "31", "30", "30"}) + kDriveB, 5,
                      30, 30, 0, 0, 'B'},
        RoundTripCase{"Lockin0And31Then1",
                      kCapital + answers({"0", "12", "0", "31", "1"}) + kDriveA, 3, 12, 1, 0, 0,
                      'A'},
        RoundTripCase{"Lockin31Then30OnTheNationalCard",
                      kNational + answers({"0", "31", "30"}) + kDriveA, 2, 0, 30, 696, 0, 'A'},
        RoundTripCase{"Demonstration", Lines{"key F1", "key Enter"} + kDriveD, 4, 0, 0, 0, 0, 'D'}),
    [](const auto& info) { return std::string(info.param.name); });

// Screens taken every 50 ms while the number entry waits: the cursor alternates about
// eight times a second.
TEST_F(Px7cfgRun, GivenTheNumberEntryWaitsThenItsCursorBlinksFourTimesASecond) {
  // The last Enter opens the COM question, and the script ends with it still open, so the cursor
  // is the one thing that should change on the screen. At eight changes a second each state lasts
  // about 125 ms, long enough for pictures 50 ms apart to catch every one.
  Lines lines = kStart + Lines{"key Enter", "wait 0.5"};
  const int shots = 40;
  for (int i = 0; i < shots; ++i) {
    lines.push_back("shot blink" + std::to_string(i) + ".png");
    lines.push_back("wait 0.05");
  }
  run(lines);
  std::set<std::string> pictures;
  int changes = 0;
  std::string previous;
  for (int i = 0; i < shots; ++i) {
    const std::string picture = folder_.read("blink" + std::to_string(i) + ".png");
    ASSERT_FALSE(picture.empty()) << i;
    pictures.insert(picture);
    // Compares the picture files byte for byte, which relies on equal screens giving equal files.
    // The first picture has none before it and is not counted.
    if (i > 0 && picture != previous) ++changes;
    previous = picture;
  }
  EXPECT_EQ(pictures.size(), 2u);  // cursor shown, cursor hidden
  // About 16 changes are expected over the 40 pictures. The limits allow three either way, for
  // where in its cycle the blinking starts and for uneven timing.
  EXPECT_GE(changes, 13);          // 2 s at 8 changes a second
  EXPECT_LE(changes, 19);
}

}  // namespace
}  // namespace px
