// The bomb rounds as a player meets them: the real program on the headless
// machine, with a scripted player that follows the falling bomb on the
// screen and types at chosen rows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/bomb_round.h"
#include "game_fixture.h"
#include "keyboard/key_table.h"
#include "state/globals.h"

using namespace fftgame;
using ff::G;

namespace {

constexpr uint8_t kPanel = (1 << 4) | 3;  // cyan on blue
constexpr uint8_t kGaugeBlock = (1 << 4) | 12;
const std::vector<std::string> kHitGlyphs = {"+", "*", "#", "*", "#", "*", "#", "*",
                                             "#", "*", "#", "*", "+", "∙", "·", " "};
const std::vector<std::string> kLandingFrames = {"  +  ", "  *  ", "  #  ", " ∙*∙ ", " -#- ", " /*\\ ",
                                                 " │#│ ", "\\+*+/", "-*#*-", "/+*+\\", "│*#*│", "\\+*+/",
                                                 "-∙+∙-", "∙∙ ∙∙", "·· ··", "     "};
const int kExplosionColors[16] = {4, 12, 14, 15, 15, 15, 15, 15, 15, 14, 14, 12, 12, 4, 4, 0};

std::string Lower(const std::string& ch) {
  return (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') ? std::string(1, static_cast<char>(ch[0] + 32)) : ch;
}

// The gauge in column 4, rows 20 (top) to 25.
std::string Gauge(const HeadlessPlatform& h) {
  std::string g;
  for (int row = 20; row <= 25; ++row) g += h.TextAt(row, 4, 1);
  return g;
}

// Microseconds of a wait of n delay units.
Micros Units(int n) { return std::llround(n * ff::console::kMicrosPerDelayUnit); }

// The generator's state after s, and the random position 1 to n it gives.
uint32_t NextState(uint32_t s) { return (214013u * s + 1744579u) & 0xFFFFFFu; }
int NextPosition(uint32_t s, int n) { return static_cast<int>(static_cast<double>(NextState(s)) / 16777216.0 * n) + 1; }

TEST(FirstLevel, ShowsTheBannerDrawsFAndJAndDropsOnlyThem) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  HeadlessPlatform banner;
  bool bannerSeen = false, startBonusSeen = false;
  std::string firstPool;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    if (!bannerSeen && ShowsAt(h, 12, 25, "Level 1.  New keys:  F J")) {
      bannerSeen = true;
      banner = h;
    }
    if (h.RowText(12).find("You won") != std::string::npos) startBonusSeen = true;
  };
  HeadlessPlatform firstBomb;
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.bomb == 0 && st.row == 4) {
      firstBomb = h;
      firstPool = G.KeyPool;
    }
    return "";  // every bomb lands
  };
  s.h.StopAt(600 * kSecond);
  s.Run();

  ASSERT_TRUE(bannerSeen);
  for (int col = 25; col <= 48; ++col) {
    const uint8_t attr = banner.AttrAt(12, col);
    const bool light = (col >= 30 && col <= 31) || col >= 46;  // the number and the keys
    EXPECT_EQ(Fg(attr), light ? 12 : 4) << "column " << col;
    EXPECT_EQ(Bg(attr), 0) << "column " << col;
  }
  EXPECT_TRUE(ShowsAt(banner, 23, 32, "F"));
  EXPECT_TRUE(ShowsAt(banner, 23, 44, "J"));
  EXPECT_EQ(banner.AttrAt(23, 32), kPanel);
  EXPECT_EQ(banner.AttrAt(23, 44), kPanel);
  EXPECT_TRUE(ShowsAt(banner, 19, 1, "Shields"));
  EXPECT_EQ(banner.AttrAt(19, 1), 4);
  EXPECT_EQ(Gauge(banner), "██████");
  EXPECT_EQ(banner.AttrAt(20, 4), kGaugeBlock);
  EXPECT_EQ(banner.TextAt(1, 69, 10), " 0        ");
  EXPECT_EQ(banner.TextAt(2, 69, 10), " -        ");

  // The banner is gone when the first bomb falls.
  EXPECT_EQ(firstBomb.RowText(12), std::string(80, ' '));
  EXPECT_EQ(firstPool, "FFJJ");

  // Six landings empty a full gauge; every bomb was F or J, on row 23.
  std::map<int, std::string> bombs;
  for (const auto& st : p.steps) bombs[st.bomb] = st.ch;
  EXPECT_EQ(bombs.size(), 6u);
  for (const auto& [n, ch] : bombs) EXPECT_TRUE(ch == "F" || ch == "J") << "bomb " << n << ": " << ch;
  EXPECT_EQ(G.KeyHits[1] + G.KeyHits[2], 6);
  EXPECT_EQ(G.KeyRowsFallen[1] + G.KeyRowsFallen[2], 6 * 19);
  EXPECT_EQ(G.GameOver, ff::TRUE);
  EXPECT_EQ(G.Score, 0);
  EXPECT_FALSE(startBonusSeen);
}

