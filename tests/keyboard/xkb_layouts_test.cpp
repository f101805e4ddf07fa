// The national layouts against the desktop's own keyboards: every key of the
// grid, unshifted and shifted, as the installed xkb-data defines it (read and
// resolved, includes and all, by the desktop's keymap compiler), so that the
// reference is the system's and not a copy of our tables.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cwctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "keyboard/key_table.h"
#include "platform/code_page.h"

using namespace ff;

namespace {

constexpr const char* kXkbRoot = "/usr/share/X11/xkb";

struct National {
  int number;
  const char* name;     // as --layout spells it
  const char* xkb;      // the desktop's layout
  const char* variant;  // and its variant ("" for the basic one)
};
// A layout not built yet is skipped.
constexpr National kNationals[] = {
    {3, "uk", "gb", ""},     {4, "de", "de", ""},     {5, "fr", "fr", ""},     {6, "es", "es", ""},
    {7, "it", "it", ""},     {8, "sv", "se", ""},     {9, "pt", "pt", ""},     {12, "be", "be", ""},
    {13, "latam", "latam", ""}, {14, "br", "br", ""}, {15, "ca", "ca", ""},    {16, "dk", "dk", ""},
    {17, "no", "no", ""},    {18, "is", "is", ""},    {19, "tr", "tr", ""},    {20, "tr-f", "tr", "f"},
    {21, "cz", "cz", ""},    {22, "sk", "sk", ""},    {23, "hu", "hu", ""},    {24, "hr", "hr", ""},
    {25, "ru", "ru", ""},    {26, "ua", "ua", ""},    {27, "gr", "gr", ""},
    {10, "ch", "ch", ""},    {11, "ch-fr", "ch", "fr"},
};

// The code page of the layout being checked.
const platform::CodePage& Page(int number) { return platform::CodePageOf(keyboard::LayoutOf(number).CodePage); }

// The X name of the physical key in grid row r, cell c, or "" for a cell no
// key fills (Tab, Caps Lock, and the last row's cell past the Brazilian
// keyboard's twelfth key, which the others lack).
std::string XKeyName(int r, int c) {
  char buf[16];  // room for any int, so that no compiler sees a cut
  if (r == 0) {
    if (c == 0) return "TLDE";
    std::snprintf(buf, sizeof buf, "AE%02d", c);
  } else if (r == 1) {
    if (c == 0) return "";
    std::snprintf(buf, sizeof buf, "AD%02d", c);
  } else if (r == 2) {
    if (c == 0) return "";
    if (c == 12) return "BKSL";
    std::snprintf(buf, sizeof buf, "AC%02d", c);
  } else {
    if (c == 0) return "LSGT";
    if (c > 11) return "";
    std::snprintf(buf, sizeof buf, "AB%02d", c);
  }
  return buf;
}

struct ContextFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

// What the key types at level 0 (unshifted) or 1 (Shift) as the game has it:
// its byte in the layout's code page, or a blank for a dead key, nothing, or
// a character the code page lacks (the control codes' glyphs are no keys).
struct Typed {
  char game;
  std::string keysym;
};
Typed TypedBy(xkb_keymap* keymap, const std::string& keyName, int level, const platform::CodePage& page) {
  const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, keyName.c_str());
  const xkb_keysym_t* syms = nullptr;
  const int n = key == XKB_KEYCODE_INVALID ? 0 : xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms);
  if (n != 1) return {' ', n == 0 ? "(none)" : "(several)"};
  char name[64] = "";
  xkb_keysym_get_name(syms[0], name, sizeof name);
  const uint32_t cp = xkb_keysym_to_utf32(syms[0]);
  const int code = cp == 0 ? -1 : page.FromUnicode(cp);
  return {code >= 32 ? static_cast<char>(code) : ' ', name};
}

