// The bonus round inside a real game: started at 8 keys, the first level is
// followed at once by a bonus round on the paragraph file's first group.
#include <csignal>

#include "race_fixture.h"

using namespace ftbonus;

namespace {

// The options file: layout 0, colour, Beginner, sound off, starting at 8 keys.
std::string OptionsStartingAtEightKeys() {
  const int16_t values[5] = {0, 1, 1, 0, 8};
  std::string bytes;
  for (int16_t v : values) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

// Hits every bomb: when a bomb (code 254) reaches row 8, types the lit key
// below it.
void ShootBombs(HeadlessPlatform& h, int& shotAtCol) {
  for (int row = 4; row <= 19; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (h.CharAt(row, col) != 254) continue;
      if (row < 8) shotAtCol = 0;
      if (row != 8 || shotAtCol == col || h.KeysPending()) return;
      const uint8_t lit = ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg);
      for (int keyRow = 21; keyRow <= 24; ++keyRow)
        if (h.AttrAt(keyRow, col) == lit && h.CharAt(keyRow, col) != ' ') {
          h.KeyAfter(0, h.TextAt(keyRow, col, 1));
          shotAtCol = col;
        }
      return;
    }
}

TEST(BonusInAGame, FollowsTheFirstLevelAtEightKeysAndPaysIntoTheScore) {
  Session s;
  s.dir.Write("FF-C.TYP", OptionsStartingAtEightKeys());
  s.When([](const HeadlessPlatform& p) { return ShowsAt(p, 25, 29, "         EXIT         "); }, {kDown, kEnter});
  auto menu = s.h.onWait;
  Typist typist;
  bool invited = false, erased = false;
  float scoreBefore = -1;
  int shotAtCol = 0;
  std::optional<HeadlessPlatform> results;
  typist.watch = [&](HeadlessPlatform& p) {
    menu(p);
    if (!invited && ShowsAt(p, 12, 11, "Bonus Level!!!  Type the paragraph as carefully as you can.")) {
      invited = true;
      scoreBefore = ff::G.Score;
    }
    if (!invited) {
      ShootBombs(p, shotAtCol);
      return;
    }
    if (!results && p.TextAt(13, 1, 80).find("bonus points.") != std::string::npos) results = p;
    // Once the results are erased the round is over: end the run there.
    if (results && !erased && p.TextAt(13, 1, 80).find("bonus") == std::string::npos) {
      erased = true;
      p.RaiseSignal(SIGTERM);
    }
  };
  typist.Attach(s.h);
  const auto end = s.Run();
  EXPECT_EQ(end.status, 128 + SIGTERM);
  ASSERT_TRUE(invited);
  ASSERT_TRUE(results);
  EXPECT_TRUE(erased);

  // The five lines came from group 1 of the paragraph file.
  ASSERT_EQ(typist.lines.size(), 5u);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(typist.lines[i - 1], ff::Rec.ParagraphLines[1][ff::Bonus.LineOrder[i]]) << i;
  // The typist's keys were paid, the bonus added, and both shown on the panel.
  EXPECT_GT(ff::Bonus.CorrectKeys, 20);
  EXPECT_EQ(ff::Bonus.TypingErrors, 0);
  const int n = ff::Bonus.CorrectKeys;
  EXPECT_EQ(ff::G.Score, scoreBefore + n * (n + 1) / 2 + ff::Bonus.BonusPoints);
  EXPECT_TRUE(ShowsAt(*results, 1, 69, ff::console::NumberText(ff::G.Score) + " "));
  EXPECT_EQ(ff::G.BestWpm, ff::Bonus.Wpm);
  EXPECT_TRUE(ShowsAt(*results, 2, 69, ff::console::NumberText(ff::G.BestWpm) + " "));
  EXPECT_NE(results->TextAt(13, 1, 80).find(ff::bonus::ResultLine()), std::string::npos);
}

}  // namespace
