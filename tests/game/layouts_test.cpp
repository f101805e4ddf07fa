// A game on each keyboard layout: the bombs fall down the columns where that
// layout has their keys, and that layout's characters shoot them.
#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>
#include <string_view>

#include "bonus/bonus_round.h"
#include "game_fixture.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "platform/cp437.h"
#include "state/globals.h"

using namespace fftgame;
using ff::G;

namespace {

// Each layout's rows as the typist sees them, unshifted, from the row's first
// cell (the key left of 1, Tab, Caps Lock, the key left of Z; a blank where
// the key carries no character of the game): the keyboard row r's cell c
// stands at screen column 14 + 4c + r. UTF-8.
struct LayoutRows {
  int16_t number;
  const char* rows[4];
  const char* firstBanner;  // the keys the first level adds, as the banner shows them
  const char* shifted[4] = {"", "", "", ""};  // where a key of these levels needs Shift
};

const LayoutRows kLayouts[] = {
    {0, {" 1234567890-=", " qwertyuiop[]", " asdfghjkl;'", " zxcvbnm,./"}, "N G"},
    {1, {" 1234567890[]", " ',.pyfgcrl/=", " aoeuidhtns-", " ;qjkxbmwvz"}, "Y F"},
    {2, {" 1234567890-=", " qwfpgjluy;[]", " arstdhneio'", " zxcvbkm,./"}, "G M"},
    {3, {"`1234567890-=", " qwertyuiop[]", " asdfghjkl;'#", "\\zxcvbnm,./"}, "N G"},
    {4, {" 1234567890ß ", " qwertzuiopü+", " asdfghjklöä#", "<yxcvbnm,.-"}, "G C"},
    {5, {"²&é\"'(-è_çà)=", " azertyuiop $", " qsdfghjklmù*", "<wxcvbn,;:!"}, ". O",
     {"~1234567890°+", "             ", "            ", ">      ?./"}},
    {6, {"º1234567890'¡", " qwertyuiop +", " asdfghjklñ ç", "<zxcvbnm,.-"}, "U C"},
    {7, {"\\1234567890'ì", " qwertyuiopè+", " asdfghjklòàù", "<zxcvbnm,.-"}, "U C"},
    {8, {" 1234567890+ ", " qwertyuiopå ", " asdfghjklöä'", "<zxcvbnm,.-"}, "G O"},
    {9, {"\\1234567890'«", " qwertyuiop+ ", " asdfghjklçº ", "<zxcvbnm,.-"}, "U C"},
    // Swiss: ü è, ö é and ä à share a key, labelled with its unshifted letter.
    {10, {"§1234567890' ", " qwertzuiopü ", " asdfghjklöä$", "<yxcvbnm,.-"}, "G C"},
    {11, {"§1234567890' ", " qwertzuiopè ", " asdfghjkléà$", "<yxcvbnm,.-"}, "C ,"},
    {12, {"²&é\"'(§è!çà)-", " azertyuiop $", " qsdfghjklmùµ", "<wxcvbn,;:="}, ". O",
     {"³1234567890°_", "            *", "           %£", ">      ?./+"}},
    {13, {"|1234567890'¿", " qwertyuiop +", " asdfghjklñ{}", "<zxcvbnm,.-"}, "U C"},
    // ABNT2's twelfth key, / right of ;, in the bottom row's cell 11.
    {14, {"'1234567890-=", " qwertyuiop [", " asdfghjklç ]", "\\zxcvbnm,.;/"}, "U C"},
    {15, {"#1234567890-=", " qwertyuiop  ", " asdfghjkl; <", "«zxcvbnm,.é"}, ". É",
     {"|!\"/$%?&*()_+", "", "          : >", "»       '.É"}},
    {16, {"½1234567890+ ", " qwertyuiopå ", " asdfghjklæø'", "<zxcvbnm,.-"}, "G O"},
    {17, {"|1234567890+\\", " qwertyuiopå ", " asdfghjkløæ'", "<zxcvbnm,.-"}, "G O"},
    {18, {" 1234567890ö-", " qwertyuiopð'", " asdfghjklæ +", "<zxcvbnm,.þ"}, "G O"},
    {19, {"\"1234567890*-", " qwertyuıopğü", " asdfghjklşi,", "<zxcvbnmöç."}, "T U"},
    {20, {"+1234567890/-", " fgğıodrnhpqw", " uieaütkmlyşx", "<jövcçzsb.,"}, "B Ü"},
    {21, {";+ěščřžýáíé= ", " qwertzuiopú)", " asdfghjklů§ ", "\\yxcvbnm,.-"}, "P M"},
    {22, {";+ľščťžýáíé= ", " qwertzuiopúä", " asdfghjklô§ň", "\\yxcvbnm,.-"}, "M P"},
    {23, {"0123456789öüó", " qwertzuiopőú", " asdfghjkléáű", "íyxcvbnm,.-"}, "M G"},
    {24, {"`1234567890'+", " qwertzuiopšđ", " asdfghjklčćž", "<yxcvbnm,.-"}, "V M"},
    {25, {"ё1234567890-=", " йцукенгшщзхъ", " фывапролджэ\\", "/ячсмитьбю."}, "П М", {"", "", "", "          ,"}},
    {26, {"'1234567890-=", " йцукенгшщзхї", " фівапролджєґ", "/ячсмитьбю."}, "М П", {"", "", "", "          ,"}},
    // The final sigma on W is a key of its own; Σ is the S key's capital.
    {27, {" 1234567890-=", " ;ςερτυθιοπ[]", " ασδφγηξκλ '\\", " ζχψωβνμ,./"}, "Π Μ"},
};

// Whether the layout has the key labelled `label` (a byte of the layout's
// code page, a letter as its capital where the page has one) at this screen
// column.
bool KeyInColumn(const LayoutRows& layout, char label, int col) {
  const ff::platform::CodePage& page = ff::platform::CodePageOf(ff::keyboard::LayoutOf(layout.number).CodePage);
  for (const auto* rows : {layout.rows, layout.shifted}) {
    for (int r = 0; r < 4; ++r) {
      const std::string row = page.FromUtf8(rows[r]);
      for (size_t c = 0; c < row.size(); ++c) {
        if (row[c] != ' ' && ff::keyboard::UpperOf(row[c]) == label) return col == 14 + 4 * static_cast<int>(c) + r;
      }
    }
  }
  return false;
}

// Paragraphs for a layout whose file is not shipped yet: the game starts
// only with one, and these levels end before a race.
std::string FixtureParagraphs() {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "fj\r\n";
  return text;
}

TEST(Layouts, BombsFallOnTheLayoutsKeysAndItsCharactersShootThem) {
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE("layout " + std::to_string(layout.number));
    Session s;
    // The layout as the options file keeps it, with its own paragraphs.
    s.dir.Write("FF-P" + std::to_string(layout.number) + ".TYP", FixtureParagraphs());
    // Levels 9 to 11, before the next bonus round: 18 to 22 keys in play.
    s.dir.Write("FF-C.TYP", OptionsFile(1, 0, 18, layout.number));
    Player p(s);
    constexpr int kBombs = 40;
    std::string banner;
    std::map<int, int> lastRow;  // bomb -> the last row it was seen at
    std::map<char, int> shot;    // the characters typed
    float shields = -1, lost = 0;
    p.onEveryWait = [&](HeadlessPlatform& h) {
      if (banner.empty() && h.RowText(12).find("New keys:") != std::string::npos) banner = h.RowText(12);
    };
    p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
      if (shields >= 0 && G.Shields < shields) lost += shields - G.Shields;
      shields = G.Shields;
      lastRow[st.bomb] = st.row;
      if (st.bomb == kBombs) {
        p.Stop(h);
        return "";
      }
      if (st.row != 6) return "";
      // The headless screen reads its cells through the layout's page, so
      // its text read back through that page is the byte the game wrote.
      const std::string key = ff::platform::CodePageOf(ff::keyboard::LayoutOf(layout.number).CodePage).FromUtf8(st.ch);
      EXPECT_TRUE(key.size() == 1 && KeyInColumn(layout, key[0], st.col))
          << "bomb " << st.bomb << " '" << st.ch << "' in column " << st.col;
      // A letter is typed as the keyboard types it, in lower case.
      const char typed = ff::keyboard::LowerOf(key[0]);
      ++shot[typed];
      return std::string(1, typed);
    };
    s.h.StopAt(3600 * kSecond);
    s.Run();
    ASSERT_TRUE(p.stopped());