TEST(Hits, HighUpGivesThePoolSlotAwayLowDownKeepsIt) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 6));  // level 3: six keys in play
  Player p(s);
  Film film;
  struct Before {
    std::string pool;
    int pos = 0, key = 0, progress = 0;
    uint32_t random = 0;
    float hits = 0, rows = 0;
  } before;
  auto remember = [&] {
    before = {G.KeyPool, ff::Round.BombPoolPos, G.BombKey, ff::Round.RoundProgress,
              ff::console::Console.randomState, G.KeyHits[G.BombKey], G.KeyRowsFallen[G.BombKey]};
  };
  int checked = 0;
  p.onEveryWait = [&](HeadlessPlatform& h) { film.Shoot(h); };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.row == 4) film.on = false;
    if (st.bomb == 0 && st.row == 4) {
      EXPECT_EQ(G.KeysInPlay, 6);
      remember();
      film.Start(4, st.col, 1);
      return st.ch;
    }
    if (st.bomb == 1 && st.row == 4) {
      // Shot at row 4 with six keys in play.
      EXPECT_EQ(h.TextAt(1, 69, 4), " 60 ");
      EXPECT_EQ(ff::Round.RoundProgress, before.progress + 21);
      EXPECT_EQ(G.KeyHits[before.key], before.hits + 1);
      EXPECT_EQ(G.KeyRowsFallen[before.key], before.rows);
      std::string expected = before.pool;
      expected[before.pos - 1] = before.pool[NextPosition(before.random, G.KeyPoolLength) - 1];
      EXPECT_EQ(G.KeyPool, expected);
      remember();
      ++checked;
      return "";
    }
    if (st.bomb == 1 && st.row == 18) {
      remember();
      return Lower(st.ch);
    }
    if (st.bomb == 2 && st.row == 4) {
      // Shot at row 18: 7 progress, 14 rows of fall, the pool as it was.
      EXPECT_EQ(h.TextAt(1, 69, 5), " 120 ");
      EXPECT_EQ(ff::Round.RoundProgress, before.progress + 7);
      EXPECT_EQ(G.KeyHits[before.key], before.hits + 1);
      EXPECT_EQ(G.KeyRowsFallen[before.key], before.rows + 14);
      EXPECT_EQ(G.KeyPool, before.pool);
      // One draw since the shot: the next bomb's, none for the pool.
      EXPECT_EQ(ff::console::Console.randomState, NextState(before.random));
      ++checked;
      return "";
    }
    if (st.bomb == 2 && st.row == 17) {
      remember();
      return Lower(st.ch);
    }
    if (st.bomb == 3 && st.row == 4) {
      // Shot at row 17, the lowest that still gives the slot away.
      EXPECT_EQ(ff::Round.RoundProgress, before.progress + 8);
      std::string expected = before.pool;
      expected[before.pos - 1] = before.pool[NextPosition(before.random, G.KeyPoolLength) - 1];
      EXPECT_EQ(G.KeyPool, expected);
      EXPECT_EQ(ff::console::Console.randomState, NextState(NextState(before.random)));
      ++checked;
      p.Stop(h);
    }
    return "";
  };
  s.Run();
  EXPECT_EQ(checked, 3);

  // The first shot, frame by frame at the bomb's cell: the bomb, the laser
  // (yellow, held for a frame), the cell the laser left blank, then the
  // explosion in the colour sequence.
  ASSERT_GE(film.frames.size(), 18u);
  EXPECT_EQ(film.frames[0], std::make_pair(std::string("■"), uint8_t{11}));
  EXPECT_EQ(film.frames[1], std::make_pair(std::string("│"), uint8_t{14}));
  EXPECT_EQ(film.frames[2], std::make_pair(std::string(" "), uint8_t{11}));
  for (int f = 0; f <= 14; ++f)
    EXPECT_EQ(film.frames[3 + f], std::make_pair(kHitGlyphs[f], static_cast<uint8_t>(kExplosionColors[f])))
        << "frame " << f;
}

