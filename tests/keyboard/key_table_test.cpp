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
               {1, 2, 11, '-'}, {1, 3, 1, ';'}, {2, 2, 7, 'N'}, {2, 3, 12, ' '}, {2, 4, 0, ' '}, {2, 0, 13, ' '}};
  for (const auto& c : cases) {
    Keys = {};
    keyboard::BuildKeyTable(c.layout);
    EXPECT_EQ(keyboard::CellChar(c.row, c.cell), c.label) << c.layout << " " << c.row << " " << c.cell;
  }
}