    // The banner as the headless screen reads it, through the layout's page.
    EXPECT_NE(banner.find(std::string("New keys:  ") + layout.firstBanner), std::string::npos) << banner;
    // Every bomb typed at row 6 went no further, and no shield was lost.
    for (const auto& [bomb, row] : lastRow) {
      if (bomb < kBombs) {
        EXPECT_EQ(row, 6) << "bomb " << bomb;
      }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_GE(shot.size(), 8u) << "too few different keys to tell the layouts apart";
    // The national layouts' own letters among them (Ö, É, Ñ, ò, Ä, Ç, Æ, Ø,
    // Ð, Cyrillic and Greek in their first 22 keys), shot as the letters the
    // keyboard types.
    if (layout.number >= 4) {
      int national = 0;
      for (const auto& [ch, n] : shot) national += static_cast<unsigned char>(ch) >= 128 ? n : 0;
      EXPECT_GT(national, 0);
    }
  }
}

// German has 63 keys: its last level brings one, and with it every key is in
// play, so a race of the last group follows and the next level, still
// numbered 32 as on the U.S. layout, is a quarter faster.
TEST(Layouts, AnOddNumberOfKeysEndsWithALevelOfOne) {
  Session s;
  s.dir.Write("FF-P4.TYP", FixtureParagraphs());
  s.dir.Write("FF-C.TYP", OptionsFile(1, 0, 62, 4));
  Player p(s);
  std::vector<std::string> banners;
  std::vector<int> raceGroups;
  int16_t delayAtLastLevel = 0;
  bool lastKeyActive = false;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    const std::string row = h.RowText(12);
    if (ShowsAt(h, 12, 25, "Level") && (banners.empty() || banners.back() != row)) {
      banners.push_back(row);
      if (banners.size() == 2) lastKeyActive = G.KeyActive[63] != ff::FALSE;
      if (banners.size() == 3) {
        delayAtLastLevel = G.FallDelay;
        p.Stop(h);
      }
    }
    if (ShowsAt(h, 7, 36, "Get set!") && (raceGroups.empty() || raceGroups.back() != ff::Bonus.Group))
      raceGroups.push_back(ff::Bonus.Group);
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform&) -> std::string {
    if (st.row != 6) return "";
    return std::string(1, ff::keyboard::LowerOf(ff::keyboard::CodePageInPlay().FromUtf8(st.ch)[0]));
  };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  ASSERT_TRUE(p.stopped());
  ASSERT_EQ(banners.size(), 3u);
  EXPECT_NE(banners[0].find("Level 31.  New keys:  < >"), std::string::npos) << banners[0];
  EXPECT_NE(banners[1].find("Level 32.  New key:  °"), std::string::npos) << banners[1];
  EXPECT_NE(banners[2].find("Level 32"), std::string::npos) << banners[2];
  EXPECT_EQ(banners[2].find("New"), std::string::npos) << banners[2];
  EXPECT_TRUE(lastKeyActive);
  EXPECT_EQ(G.KeysInPlay, 63);
  EXPECT_EQ(raceGroups, std::vector<int>{8});
  EXPECT_EQ(delayAtLastLevel, 2250);  // Beginner's 3000, a quarter faster
}

}  // namespace
