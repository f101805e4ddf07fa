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

// Layouts in pages other than 437, where the same byte is another letter:
// the table's own where it has them, else stand-ins with their grids (a
// Danish and a Norwegian one that differ from Swedish by æ and ø alone, and
// a Russian one), so that the desktop's characters meet each grid through
// its own page whether or not the layout is in the table yet.
std::vector<Layout> WithNationalPages() {
  std::vector<Layout> layouts(ff::keyboard::kLayoutCount);
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n)) layouts[static_cast<size_t>(n)] = LayoutOf(n);
  static const std::string swedish(LayoutOf(8).LayoutChars);
  static const std::string danish = [] {
    std::string g = swedish;
    g.replace(2 * (26 + 10), 4, "\x91\x92\x9B\x9D");  // æ Æ ø Ø in 865, where Swedish has ö ä
    return g;
  }();
  static const std::string norwegian = [] {
    std::string g = swedish;
    g.replace(2 * (26 + 10), 4, "\x9B\x9D\x91\x92");  // ø and æ change places
    return g;
  }();
  // Russian in 866: its letters' codes, none of which is a letter in 437.
  static const std::string russian =
      "\361\3601!2\"3\3744;5%6:7?8*9(0)-_=+"
      "  \251\211\346\226\343\223\252\212\245\205\255\215\243\203\350\230\351\231\247\207\345\225\352\232"
      "  \344\224\353\233\242\202\240\200\257\217\340\220\256\216\253\213\244\204\246\206\355\235\\/"
      "/|\357\237\347\227\341\221\254\214\250\210\342\222\354\234\241\201\356\236.,";
  const auto fill = [&](int n, const char* name, const std::string& grid, int page) {
    if (!ff::keyboard::LayoutExists(n)) layouts[static_cast<size_t>(n)] = Layout{name, name, grid, "", page};
  };
  fill(16, "dk", danish, 865);
  fill(17, "no", norwegian, 865);
  fill(25, "ru", russian, 866);
  return layouts;
}

TEST(DesktopLayout, EachLayoutsGridIsReadThroughItsOwnCodePage) {
  const std::vector<Layout> layouts = WithNationalPages();
  for (int n : {8, 16, 17, 25}) {
    const Layout& layout = layouts[static_cast<size_t>(n)];
    EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(layout), layouts), n) << layout.Name;
    EXPECT_EQ(LayoutOfDesktopKeys(WithoutDigits(KeysOf(layout)), layouts), n) << layout.Name << " without its digits";
  }
  // A Danish desktop where the table has no Danish: the nearest, Swedish.
  std::vector<Layout> withoutDanish = layouts;
  withoutDanish[16] = Layout{};
  EXPECT_EQ(LayoutOfDesktopKeys(KeysOf(layouts[16]), withoutDanish), 8);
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
  // German has ß, and è é à under Shift (unshifted ü ö ä as German).
  std::u32string swiss = KeysOf(4);
  swiss[11] = U'\'';
  swiss[2 * 13 + 12] = U'$';
  EXPECT_EQ(LayoutOfDesktopKeys(swiss), 4);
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
