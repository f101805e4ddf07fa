#include "keyboard/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

using namespace ff;

namespace {

class KeyTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys = {};
    keyboard::BuildKeyTable();
  }
};

TEST_F(KeyTableTest, KeysAndTheirCells) {
  struct Case {
    int index;
    const char* ch;
    int row, col;
  } cases[] = {{1, "F", 23, 32}, {2, "J", 23, 44}, {8, ";", 23, 56}, {27, ":", 23, 56}, {31, "V", 24, 33},
               {32, "1", 21, 18}, {52, "\"", 23, 60}, {64, "}", 22, 63}, {15, ".", 24, 53}, {29, "?", 24, 57}};
  for (const auto& c : cases) {
    EXPECT_EQ(Keys.KeyChars[c.index], c.ch) << c.index;
    EXPECT_EQ(Keys.KeyRow[c.index], c.row) << c.index;
    EXPECT_EQ(Keys.KeyCol[c.index], c.col) << c.index;
  }
  EXPECT_EQ(Keys.KeyCount, 64);
  EXPECT_EQ(Keys.LayoutChars.size(), 100u);
}

TEST_F(KeyTableTest, CharacterToKey) {
  EXPECT_EQ(keyboard::KeyIndexOfCode('f'), 1);
  EXPECT_EQ(keyboard::KeyIndexOfCode('F'), 1);
  EXPECT_EQ(keyboard::KeyIndexOfCode(';'), 8);
  EXPECT_EQ(keyboard::KeyIndexOfCode(':'), 27);
  for (int code : {32, 96, 126, 92, 124, 0, 13, 127, 128, 200, 255})
    EXPECT_EQ(keyboard::KeyIndexOfCode(code), -1) << code;
  // Every key index is reached from its own character and no other.
  for (int i = 1; i <= 64; ++i) EXPECT_EQ(keyboard::KeyIndexOfCode(Keys.KeyChars[i][0]), i);
}

TEST_F(KeyTableTest, KeysOfDifferentCellsNeverShareAColumn) {
  for (int i = 1; i <= 64; ++i)
    for (int j = 1; j <= 64; ++j)
      if (Keys.KeyCol[i] == Keys.KeyCol[j]) {
        EXPECT_EQ(Keys.KeyRow[i], Keys.KeyRow[j]) << i << " " << j;
      }
}

TEST_F(KeyTableTest, IndexOutsideTheTableNamesNoKey) {
  EXPECT_EQ(keyboard::KeyText(0), "");
  EXPECT_EQ(keyboard::KeyText(65), "");
  EXPECT_EQ(keyboard::KeyText(-3), "");
  EXPECT_EQ(keyboard::KeyText(3), "D");
}

}  // namespace

// The three layouts as a typist sees them: the ten to twelve labelled keys of
// each row from the key right of the row's first one (the key left of 1, Tab,
// Caps Lock and Shift carry no character), unshifted and shifted.
struct LayoutPicture {
  const char* name;
  const char* unshifted[4];
  const char* shifted[4];
  const char* firstEight;  // index fingers first, then outwards along the home row
};