TEST(Landing, OnARow22KeyCostsABlockAndRebuildsTheKey) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 10));  // keys 1-10: E is the one on row 22
  Player p(s);
  Film film;
  int eBomb = -1, eCol = 0;
  float hits = 0, rows = 0, shields = 0;
  std::string score;
  bool checked = false;
  p.onEveryWait = [&](HeadlessPlatform& h) { film.Shoot(h); };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (eBomb < 0 && st.ch == "E") {
      eBomb = st.bomb;
      eCol = st.col;
    }
    if (st.bomb == eBomb) {
      if (st.row == 21) {
        hits = G.KeyHits[10];
        rows = G.KeyRowsFallen[10];
        shields = G.Shields;
        score = h.TextAt(1, 69, 10);
        film.Start(22, st.col - 2, 5);
      }
      return "";
    }
    if (eBomb >= 0 && st.bomb == eBomb + 1) {
      film.on = false;
      EXPECT_EQ(G.KeyHits[10], hits + 1);
      EXPECT_EQ(G.KeyRowsFallen[10], rows + 18);
      EXPECT_EQ(G.Shields, shields - 2);
      EXPECT_EQ(h.TextAt(1, 69, 10), score);
      EXPECT_EQ(Gauge(h), " █████");
      // The key is back on its cell, unlit, and the cells it climbed through are blank.
      EXPECT_TRUE(ShowsAt(h, 22, eCol, "E"));
      EXPECT_EQ(h.AttrAt(22, eCol), kPanel);
      EXPECT_EQ(h.TextAt(23, eCol, 1) + h.TextAt(24, eCol, 1) + h.TextAt(25, eCol, 1), "   ");
      checked = true;
      p.Stop(h);
      return "";
    }
    return st.row == 18 ? st.ch : "";
  };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  ASSERT_TRUE(checked);
  ASSERT_EQ(eCol, 27);

  // The explosion on the keyboard, five cells wide.
  ASSERT_EQ(film.frames.size(), 17u);
  EXPECT_EQ(film.frames[0], std::make_pair(std::string("  E  "), uint8_t{(1 << 4) | 15}));
  for (int f = 0; f <= 15; ++f)
    EXPECT_EQ(film.frames[1 + f],
              std::make_pair(kLandingFrames[f], static_cast<uint8_t>((1 << 4) | kExplosionColors[f])))
        << "frame " << f;
}

