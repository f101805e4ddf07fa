// A first run's layout from what the desktop's keys type.
#include <gtest/gtest.h>

#include <string>

#include "keyboard/desktop_layout.h"
#include "keyboard/key_table.h"

namespace {

using ff::keyboard::LayoutOf;
using ff::keyboard::LayoutOfDesktopKeys;

// The desktop's keys as a backend reports them for a keyboard that types
// layout n's grid: each cell's unshifted character.
std::string KeysOf(int n) {
  const std::string_view grid = LayoutOf(n).LayoutChars;
  std::string keys;
  for (size_t cell = 0; cell < 52; ++cell) keys += 2 * cell < grid.size() ? grid[2 * cell] : ' ';
  return keys;
}

// What SDL gives: the digit row's ten keys unknown (it names them by their
// digits on every layout).
std::string WithoutDigits(std::string keys) {
  for (size_t cell = 1; cell <= 10; ++cell) keys[cell] = ' ';
  return keys;
}

TEST(DesktopLayout, EveryLayoutIsKnownByItsKeys) {
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(n)), n) << LayoutOf(n).Name;
    EXPECT_EQ(LayoutOfDesktopKeys(WithoutDigits(KeysOf(n))), n) << LayoutOf(n).Name << " without its digits";
  }
}

TEST(DesktopLayout, AUsKeyboardWithTheIsoKeysIsStillUs) {
  // An ISO U.S. keyboard: ` left of 1, \ left of Enter, < left of Z; the U.K.
  // grid has ` too, but # and \ on the other two.
  std::string keys = KeysOf(0);
  keys[0] = '`';
  keys[2 * 13 + 12] = '\\';
  keys[3 * 13] = '<';
  EXPECT_EQ(LayoutOfDesktopKeys(keys), 0);
}

TEST(DesktopLayout, ANeighbourPlaysOnTheNearestLayout) {
  // Swiss German: QWERTZ with ö ä on the home row like German, but ' where
  // German has ß, and è é à under Shift (unshifted ü ö ä as German).
  std::string swiss = KeysOf(4);
  swiss[11] = '\'';
  swiss[2 * 13 + 12] = '$';
  EXPECT_EQ(LayoutOfDesktopKeys(swiss), 4);
}

TEST(DesktopLayout, AKeyboardOfOtherLettersOrNoneIsNoLayout) {
  // Cyrillic letters have no code page 437 character: 0 on every letter key.
  std::string cyrillic = KeysOf(0);
  for (size_t cell = 13; cell < 52; ++cell)
    if (cyrillic[cell] >= 'a' && cyrillic[cell] <= 'z') cyrillic[cell] = '\0';
  EXPECT_EQ(LayoutOfDesktopKeys(cyrillic), -1);
  EXPECT_EQ(LayoutOfDesktopKeys(""), -1);                     // a terminal
  EXPECT_EQ(LayoutOfDesktopKeys(std::string(52, ' ')), -1);   // a backend that read nothing
  EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(4).substr(0, 40)), -1);
}

}  // namespace