const LayoutPicture kPictures[] = {
    {"us",
     {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"},
     {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"", "ZXCVBNM<>?"},
     "FJDKSLA;"},
    {"dvorak",
     {"1234567890[]", "',.pyfgcrl/=", "aoeuidhtns-", ";qjkxbmwvz"},
     {"!@#$%^&*(){}", "\"<>PYFGCRL?+", "AOEUIDHTNS_", ":QJKXBMWVZ"},
     "UHETONAS"},
    {"colemak",
     {"1234567890-=", "qwfpgjluy;[]", "arstdhneio'", "zxcvbkm,./"},
     {"!@#$%^&*()_+", "QWFPGJLUY:{}", "ARSTDHNEIO\"", "ZXCVBKM<>?"},
     "TNSERIAO"},
};

TEST(Layouts, EveryLayoutPutsItsKeysWhereTheTypistFindsThem) {
  keyboard::BuildKeyTable(0);
  std::string usKeys(keyboard::LayoutOf(0).LearningOrder);
  std::sort(usKeys.begin(), usKeys.end());
  for (int n = 0; n < static_cast<int>(std::size(kPictures)); ++n) {
    const LayoutPicture& picture = kPictures[n];
    SCOPED_TRACE(picture.name);
    ASSERT_EQ(keyboard::LayoutNumberOf(picture.name), n);
    Keys = {};
    keyboard::BuildKeyTable(n);
    ASSERT_EQ(Keys.KeyCount, 64);
    ASSERT_EQ(Keys.LayoutChars.size(), 100u);

    // The same 64 keys, each once, in the layout's own order.
    std::string keys(keyboard::LayoutOf(n).LearningOrder);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, usKeys);
    std::string firstEight;
    for (int i = 1; i <= 8; ++i) firstEight += Keys.KeyChars[i];
    EXPECT_EQ(firstEight, picture.firstEight);

    // Every key in its cell, typed with Shift exactly when the picture says.
    for (int i = 1; i <= 64; ++i) {
      const char ch = Keys.KeyChars[i][0];
      int row = -1, cell = -1;
      bool shifted = false;
      for (int r = 0; r < 4; ++r) {
        const std::string_view plain = picture.unshifted[r], shift = picture.shifted[r];
        const bool letter = ch >= 'A' && ch <= 'Z';
        if (const size_t p = plain.find(letter ? static_cast<char>(ch + 32) : ch); p != plain.npos) {
          row = r;
          cell = static_cast<int>(p) + 1;
        } else if (const size_t q = shift.find(ch); q != shift.npos) {
          row = r;
          cell = static_cast<int>(q) + 1;
          shifted = true;
        }
      }
      SCOPED_TRACE(std::string("key ") + std::to_string(i) + " " + ch);
      ASSERT_GE(row, 0);
      EXPECT_EQ(Keys.KeyRow[i], 21 + row);
      EXPECT_EQ(Keys.KeyCol[i], 14 + 4 * cell + row);
      // The bomb round's rule: the character, a letter in lower case, at an
      // even position of the layout text.
      const char typed = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
      EXPECT_EQ((Keys.LayoutChars.find(typed) + 1) % 2 == 0, shifted);
    }

    // Every character code: the key that carries it, a letter either way.
    for (int code = 0; code < 256; ++code) {
      int expected = -1;
      const char upper = code >= 'a' && code <= 'z' ? static_cast<char>(code - 32) : static_cast<char>(code);
      for (int i = 1; i <= 64 && code < 128; ++i)
        if (Keys.KeyChars[i][0] == upper) expected = i;
      EXPECT_EQ(keyboard::KeyIndexOfCode(code), expected) << code;
    }
  }
  // The U.S. order stays the one its paragraphs and texts were written for.
  EXPECT_EQ(keyboard::LayoutOf(0).LearningOrder,
            "FJDKSLA;HEOTIR.WNGUCPYX,MZ:B?QV1483759206$/#(%)&-'_\"*=!@+^<>[]{}");
}

TEST(Layouts, CellsAsTheyAreLabelled) {
  const struct {
    int layout, row, cell;
    char label;
  } cases[] = {{0, 2, 4, 'F'}, {0, 2, 10, ';'}, {0, 2, 12, ' '}, {0, 0, 0, ' '}, {1, 1, 1, '\''},
               {1, 2, 11, '-'}, {1, 3, 1, ';'}, {2, 2, 7, 'N'}, {2, 3, 12, ' '}, {2, 4, 0, ' '}, {2, 0, 13, ' '},
               // Greek's W shows the final sigma, which has no capital of its
               // own, and S the capital sigma; the dead tonos is blank.
               {27, 1, 2, '\xAA'}, {27, 2, 2, '\x91'}, {27, 2, 10, ' '}};
  for (const auto& c : cases) {
    Keys = {};
    keyboard::BuildKeyTable(c.layout);
    EXPECT_EQ(keyboard::CellChar(c.row, c.cell), c.label) << c.layout << " " << c.row << " " << c.cell;
  }
}

// Every code page 437 code on every layout finds the key that carries it: a
// letter in either case where the code page has both, and nothing else.
TEST(Layouts, EveryCodeFindsItsKey) {
  for (int n = 0; n < keyboard::kLayoutCount; ++n) {
    if (!keyboard::LayoutExists(n)) continue;
    SCOPED_TRACE(keyboard::LayoutOf(n).Name);
    Keys = {};
    keyboard::BuildKeyTable(n);
    for (int code = 0; code < 256; ++code) {
      int expected = -1;
      for (int i = 1; i <= Keys.KeyCount; ++i) {
        const char ch = Keys.KeyChars[i][0];
        if (static_cast<unsigned char>(ch) == code || static_cast<unsigned char>(keyboard::LowerOf(ch)) == code)
          expected = i;
      }
      EXPECT_EQ(keyboard::KeyIndexOfCode(code), expected) << code;
    }
  }
}