TEST(WrongKeys, ActiveAndStrayKeysCostHalfABlockAndTheBombFallsOn) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, true, 2));
  Player p(s);
  // Keys typed at rows of the first bomb; the bomb's own letter at row 14.
  const std::map<int, std::string> stray = {{7, "q"}, {9, " "}, {11, kDown}, {12, std::string(1, '\xE9')}};
  std::map<int, float> shieldsAt;
  std::map<int, std::string> gaugeAt;
  std::map<int, size_t> soundsAt;
  bool fullShieldMessage = false, level2 = false;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    if (ShowsAt(h, 12, 26, "Shields at full strength")) fullShieldMessage = true;
    if (ShowsAt(h, 12, 25, "Level 2.  New keys:  D K")) {
      level2 = true;
      EXPECT_EQ(G.Shields, 9);  // 7 at the end of level 1, one block back
      EXPECT_EQ(h.TextAt(1, 69, 5), " 200 ");
      p.Stop(h);
    }
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.bomb != 0) return st.row == 4 ? st.ch : "";
    shieldsAt[st.row] = G.Shields;
    gaugeAt[st.row] = Gauge(h);
    soundsAt[st.row] = h.sounds.size();
    if (st.row == 5) return st.ch == "F" ? "J" : "F";
    if (stray.count(st.row)) return stray.at(st.row);
    if (st.row == 14) return Lower(st.ch);
    return "";
  };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  ASSERT_TRUE(level2);

  // The bomb was seen at every row from 4 to 14: it kept falling.
  for (int row = 4; row <= 14; ++row) EXPECT_TRUE(shieldsAt.count(row)) << "row " << row;
  EXPECT_EQ(shieldsAt[5], 12);
  EXPECT_EQ(shieldsAt[6], 11);
  EXPECT_EQ(gaugeAt[6], "▄█████");
  EXPECT_EQ(shieldsAt[8], 10);
  EXPECT_EQ(shieldsAt[10], 9);
  EXPECT_EQ(shieldsAt[12], 8);
  EXPECT_EQ(shieldsAt[13], 7);
  EXPECT_EQ(gaugeAt[13], "  ▄███");

  auto soundsBetween = [&](int from, int to) {
    return std::vector<ff::platform::CapturedSound>(s.h.sounds.begin() + static_cast<long>(soundsAt[from]),
                                                    s.h.sounds.begin() + static_cast<long>(soundsAt[to]));
  };
  auto hasRefusal = [](const std::vector<ff::platform::CapturedSound>& sounds) {
    for (const auto& c : sounds)
      if (c.entry == ff::platform::SoundEntry{1333, 32}) return true;
    return false;
  };
  // The wrong active key fires its laser with the rising run (C of octave 3
  // first, staccato sixty-fourths); the stray keys are refused with the tone.
  const auto wrong = soundsBetween(5, 6);
  ASSERT_FALSE(wrong.empty());
  EXPECT_EQ(wrong.front().entry, (ff::platform::SoundEntry{523, 6}));
  EXPECT_FALSE(hasRefusal(wrong));
  for (int row : {7, 9, 11, 12}) EXPECT_TRUE(hasRefusal(soundsBetween(row, row + 1))) << "row " << row;

  // The level ended two and a half blocks short: no full-shield bonus.
  EXPECT_FALSE(fullShieldMessage);
}

TEST(StrayKeys, KeysTypedWithAStrayKeyAreThrownAway) {
  // A stray key and the bomb's own letter typed together: the letter is
  // discarded with the type-ahead, so the bomb falls on.
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  int lowest = 0;
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.bomb > 0) {
      p.Stop(h);
      return "";
    }
    lowest = st.row;
    if (st.row == 6) {
      h.KeyAfter(0, "q");
      h.KeyAfter(0, Lower(st.ch));
    }
    return st.row == 10 ? Lower(st.ch) : "";
  };
  s.Run();
  EXPECT_EQ(lowest, 10);
  EXPECT_EQ(G.Shields, 11);
}

TEST(StrayKeys, AStrayKeyThatEmptiesTheShieldsEndsTheRoundAtOnce) {
  // Five landings leave one block; two stray keys at rows 5 and 6 of the
  // sixth bomb empty it. The bomb stops where it was: it neither falls on
  // nor lands.
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  int lastBomb = -1;
  p.onStep = [&](const BombStep& st, HeadlessPlatform&) -> std::string {
    lastBomb = st.bomb;
    if (st.bomb == 5 && (st.row == 5 || st.row == 6)) return "q";
    return "";
  };
  s.Run();
  EXPECT_EQ(lastBomb, 5);
  EXPECT_EQ(G.GameOver, ff::TRUE);
  EXPECT_EQ(G.BombRow, 6);
  EXPECT_EQ(G.KeyHits[1] + G.KeyHits[2], 5);
}

