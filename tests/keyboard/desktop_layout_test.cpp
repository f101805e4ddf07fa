// A first run's layout from what the desktop's keys type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/desktop_layout.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"

namespace {

using ff::keyboard::Layout;
using ff::keyboard::LayoutOf;
using ff::keyboard::LayoutOfDesktopKeys;

// The desktop's keys as a backend reports them for a keyboard that types a
// layout's grid: each cell's unshifted character, as the layout's own code
// page shows it.
std::u32string KeysOf(const Layout& layout) {
  const ff::platform::CodePage& page = ff::platform::CodePageOf(layout.CodePage);
  std::u32string keys;
  for (size_t cell = 0; cell < 52; ++cell) {
    const size_t at = 2 * cell;
    keys += at < layout.LayoutChars.size() ? page.Unicode[static_cast<unsigned char>(layout.LayoutChars[at])] : U' ';
  }
  return keys;
}
std::u32string KeysOf(int n) { return KeysOf(LayoutOf(n)); }

// What SDL gives: the digit row's ten keys unknown (it names them by their
// digits on every layout).
std::u32string WithoutDigits(std::u32string keys) {
  for (size_t cell = 1; cell <= 10; ++cell) keys[cell] = U' ';
  return keys;
}

TEST(DesktopLayout, EveryLayoutIsKnownByItsKeys) {
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(n)), n) << LayoutOf(n).Name;
    EXPECT_EQ(LayoutOfDesktopKeys(WithoutDigits(KeysOf(n))), n) << LayoutOf(n).Name << " without its digits";
  }
}

// Desktops whose letters sit in another code page than 437 (865's ø is
// 437's ¢, Cyrillic and Greek are not in 437 at all) meet each grid read
// through its own page: Danish and Norwegian, which differ from Swedish by
// their æ and ø, play their own layouts, and Russian and Greek theirs.
TEST(DesktopLayout, EachLayoutsGridIsReadThroughItsOwnCodePage) {
  for (const char* name : {"dk", "no", "ru", "gr"}) {
    const int n = ff::keyboard::LayoutNumberOf(name);
    ASSERT_GE(n, 0) << name;
    EXPECT_EQ(LayoutOfDesktopKeys(WithoutDigits(KeysOf(n))), n) << name;
  }
  // Where the table had no Danish, a Danish desktop played the nearest:
  // Swedish.
  std::vector<Layout> withoutDanish(ff::keyboard::kLayoutCount);
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n)) withoutDanish[static_cast<size_t>(n)] = LayoutOf(n);
  const int dk = ff::keyboard::LayoutNumberOf("dk");
  withoutDanish[static_cast<size_t>(dk)] = Layout{};
  EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(dk), withoutDanish), ff::keyboard::LayoutNumberOf("sv"));
}

TEST(DesktopLayout, AUsKeyboardWithTheIsoKeysIsStillUs) {
  // An ISO U.S. keyboard: ` left of 1, \ left of Enter, < left of Z; the U.K.
  // grid has ` too, but # and \ on the other two.
  std::u32string keys = KeysOf(0);
  keys[0] = U'`';
  keys[2 * 13 + 12] = U'\\';
  keys[3 * 13] = U'<';
  EXPECT_EQ(LayoutOfDesktopKeys(keys), 0);
}

TEST(DesktopLayout, ANeighbourPlaysOnTheNearestLayout) {
  // Swiss German: QWERTZ with ö ä on the home row like German, but ' where
  // German has ß and $ left of Enter. It plays its own layout, and Swiss
  // French (è é à where Swiss German has ü ö ä) its own; where the table had
  // neither, they played the nearest: German, and Swiss German.
  std::u32string swiss = KeysOf(4);
  swiss[11] = U'\'';
  swiss[2 * 13 + 12] = U'$';
  const int ch = ff::keyboard::LayoutNumberOf("ch"), chFr = ff::keyboard::LayoutNumberOf("ch-fr");
  EXPECT_EQ(LayoutOfDesktopKeys(swiss), ch);
  std::u32string swissFrench = swiss;
  swissFrench[13 + 11] = U'è';
  swissFrench[2 * 13 + 10] = U'é';
  swissFrench[2 * 13 + 11] = U'à';
  EXPECT_EQ(LayoutOfDesktopKeys(swissFrench), chFr);

  std::vector<Layout> withoutSwiss(ff::keyboard::kLayoutCount);
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n)) withoutSwiss[static_cast<size_t>(n)] = LayoutOf(n);
  withoutSwiss[static_cast<size_t>(chFr)] = Layout{};
  EXPECT_EQ(LayoutOfDesktopKeys(swissFrench, withoutSwiss), ch);
  withoutSwiss[static_cast<size_t>(ch)] = Layout{};
  EXPECT_EQ(LayoutOfDesktopKeys(swiss, withoutSwiss), 4);
}

TEST(DesktopLayout, AKeyboardOfOtherLettersOrNoneIsNoLayout) {
  // Georgian letters, which no layout has, on every letter key.
  std::u32string georgian = KeysOf(0);
  for (size_t cell = 13; cell < 52; ++cell)
    if (georgian[cell] >= U'a' && georgian[cell] <= U'z') georgian[cell] = U'\u10D0' + (georgian[cell] - U'a');
  EXPECT_EQ(LayoutOfDesktopKeys(georgian), -1);
  EXPECT_EQ(LayoutOfDesktopKeys(U""), -1);                         // a terminal
  EXPECT_EQ(LayoutOfDesktopKeys(std::u32string(52, U' ')), -1);    // a backend that read nothing
  EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(4).substr(0, 40)), -1);
}

}  // namespace