// The national letters and signs where the typist finds them, typed with
// Shift exactly where the keyboard needs it (the bomb round's rule: the
// character, a letter in lower case, at an even position of the grid).
TEST(Layouts, NationalCharactersAndTheirCells) {
  const struct {
    int layout;
    unsigned char typed, other;  // the other case of a letter, or 0
    const char* shown;           // the key as the game shows it
    int row, col;
    bool shifted;
  } cases[] = {
      {4, 0x84, 0x8E, "\x8E", 23, 60, false},  // ä Ä
      {4, 0x94, 0x99, "\x99", 23, 56, false},  // ö Ö
      {4, 0x81, 0x9A, "\x9A", 22, 59, false},  // ü Ü
      {4, 0xE1, 0, "\xE1", 21, 58, false},     // ß, which has no capital here
      {4, 0xF8, 0, "\xF8", 21, 14, true},      // °
      {4, '?', 0, "?", 21, 58, true},
      {4, 'z', 'Z', "Z", 22, 39, false},
      {4, 'y', 'Y', "Y", 24, 21, false},
      {4, '#', 0, "#", 23, 64, false},
      {4, '<', 0, "<", 24, 17, false},
      {3, 0x9C, 0, "\x9C", 21, 26, true},  // £
      {3, '@', 0, "@", 23, 60, true},
      {3, '#', 0, "#", 23, 64, false},
      {5, 0x82, 0x90, "\x90", 21, 22, false},  // é É: the key shows the capital
      {5, '2', 0, "2", 21, 22, true},
      {5, 0x8A, 0, "\x8A", 21, 42, false},  // è
      {5, 0x97, 0, "\x97", 23, 60, false},  // ù
      {5, 0x87, 0x80, "\x80", 21, 50, false},  // ç Ç
      {5, 'a', 'A', "A", 22, 19, false},
      {5, 'm', 'M', "M", 23, 56, false},
      {6, 0xA4, 0xA5, "\xA5", 23, 56, false},  // ñ Ñ
      {6, 0xA8, 0, "\xA8", 21, 62, true},      // ¿
      {6, 0xAD, 0, "\xAD", 21, 62, false},     // ¡
      {6, 0xFA, 0, "\xFA", 21, 26, true},      // ·
      {7, 0x8A, 0, "\x8A", 22, 59, false},     // è
      {7, 0x82, 0x90, "\x90", 22, 59, true},   // é, on Shift of the same key
      {7, 0x95, 0, "\x95", 23, 56, false},     // ò
      {7, 0x8D, 0, "\x8D", 21, 62, false},     // ì
      {8, 0x86, 0x8F, "\x8F", 22, 59, false},  // å Å
      {8, 0xAB, 0, "\xAB", 21, 14, true},      // ½
      {9, 0x87, 0x80, "\x80", 23, 56, false},  // ç Ç
      {9, 0xA7, 0, "\xA7", 23, 60, false},     // º
      {9, 0xA6, 0, "\xA6", 23, 60, true},      // ª
      {25, 0xA8, 0x88, "\x88", 24, 37, false},  // и И (code page 866 from here on)
      {25, 0xF1, 0xF0, "\xF0", 21, 14, false},  // ё Ё, left of 1
      {25, 0xFC, 0, "\xFC", 21, 26, true},      // №
      {26, 0xF3, 0xF2, "\xF2", 23, 64, false},  // ґ Ґ, left of Enter (1125)
      {26, 0xF7, 0xF6, "\xF6", 23, 24, false},  // і І
      {26, '\'', 0, "'", 21, 14, false},
      {27, 0xAA, 0, "\xAA", 22, 23, false},     // ς: its own key, no capital of its own (737)
      {27, 0xA9, 0x91, "\x91", 23, 24, false},  // σ Σ: the S key, though Shift on ς types Σ too
      {27, 0xAD, 0x94, "\x94", 23, 32, false},  // φ Φ
      {27, ';', 0, ";", 22, 19, false},         // the Greek question mark
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(keyboard::LayoutOf(c.layout).Name) + " code " + std::to_string(c.typed));
    Keys = {};
    keyboard::BuildKeyTable(c.layout);
    const int key = keyboard::KeyIndexOfCode(c.typed);
    ASSERT_GE(key, 1);
    EXPECT_EQ(Keys.KeyChars[key], c.shown);
    if (c.other != 0) {
      EXPECT_EQ(keyboard::KeyIndexOfCode(c.other), key);
    }
    EXPECT_EQ(Keys.KeyRow[key], c.row);
    EXPECT_EQ(Keys.KeyCol[key], c.col);
    const char small = keyboard::LowerOf(Keys.KeyChars[key][0]);
    EXPECT_EQ((Keys.LayoutChars.find(small) + 1) % 2 == 0, c.shifted);
  }
}

