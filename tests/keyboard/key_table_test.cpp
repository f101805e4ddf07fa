#include "keyboard/key_table.h"

#include <gtest/gtest.h>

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