TEST(Shifted, ShiftedBombsFallSlowerAndColonIsNotSemicolon) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(2, false, 28));  // Intermediate; ';' is key 8, ':' key 27
  Player p(s);
  int colonBomb = -1, letterBomb = -1;
  std::map<int, Micros> colonAt, letterAt;
  std::map<int, float> colonShields;
  std::string colonLitAt6;
  float colonHits = 0, letterHits = 0, colonHitsAfter = -1, letterHitsAfter = -1;
  int letterKey = 0;
  bool done = false;
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (colonBomb >= 0 && st.bomb == colonBomb + 1 && colonHitsAfter < 0) colonHitsAfter = G.KeyHits[27];
    if (letterBomb >= 0 && st.bomb == letterBomb + 1 && letterHitsAfter < 0) letterHitsAfter = G.KeyHits[letterKey];
    if (colonBomb < 0 && st.ch == ":") colonBomb = st.bomb;
    if (letterBomb < 0 && st.ch.size() == 1 && st.ch[0] >= 'A' && st.ch[0] <= 'Z') {
      letterBomb = st.bomb;
      letterKey = G.BombKey;
      letterHits = G.KeyHits[letterKey];
    }
    if (st.bomb == colonBomb) {
      colonAt[st.row] = st.at;
      colonShields[st.row] = G.Shields;
      if (st.row == 4) colonHits = G.KeyHits[27];
      if (st.row == 5) return ";";
      if (st.row == 6) colonLitAt6 = st.ch;
      return st.row == 9 ? ":" : "";
    }
    if (st.bomb == letterBomb) {
      letterAt[st.row] = st.at;
      return st.row == 6 ? Lower(st.ch) : "";
    }
    if (colonBomb >= 0 && letterBomb >= 0 && st.bomb > std::max(colonBomb, letterBomb)) {
      done = true;
      p.Stop(h);
      return "";
    }
    return st.row == 18 ? st.ch : "";
  };
  s.h.StopAt(4 * 3600 * kSecond);
  s.Run();
  ASSERT_TRUE(done) << "no ':' bomb came";

  EXPECT_EQ(G.SkillDelay, 1500);
  // A step of a letter lasts FallDelay; one of ':' half as long again.
  EXPECT_EQ(letterAt[5] - letterAt[4], Units(1500));
  EXPECT_EQ(colonAt[8] - colonAt[7], Units(2250));
  // The wrong key's laser, held on screen at the end of row 5, is taken from
  // the step of row 6: the fall keeps its cadence.
  EXPECT_EQ(colonAt[7] - colonAt[5], 2 * Units(2250));
  EXPECT_LT(colonAt[7] - colonAt[6], Units(2250));
  // ';' against ':' is a wrong key: half a block, and the bomb falls on, lit again.
  EXPECT_EQ(colonShields[5] - colonShields[6], 1);
  EXPECT_EQ(colonLitAt6, ":");
  EXPECT_FALSE(colonAt.count(10)) << "':' destroys it at row 9";
  EXPECT_EQ(colonHitsAfter, colonHits + 1);
  // The lower-case letter destroyed the letter bomb at row 6.
  EXPECT_FALSE(letterAt.count(7));
  EXPECT_EQ(letterHitsAfter, letterHits + 1);
}

TEST(Calibration, AStalledCalibrationLeavesTheFallAsFastAsEver) {
  // The start-up loop measured 3 ticks, as when the machine stalled for
  // 165 ms while it counted: a factor of about 6.
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  s.h.StallLocalTimeAt(2, 165 * kMs);
  Player p(s);
  std::map<int, Micros> at;
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.bomb == 0) at[st.row] = st.at;
    if (st.bomb == 0 && st.row == 7) p.Stop(h);
    return "";
  };
  s.Run();
  EXPECT_NEAR(G.SpeedFactor, 18.2f / 3, 0.001f);
  EXPECT_EQ(G.SkillDelay, 3000);
  ASSERT_EQ(at.size(), 4u);
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(at[row] - at[row - 1], Units(3000)) << "row " << row;
}

