// A game on each keyboard layout: the bombs fall down the columns where that
// layout has their keys, and that layout's characters shoot them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "game_fixture.h"
#include "state/globals.h"

using namespace fftgame;
using ff::G;

namespace {

// Each layout's rows as the typist sees them, from the key right of the row's
// first (unlabelled) one: the keyboard row r's cell c stands at screen column
// 14 + 4c + r.
struct LayoutRows {
  int16_t number;
  const char* rows[4];
  const char* firstBanner;  // the keys the first level adds, as the banner shows them
};

const LayoutRows kLayouts[] = {
    {0, {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"}, "N G"},
    {1, {"1234567890[]", "',.pyfgcrl/=", "aoeuidhtns-", ";qjkxbmwvz"}, "Y F"},
    {2, {"1234567890-=", "qwfpgjluy;[]", "arstdhneio'", "zxcvbkm,./"}, "G M"},
};

// Whether the layout has the key labelled `label` (a letter as its capital)
// at this screen column.
bool KeyInColumn(const LayoutRows& layout, char label, int col) {
  for (int r = 0; r < 4; ++r) {
    const std::string_view row = layout.rows[r];
    for (size_t c = 1; c <= row.size(); ++c) {
      const char k = row[c - 1];
      if ((k >= 'a' && k <= 'z' ? static_cast<char>(k - 32) : k) == label) return col == 14 + 4 * static_cast<int>(c) + r;
    }
  }
  return false;
}

TEST(Layouts, BombsFallOnTheLayoutsKeysAndItsCharactersShootThem) {
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE("layout " + std::to_string(layout.number));
    Session s;
    s.layout = layout.number;
    // Levels 9 to 11, before the next bonus round: 18 to 22 keys in play.
    s.dir.Write("FF-C.TYP", Options(1, false, 18));
    Player p(s);
    constexpr int kBombs = 24;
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
      EXPECT_TRUE(st.ch.size() == 1 && KeyInColumn(layout, st.ch[0], st.col))
          << "bomb " << st.bomb << " '" << st.ch << "' in column " << st.col;
      const char typed = st.ch[0] >= 'A' && st.ch[0] <= 'Z' ? static_cast<char>(st.ch[0] + 32) : st.ch[0];
      ++shot[typed];
      return std::string(1, typed);
    };
    s.h.StopAt(3600 * kSecond);
    s.Run();
    ASSERT_TRUE(p.stopped());

    EXPECT_NE(banner.find(std::string("New keys:  ") + layout.firstBanner), std::string::npos) << banner;
    // Every bomb typed at row 6 went no further, and no shield was lost.
    for (const auto& [bomb, row] : lastRow) {
      if (bomb < kBombs) {
        EXPECT_EQ(row, 6) << "bomb " << bomb;
      }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_GE(shot.size(), 8u) << "too few different keys to tell the layouts apart";
  }
}

}  // namespace