class XkbLayouts : public ::testing::TestWithParam<National> {
 protected:
  void SetUp() override {
    if (!keyboard::LayoutExists(GetParam().number)) GTEST_SKIP() << GetParam().name << " is not built yet";
    context_.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                                  XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    ASSERT_TRUE(context_);
    ASSERT_TRUE(xkb_context_include_path_append(context_.get(), kXkbRoot)) << kXkbRoot << " (xkb-data) is missing";
    const xkb_rule_names names = {"evdev", "pc105", GetParam().xkb, GetParam().variant, ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_TRUE(keymap_) << "no keymap for " << GetParam().xkb;
    Keys = {};
    keyboard::BuildKeyTable(GetParam().number);
  }
  std::unique_ptr<xkb_context, ContextFree> context_;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
};

TEST_P(XkbLayouts, EveryKeyTypesWhatTheGridHolds) {
  ASSERT_EQ(keyboard::LayoutNumberOf(GetParam().name), GetParam().number);
  // The bottom row's cells up to the slash, or up to the twelfth key.
  ASSERT_TRUE(Keys.LayoutChars.size() == 100u || Keys.LayoutChars.size() == 102u) << Keys.LayoutChars.size();
  int keysCompared = 0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 13; ++c) {
      const std::string keyName = XKeyName(r, c);
      for (int level = 0; level < 2; ++level) {
        const size_t p = static_cast<size_t>(26 * r + 2 * c + level);
        const char grid = p < Keys.LayoutChars.size() ? Keys.LayoutChars[p] : ' ';
        if (keyName.empty()) {
          EXPECT_EQ(grid, ' ') << "row " << r << " cell " << c << " has no key";
          continue;
        }
        const Typed typed = TypedBy(keymap_.get(), keyName, level, Page(GetParam().number));
        EXPECT_EQ(static_cast<unsigned char>(grid), static_cast<unsigned char>(typed.game))
            << "<" << keyName << "> level " << level + 1 << " types " << typed.keysym << "; the grid has '"
            << Page(GetParam().number).ToUtf8(std::string(1, grid)) << "'";
        ++keysCompared;
      }
    }
  }
  EXPECT_EQ(keysCompared, 2 * 49);
}

// The order: every character once, each on the grid (a letter as its capital
// where the code page has one), as many keys as the grid has up to 64; the
// index fingers' home keys first, then the rest of the home row's eight, and
// the layout's own letters among the letters, before the first digit.
TEST_P(XkbLayouts, TheOrderTeachesTheGridsKeys) {
  const platform::CodePage& page = Page(GetParam().number);
  const auto text = [&](char ch) { return page.ToUtf8(std::string(1, ch)); };
  const std::string order(keyboard::LayoutOf(GetParam().number).LearningOrder);
  std::set<char> gridKeys;
  for (char ch : Keys.LayoutChars)
    if (ch != ' ') gridKeys.insert(keyboard::UpperOf(ch));
  const size_t expected = std::min<size_t>(64, gridKeys.size());
  EXPECT_EQ(order.size(), expected);
  EXPECT_EQ(Keys.KeyCount, static_cast<int>(order.size()));
  EXPECT_EQ(std::set<char>(order.begin(), order.end()).size(), order.size()) << "a character twice";
  for (char ch : order) EXPECT_TRUE(gridKeys.count(ch)) << text(ch);

  EXPECT_EQ(order[0], keyboard::CellChar(2, 4));
  EXPECT_EQ(order[1], keyboard::CellChar(2, 7));
  // A dead key on the home row (Greek's tonos) is no key: the row teaches
  // the others first.
  std::set<char> home;
  for (int c : {1, 2, 3, 4, 7, 8, 9, 10})
    if (keyboard::CellChar(2, c) != ' ') home.insert(keyboard::CellChar(2, c));
  EXPECT_EQ(std::set<char>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(home.size())), home);

  // A national letter is one Unicode has in two cases, or ß (the C.UTF-8
  // locale knows them all); the ordinal signs º and ª are no letters here.
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
  const auto isLetter = [](wint_t c) { return c == 0xDF || std::towupper(c) != c || std::towlower(c) != c; };
  const size_t firstDigit = order.find_first_of("0123456789");
  for (size_t i = 0; i < order.size(); ++i) {
    const char ch = order[i];
    const auto code = static_cast<unsigned char>(ch);
    const bool national = code >= 128 && isLetter(static_cast<wint_t>(page.Unicode[code]));
    if ((ch >= 'A' && ch <= 'Z') || national) {
      EXPECT_LT(i, firstDigit) << text(ch);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Nationals, XkbLayouts, ::testing::ValuesIn(kNationals),
                         [](const ::testing::TestParamInfo<National>& p) {
                           std::string name = p.param.name;  // a test's name has no "-": tr-f is tr_f
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