TEST(Pause, EscHaltsTheFallWithoutLoss) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  bool paused = false, resumed = false, checked = false;
  int col = 0, key = 0;
  std::map<int, Micros> at;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    if (!resumed && ShowsAt(h, 6, 15, "The game has been halted.  To resume, press a key.")) {
      paused = true;
      resumed = true;
      h.KeyAfter(kSecond, "x");
    }
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.bomb == 0) {
      col = st.col;
      key = G.BombKey;
      at[st.row] = st.at;
      if (st.row == 8) return kEsc;
      if (st.row == 11) return Lower(st.ch);
      if (st.row == 9) {
        EXPECT_TRUE(paused);
        EXPECT_EQ(st.col, col);
        EXPECT_EQ(h.RowText(6), std::string(80, ' '));
        EXPECT_EQ(G.Shields, 12);
        EXPECT_EQ(Gauge(h), "██████");
      }
      return "";
    }
    EXPECT_EQ(G.KeyHits[key], 1);
    EXPECT_EQ(G.KeyRowsFallen[key], 7);  // destroyed at row 11
    EXPECT_EQ(G.Shields, 12);
    checked = true;
    p.Stop(h);
    return "";
  };
  s.Run();
  EXPECT_TRUE(checked);
  // After the pause the fall goes on at its pace, not in a rush to make up
  // for the time the pause screen stood.
  EXPECT_EQ(at[10] - at[9], Units(3000));
  EXPECT_EQ(at[11] - at[10], Units(3000));
}

TEST(Bonuses, StartBonusOnceAfterTheFirstLevelAndFullShieldsEveryLevel) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(2, false, 10));  // level 5, Intermediate
  Player p(s);
  int startMessages = 0, shieldMessages = 0;
  bool inStart = false, inShield = false, level6 = false, level7 = false;
  std::vector<std::string> scoresAtStart, scoresAtShield;
  HeadlessPlatform firstBanner;
  bool bannerSeen = false;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    if (!bannerSeen && ShowsAt(h, 12, 25, "Level 5.  New keys:  H E")) {
      bannerSeen = true;
      firstBanner = h;
    }
    const bool start = ShowsAt(h, 12, 15, "You won the 32000 points for passing the level!");
    if (start && !inStart) {
      ++startMessages;
      scoresAtStart.push_back(h.TextAt(1, 69, 7));
      EXPECT_EQ(h.AttrAt(12, 15), 12);
      EXPECT_EQ(h.AttrAt(12, 61), 12);
    }
    inStart = start;
    const bool shield =
        ShowsAt(h, 12, 26, "Shields at full strength──") && ShowsAt(h, 13, 26, "    5OOO bonus points!    ");
    if (shield && !inShield) {
      ++shieldMessages;
      scoresAtShield.push_back(h.TextAt(1, 69, 7));
      EXPECT_EQ(h.AttrAt(12, 26), 4);
      EXPECT_EQ(h.AttrAt(13, 30), 12);
      // The start-bonus message is erased around it.
      EXPECT_EQ(h.TextAt(12, 11, 15), std::string(15, ' '));
      EXPECT_EQ(h.TextAt(12, 52, 14), std::string(14, ' '));
    }
    inShield = shield;
    if (ShowsAt(h, 12, 25, "Level 6.  New keys:  O T")) level6 = true;
    if (ShowsAt(h, 12, 25, "Level 7.")) {
      level7 = true;
      p.Stop(h);
    }
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform&) -> std::string { return st.row == 4 ? st.ch : ""; };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  ASSERT_TRUE(level7);
  EXPECT_TRUE(level6);

  // Keys 1 to 8 were on the keyboard before the level brought H and E.
  ASSERT_TRUE(bannerSeen);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(ShowsAt(firstBanner, ff::Keys.KeyRow[i], ff::Keys.KeyCol[i], ff::Keys.KeyChars[i])) << i;
    EXPECT_EQ(firstBanner.AttrAt(ff::Keys.KeyRow[i], ff::Keys.KeyCol[i]), kPanel) << i;
  }
  // Six shots at row 4 (21 progress each) end a level of 120, 100 points each.
  EXPECT_EQ(startMessages, 1);
  EXPECT_EQ(scoresAtStart, std::vector<std::string>{" 32600 "});
  EXPECT_EQ(shieldMessages, 2);
  EXPECT_EQ(scoresAtShield, (std::vector<std::string>{" 37600 ", " 43320 "}));
}