TEST(Layouts, CharactersThatAreNoKey) {
  const struct {
    int layout;
    int code;
  } cases[] = {
      {4, '^'}, {4, '`'}, {4, 0x15}, {4, '@'},    // a dead key, § (a control code here), AltGr
      {5, 0xFD}, {5, '~'}, {5, 0xE6}, {5, '^'},  // on the grid but left out of the order: ² ~ µ
      {3, 0xAA}, {3, '\\'}, {3, '`'}, {3, '^'},  // ¬, \, `, ^
      {7, 0x80}, {7, 0x87}, {7, 0x9C},           // Ç ç £
      {8, 0xA4}, {8, '$'},                       // ñ on Swedish; ¤ is not in the code page
      {0, 0x84}, {0, 0xE1},                      // the U.S. layout has no national letters
      {27, '`'}, {27, '|'},                      // Greek's rarest, left out
  };
  for (const auto& c : cases) {
    Keys = {};
    keyboard::BuildKeyTable(c.layout);
    EXPECT_EQ(keyboard::KeyIndexOfCode(c.code), -1) << keyboard::LayoutOf(c.layout).Name << " " << c.code;
  }
  EXPECT_EQ(keyboard::KeyIndexOfCode(256), -1);
  EXPECT_EQ(keyboard::KeyIndexOfCode(-1), -1);
}

TEST(Layouts, NationalCellsAsTheyAreLabelled) {
  const struct {
    int layout, row, cell;
    unsigned char label;
  } cases[] = {{4, 2, 10, 0x99}, {4, 0, 11, 0xE1}, {4, 0, 0, ' '}, {4, 3, 0, '<'}, {5, 0, 2, 0x90},
               {5, 0, 7, 0x8A},  {7, 1, 11, 0x8A}, {8, 1, 11, 0x8F}, {6, 2, 11, ' '}, {3, 2, 12, '#'}};
  for (const auto& c : cases) {
    Keys = {};
    keyboard::BuildKeyTable(c.layout);
    EXPECT_EQ(static_cast<unsigned char>(keyboard::CellChar(c.row, c.cell)), c.label)
        << c.layout << " " << c.row << " " << c.cell;
  }
}

// A letter's other case is its key's: Turkish pairs i with İ and ı with I,
// Greek's final sigma keeps no capital of its own (its Σ is the S key's),
// and the U.S. layout pairs i with I as code page 437 does.
TEST(Layouts, LettersChangeCaseAsTheirKeysPairThem) {
  struct Case {
    const char* layout;
    const char* small;
    const char* upper;  // UpperOf each of small
    const char* lower;  // LowerOf each of upper
  };
  const Case cases[] = {
      {"tr", "i\x8D\x9F", "\x98I\x9E", "i\x8D\x9F"},      // i ı ş: İ I Ş
      {"tr-f", "i\x8D", "\x98I", "i\x8D"},                  // the F keyboard's own keys
      {"gr", "\xAA\xA9\x98", "\xAA\x91\x80", "\xAA\xA9\x98"},  // ς σ α: ς Σ Α, and Σ back to σ
      {"us", "iz", "IZ", "iz"},
  };
  for (const Case& c : cases) {
    const int number = keyboard::LayoutNumberOf(c.layout);
    ASSERT_GE(number, 0) << c.layout;
    keyboard::BuildKeyTable(number);
    const std::string small = c.small, upper = c.upper, lower = c.lower;
    for (size_t i = 0; i < small.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(keyboard::UpperOf(small[i])), static_cast<unsigned char>(upper[i]))
          << c.layout << " " << i;
      EXPECT_EQ(static_cast<unsigned char>(keyboard::LowerOf(upper[i])), static_cast<unsigned char>(lower[i]))
          << c.layout << " " << i;
    }
  }
  keyboard::BuildKeyTable(0);
}
