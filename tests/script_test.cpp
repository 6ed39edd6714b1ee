// Scripts: every line checked before the run (with its number), key and type expansion,
// keys that wait for room in the buffer, waits against program time, shots and quit.
#include "platform/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace px {
namespace {

// Empties the buffer as it reads, so a second call shows only keys typed since the first. The
// comma after each name keeps names of several letters apart, as in "Down,x,".
std::string typedText(KeyBuffer& keys) {
  std::string out;
  KeyStroke k;
  while (keys.pop(k)) out += keyName(k) + ",";
  return out;
}

TEST(ScriptParseTest, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"key F3\nkey F11\n", "line 2: unknown key \"F11\""},
      {"# comment\n\n  \nkey Down x0\n", "line 4: bad repeat count \"x0\""},
      {"key Down 3\n", "line 1: bad repeat count \"3\""},
      {"key\n", "line 1: key needs a key name and an optional count (x3)"},
      {"press F1\n", "line 1: unknown command \"press\""},
      {"wait 2.5s\n", "line 1: bad number of seconds \"2.5s\""},
      {"wait -1\n", "line 1: bad number of seconds \"-1\""},
      {"wait nan\n", "line 1: bad number of seconds \"nan\""},
      {"wait\n", "line 1: wait needs a number of seconds"},
      {"shot\n", "line 1: shot needs one file name"},
      {"shot a.png\rquit\n", "line 1: the file name of shot holds the control character \\x0D"},
      {"quit now\n", "line 1: quit takes nothing after it"},
      {"type \n", "line 1: type needs a text"},
      {"type caf\xc3\xa9\n", "line 1: cannot type the character \\xC3 (use key)"},
      {"KEY F1\n", "line 1: unknown command \"KEY\""},
  };
  for (const Case& c : cases) {
    // A fresh script and message for each case keep an earlier refusal from standing in for a
    // later one.
    Script s;
    std::string error;
    EXPECT_FALSE(s.parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ScriptParseTest, ExpandsRepeatsAndTypedTextIntoKeys) {
  Script s;
  std::string error;
  // Both line endings are accepted, spaces around a command are ignored, and the last line needs
  // no newline. In "key x x2" the first x is the key and the second starts the count. A space
  // inside a typed text becomes the key Space.
  ASSERT_TRUE(
      s.parse("# start\r\nkey Down x3\r\nkey x x2\ntype B:RUN 1\nkey Space\n"
              "  key Enter  \nwait 0.25\nshot out.png\nquit",
              error))
      << error;
  KeyBuffer keys;
  bool quit = false;
  // An empty framebuffer is enough because the run halts at the wait, before it reaches the shot
  // that would need a picture.
  s.run(0, keys, Framebuffer{}, quit, error);  // stops at the wait
  EXPECT_EQ(typedText(keys), "Down,Down,Down,x,x,B,:,R,U,N,Space,1,Space,Enter,");
  EXPECT_EQ(s.lines().back().kind, ScriptLine::kQuit);
  EXPECT_EQ(s.lines().back().number, 9);
  EXPECT_EQ(s.lines()[1].number, 2);  // each key carries its line's number
}

TEST(ScriptRunTest, KeysWaitForRoomAndAreNeverDropped) {
  Script s;
  std::string error;
  // These 27 keys are more than the buffer holds, so the first run has to stop partway through the
  // text.
  ASSERT_TRUE(s.parse("type abcdefghijklmnopqrstuvwxyz\nkey F1\n", error));
  KeyBuffer keys;
  bool quit = false;
  s.run(0, keys, Framebuffer{}, quit, error);
  EXPECT_TRUE(keys.full());
  EXPECT_FALSE(s.done());
  EXPECT_TRUE(std::isinf(s.wakeTime()));  // nothing timed: it waits for the program
  std::string taken;
  KeyStroke k;
  // Both conditions are needed, since the script can be done while its last keys are still in the
  // buffer. The bound of 40 passes exceeds the 27 keys and ends the loop even if one were lost.
  for (int i = 0; i < 40 && !(s.done() && keys.empty()); ++i) {
    keys.pop(k);  // the program takes a key or two between yields
    taken += keyName(k);
    // Every third pass takes a second key, so the script has to refill gaps of one and of two
    // without changing the order.
    if (i % 3 == 0 && keys.pop(k)) taken += keyName(k);
    s.run(0, keys, Framebuffer{}, quit, error);
  }
  EXPECT_EQ(taken, "abcdefghijklmnopqrstuvwxyzF1");
  EXPECT_FALSE(quit);
  EXPECT_TRUE(error.empty());
}

TEST(ScriptRunTest, WaitLetsProgramTimePassFromWhereItIsReached) {
  Script s;
  std::string error;
  ASSERT_TRUE(s.parse("key a\nwait 2.5\nkey b\nwait 0\nkey c\nwait 1\n", error));
  KeyBuffer keys;
  bool quit = false;
  s.run(10.0, keys, Framebuffer{}, quit, error);
  EXPECT_EQ(typedText(keys), "a,");
  // The wait counts from the time at which the run reaches it: 10.0 + 2.5.
  EXPECT_DOUBLE_EQ(s.wakeTime(), 12.5);
  s.run(12.4, keys, Framebuffer{}, quit, error);
  EXPECT_EQ(typedText(keys), "");
  // A wait is over at its exact wake time, not only after it.
  s.run(12.5, keys, Framebuffer{}, quit, error);
  EXPECT_EQ(typedText(keys), "b,c,");  // "wait 0" passes at once
  // The last wait is reached in this same run, so it counts from 12.5 and ends at 13.5.
  EXPECT_DOUBLE_EQ(s.wakeTime(), 13.5);
  EXPECT_FALSE(s.done());
  s.run(13.5, keys, Framebuffer{}, quit, error);
  EXPECT_TRUE(s.done());
  EXPECT_FALSE(quit);  // the platform ends the run once the program has taken every key
}

TEST(ScriptRunTest, QuitWaitsUntilTheTypedKeysAreTakenThenEndsTheScript) {
  Script s;
  std::string error;
  ASSERT_TRUE(s.parse("key a\nquit\nkey b\n", error));
  KeyBuffer keys;
  bool quit = false;
  s.run(0, keys, Framebuffer{}, quit, error);
  EXPECT_FALSE(quit) << "the key typed before the quit is still to be taken";
  KeyStroke k;
  ASSERT_TRUE(keys.pop(k));
  EXPECT_EQ(keyName(k), "a");
  ASSERT_TRUE(keys.empty());
  // The program has now taken the key, so the quit goes through and the script counts as done
  // although "key b" was never typed.
  s.run(0.1, keys, Framebuffer{}, quit, error);
  EXPECT_TRUE(quit);
  EXPECT_TRUE(s.done());
  EXPECT_TRUE(keys.empty()) << "nothing after the quit is typed";

  // A program that takes no key is ended all the same, once the grace has passed.
  Script idle;
  ASSERT_TRUE(idle.parse("key a\nquit\n", error));
  KeyBuffer untaken;
  quit = false;
  idle.run(10, untaken, Framebuffer{}, quit, error);
  // The grace starts when the quit is reached, at 10, and wakeTime reports its end so that the
  // caller knows when to run the script again.
  EXPECT_DOUBLE_EQ(idle.wakeTime(), 10 + Script::kQuitGraceSeconds);
  idle.run(10 + Script::kQuitGraceSeconds - 0.01, untaken, Framebuffer{}, quit, error);
  EXPECT_FALSE(quit);
  idle.run(10 + Script::kQuitGraceSeconds, untaken, Framebuffer{}, quit, error);
  EXPECT_TRUE(quit);
  // Ending the run this way leaves the untaken key in the buffer.
  EXPECT_EQ(untaken.size(), 1);
}

TEST(ScriptRunTest, ShotWritesThePictureOrReportsItsLine) {
  const testing::TempFolder folder("script_test");
  Framebuffer fb;
  fb.width = 4;
  fb.height = 3;
  // 4 by 3 pixels, all of palette entry 1, which is red: the smallest complete picture the shot
  // needs here.
  fb.pixels.assign(12, 1);
  fb.palette[1] = 0xFF0000;
  Script s;
  std::string error;
  const std::string good = (folder / "a.png").string();
  const std::string bad = (folder / "missing" / "b.png").string();
  ASSERT_TRUE(s.parse("shot " + good + "\n\nshot " + bad + "\n", error));
  KeyBuffer keys;
  bool quit = false;
  s.run(0, keys, fb, quit, error);
  std::ifstream png(good, std::ios::binary);
  // Zeros here mean that a missing or short file cannot match the signature.
  char signature[8] = {};
  png.read(signature, 8);
  // The length is given because the eight bytes have no terminating zero.
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
  // rfind with position 0 tests only the beginning, which leaves the rest of the message free.
  EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
}

TEST(ScriptLoadTest, RefusesWhatIsNotAScriptFileNamingIt) {
  const testing::TempFolder folder("script_test");
  std::filesystem::create_directory(folder / "run.script");
  folder.write("bad.script", "wait 1\nkey Nope\n");
  const std::string fifo = (folder / "pipe.script").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait for ever
  // One byte past the bound, sparse: refused before anything is read.
  const std::string large = (folder / "large.script").string();
  folder.write("large.script", "");
  std::filesystem::resize_file(large, Script::kMaxScriptBytes + 1);
  struct Case {
    std::string path;
    // Only the end of the message; the path is put in front when it is compared.
    std::string error;
  };
  // The type of file has to be checked before its contents: /dev/zero never ends, so reading it to
  // the end would not return.
  const Case cases[] = {
      {(folder / "missing.script").string(), ": No such file or directory"},
      {(folder / "run.script").string(), ": is a folder, not a script file"},
      {(folder / "bad.script").string(), ": line 2: unknown key \"Nope\""},
      {"/dev/zero", ": is not a regular file; a script must be one"},
      {fifo, ": is not a regular file; a script must be one"},
      {large, ": is larger than 16 MB, more than a script may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Script s;
    std::string error;
    EXPECT_FALSE(s.load(c.path, error));
    EXPECT_EQ(error, c.path + c.error);
    // This holds for bad.script too, whose first line is good: a refused script leaves none of its
    // lines behind.
    EXPECT_TRUE(s.lines().empty());
  }
  // A readable file is read whole, up to the bound itself.
  folder.write("ok.script", "key F1\nwait 1");
  Script s;
  std::string error;
  ASSERT_TRUE(s.load((folder / "ok.script").string(), error)) << error;
  EXPECT_EQ(s.lines().size(), 2u);
  std::string full = "key F1\n";
  // The parts add up to the bound exactly: 7 bytes for the first key and its newline, a comment of
  // # signs up to the bound less 7, then 7 bytes for the last key.
  full.resize(Script::kMaxScriptBytes - 7, '#');
  full += "\nkey F2";
  ASSERT_EQ(full.size(), static_cast<size_t>(Script::kMaxScriptBytes));
  folder.write("full.script", full);
  ASSERT_TRUE(s.load((folder / "full.script").string(), error)) << error;
  ASSERT_EQ(s.lines().size(), 2u);
  EXPECT_EQ(s.lines()[1].number, 3);
}

}  // namespace
}  // namespace px