TEST(Bonuses, TheFullShieldBonusOnlyForShieldsExactlyFull) {
  // Level 1 ends half a block short (one wrong key): no bonus. Level 2
  // starts with a block back and ends full: the bonus.
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  int messages = 0;
  bool inMessage = false;
  std::vector<int> messagesAtBanner;
  std::vector<float> shieldsAtBanner;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    const bool shown = ShowsAt(h, 12, 26, "Shields at full strength");
    if (shown && !inMessage) ++messages;
    inMessage = shown;
    for (const char* banner : {"Level 2.", "Level 3."})
      if (ShowsAt(h, 12, 25, banner) && messagesAtBanner.size() < (banner[6] == '2' ? 1u : 2u)) {
        messagesAtBanner.push_back(messages);
        shieldsAtBanner.push_back(G.Shields);
      }
    if (messagesAtBanner.size() == 2) p.Stop(h);
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform&) -> std::string {
    if (st.bomb == 0 && st.row == 5) return st.ch == "F" ? "j" : "f";
    if (st.bomb == 0) return st.row == 6 ? Lower(st.ch) : "";
    return st.row == 4 ? Lower(st.ch) : "";
  };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  EXPECT_EQ(messagesAtBanner, (std::vector<int>{0, 1}));
  // At each banner the level's block is already back.
  EXPECT_EQ(shieldsAtBanner, (std::vector<float>{12, 12}));
}

TEST(AllKeys, EachLevelPastTheLastKeysIsAQuarterFaster) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(3, false, 64));  // Advanced, level 32
  Player p(s);
  const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
  std::vector<std::string> banners;
  std::vector<int> fallDelays;
  // Per level: the measured first step of each bomb and whether it was shifted.
  std::vector<std::vector<std::pair<Micros, bool>>> stepsByLevel;
  Micros row4 = 0;
  bool inBanner = false;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    const bool banner = ShowsAt(h, 12, 25, "Level");
    if (banner && !inBanner) {
      if (banners.size() == 4) {
        p.Stop(h);
        return;
      }
      banners.push_back(h.TextAt(12, 25, 25));
      fallDelays.push_back(G.FallDelay);
      stepsByLevel.emplace_back();
    }
    inBanner = banner;
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform&) -> std::string {
    if (st.row == 4) row4 = st.at;
    if (st.row != 5) return "";
    stepsByLevel.back().push_back({st.at - row4, shifted.find(st.ch) != std::string::npos});
    return st.ch;
  };
  s.h.StopAt(4 * 3600 * kSecond);
  s.Run();

  ASSERT_EQ(banners.size(), 4u);
  EXPECT_EQ(banners[0], "Level 32.  New keys:  { }");
  for (int level = 1; level <= 3; ++level) EXPECT_EQ(banners[level], "Level 32" + std::string(17, ' '));
  EXPECT_EQ(fallDelays, (std::vector<int>{800, 600, 450, 338}));
  const int shiftedDelays[4] = {1200, 900, 675, 507};
  for (int level = 0; level < 4; ++level) {
    ASSERT_FALSE(stepsByLevel[level].empty());
    for (const auto& [step, isShifted] : stepsByLevel[level])
      EXPECT_EQ(step, Units(isShifted ? shiftedDelays[level] : fallDelays[level])) << "level " << level;
  }
  EXPECT_EQ(G.KeysInPlay, 64);
  EXPECT_EQ(G.KeyPoolLength, 128);
}

