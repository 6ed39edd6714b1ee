// The key buffer, the byte PollKey makes of a keystroke, and the key names of scripts and
// the log.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace px {
namespace {

TEST(KeyBufferTest, KeepsOrderAcrossTheRingAndRefusesTheSeventeenthKey) {
  KeyBuffer keys;
  KeyStroke k;
  // Each round passes kCapacity + 5 keys through and ends empty, so the next round starts at
  // another place in the ring.
  for (int round = 0; round < 3; ++round) {  // head moves round the ring
    for (int i = 0; i < KeyBuffer::kCapacity; ++i) {
      ASSERT_TRUE(keys.push({static_cast<uint8_t>('a' + i), 0}));
    }
    EXPECT_TRUE(keys.full());
    // A refused push must leave the queue as it was: the pops below still begin at 'a', and no 'z'
    // ever comes out.
    EXPECT_FALSE(keys.push({'z', 0}));
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(keys.pop(k));
      EXPECT_EQ(k.character, 'a' + i);
    }
    // Five pops made room for exactly these five, so the buffer is full again, with the capitals
    // queued behind the remaining small letters.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(keys.push({static_cast<uint8_t>('A' + i), 0}));
    for (int i = 5; i < KeyBuffer::kCapacity; ++i) {
      ASSERT_TRUE(keys.pop(k));
      EXPECT_EQ(k.character, 'a' + i);
    }
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(keys.pop(k));
      EXPECT_EQ(k.character, 'A' + i);
    }
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(keys.pop(k));
  }
}

// The character with its top bit cleared wins unless that leaves 0, and then the scan code is
// used: 0xC1 gives 0x41, but 0x80 gives 0, so its scan code 0x1E is returned.
TEST(PollByteTest, CharacterWithTopBitClearedOrTheScanCode) {
  struct Case {
    KeyStroke key;
    uint8_t expected;
  };
  const Case cases[] = {
      {{'a', 0x1E}, 'a'},       {{';', 0x27}, 59},    // acts as F1
      {{0, scan::kF1}, 59},     {{'K', 0x25}, 0x4B},  // acts as Left
      {{0, scan::kLeft}, 0x4B}, {{'$', 0x05}, '$'},   // indistinguishable from "no key"
      {{13, scan::kEnter}, 13}, {{27, scan::kEsc}, 27}, {{0xC1, 0}, 0x41},  // top bit cleared
      {{0x80, 0x1E}, 0x1E},  // character 80h gives the scan code
      {{0, scan::kPgDn}, 0x51},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pollByte(c.key), c.expected) << keyName(c.key);
  }
}

TEST(KeyNameTest, NamesReadBackAsTheSameKeystroke) {
  struct Case {
    const char* name;
    KeyStroke key;
  };
  const Case cases[] = {
      {"F1", {0, 0x3B}},        {"F10", {0, 0x44}},     {"Up", {0, 0x48}},   {"Down", {0, 0x50}},
      {"Left", {0, 0x4B}},      {"Right", {0, 0x4D}},   {"Home", {0, 0x47}}, {"End", {0, 0x4F}},
      {"PgUp", {0, 0x49}},      {"PgDn", {0, 0x51}},    {"Esc", {27, 0x01}}, {"Enter", {13, 0x1C}},
      {"Backspace", {8, 0x0E}}, {"Alt+2", {2, 0}},      {"Alt+4", {4, 0}},   {"Alt+6", {6, 0}},
      {"Alt+8", {8, 0}},        {"Space", {' ', 0x39}}, {"a", {'a', 0x1E}},  {"A", {'A', 0x1E}},
      {";", {';', 0x27}},       {"$", {'$', 0x05}},     {"1", {'1', 0x02}},  {"~", {'~', 0x29}},
      {"\\xC1", {0xC1, 0}},
  };
  // Both fields are compared because a character alone can be ambiguous: Backspace and Alt+8 both
  // have character 8, and only the scan codes 0x0E and 0 tell them apart.
  for (const Case& c : cases) {
    const auto key = keyFromName(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->character, c.key.character) << c.name;
    EXPECT_EQ(key->scanCode, c.key.scanCode) << c.name;
    EXPECT_EQ(keyName(*key), c.name);
  }
  // Checked outside the table, whose last comparison needs the exact spelling back. Single letters
  // do keep their case: "a" and "A" are different keys.
  EXPECT_EQ(keyFromName("enter")->scanCode, scan::kEnter);  // names ignore case
}

TEST(KeyNameTest, RefusesWhatIsNotAKey) {
  for (const char* bad : {"", "F11", "ab", "Ctrl+C", "\t", "\\x00", "\\xG1", "x3"}) {
    EXPECT_FALSE(keyFromName(bad).has_value()) << bad;
  }
}

// With character 0 the name carries the scan code after "Ext"; otherwise it carries only the
// character, so the 0x0F of the second key is not in its name.
TEST(KeyNameTest, UnnamedKeysAreWrittenInHex) {
  EXPECT_EQ(keyName({0, 0x52}), "Ext\\x52");
  EXPECT_EQ(keyName({9, 0x0F}), "\\x09");
}

}  // namespace
}  // namespace px