TEST(Games, ASecondGameStartsAfresh) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  Player p(s);
  std::string firstScore;
  bool checked = false;
  p.onMenuAfterGame = [&](HeadlessPlatform& h) {
    if (p.games == 1) h.KeyAfter(0, kEnter);  // PLAY again
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (p.games == 1) {
      firstScore = h.TextAt(1, 69, 10);
      return G.KeysInPlay == 2 && st.row == 4 ? st.ch : "";  // level 1 won, level 2 lost
    }
    EXPECT_EQ(h.TextAt(1, 69, 10), " 0        ");
    EXPECT_EQ(h.TextAt(2, 69, 10), " -        ");
    EXPECT_EQ(G.KeyPool, "FFJJ");
    EXPECT_EQ(G.KeysInPlay, 2);
    for (int i = 1; i <= 64; ++i) {
      EXPECT_EQ(G.KeyHits[i], 0) << i;
      EXPECT_EQ(G.KeyRowsFallen[i], 0) << i;
      EXPECT_EQ(G.KeyActive[i], i <= 2 ? ff::TRUE : ff::FALSE) << i;
    }
    EXPECT_EQ(G.Shields, 12);
    EXPECT_EQ(Gauge(h), "██████");
    EXPECT_EQ(G.FallDelay, G.SkillDelay);
    EXPECT_EQ(G.StartBonusPaid, ff::FALSE);
    EXPECT_EQ(ff::Round.RoundProgress, 0);
    EXPECT_TRUE(ShowsAt(h, 23, 28, " "));  // D and K of the first game
    EXPECT_TRUE(ShowsAt(h, 23, 48, " "));
    checked = true;
    p.Stop(h);
    return "";
  };
  s.h.StopAt(3600 * kSecond);
  s.Run();
  EXPECT_EQ(p.games, 2);
  EXPECT_TRUE(checked);
  EXPECT_EQ(firstScore, " 5200     ");  // ten shots of 20 and the full-shield bonus
}

TEST(Monochrome, ShieldsAndExplosionsInTheKeyboardAreaAreBlackOnWhiteTheLitKeyWhiteOnBlack) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, false, 2));
  s.h.TypeAhead("M");
  Player p(s);
  Film low, high, landing;
  std::vector<uint8_t> gauge;
  uint8_t lit = 0;
  p.onEveryWait = [&](HeadlessPlatform& h) {
    low.Shoot(h);
    high.Shoot(h);
    landing.Shoot(h);
  };
  p.onStep = [&](const BombStep& st, HeadlessPlatform& h) -> std::string {
    if (st.row == 4) low.on = high.on = landing.on = false;
    if (st.bomb == 0 && st.row == 4) {
      for (int row = 20; row <= 25; ++row) gauge.push_back(h.AttrAt(row, 4));
      lit = h.AttrAt(ff::Keys.KeyRow[G.BombKey], st.col);
    }
    switch (st.bomb) {
      case 0:
        if (st.row != 21) return "";
        low.Start(21, st.col, 1);
        return st.ch;
      case 1:
        if (st.row != 10) return "";
        high.Start(10, st.col, 1);
        return st.ch;
      case 2:
        if (st.row == 22) landing.Start(23, st.col - 2, 5);
        return "";
      default:
        p.Stop(h);
        return "";
    }
  };
  s.Run();
  constexpr uint8_t kBlackOnWhite = 7 << 4;
  // A full gauge of blocks, and the bomb's key lit bright white on black.
  EXPECT_EQ(gauge, std::vector<uint8_t>(6, kBlackOnWhite));
  EXPECT_EQ(lit, 15);

  // The bomb, the laser (black in the keyboard area), the blank it leaves,
  // then the explosion.
  ASSERT_GE(low.frames.size(), 18u);
  EXPECT_EQ(low.frames[0], std::make_pair(std::string("■"), kBlackOnWhite));
  EXPECT_EQ(low.frames[1], std::make_pair(std::string("│"), kBlackOnWhite));
  for (int f = 0; f <= 14; ++f)
    EXPECT_EQ(low.frames[3 + f], std::make_pair(kHitGlyphs[f], kBlackOnWhite)) << "frame " << f;

  // Above the keyboard the laser is bright and the sequence's own colour
  // numbers are used.
  ASSERT_GE(high.frames.size(), 18u);
  EXPECT_EQ(high.frames[1], std::make_pair(std::string("│"), uint8_t{15}));
  for (int f = 0; f <= 14; ++f)
    EXPECT_EQ(high.frames[3 + f], std::make_pair(kHitGlyphs[f], static_cast<uint8_t>(kExplosionColors[f])))
        << "frame " << f;

  ASSERT_EQ(landing.frames.size(), 17u);
  for (int f = 0; f <= 15; ++f)
    EXPECT_EQ(landing.frames[1 + f], std::make_pair(kLandingFrames[f], kBlackOnWhite)) << "frame " << f;
}

}  // namespace
