// A whole game through the real program leaves its line in the history: the
// same figures the player saw on the response chart and the race's result
// line, written by the time the chart is shown (a run ended there keeps it).
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../bonus/race_fixture.h"
#include "../game/game_fixture.h"
#include "records/history.h"

using namespace ftbonus;

namespace {

// Layout 0, colour, Beginner, sound off, starting at 8 keys: the first level
// (level 4) is followed by a bonus race.
const std::string kOptions("\0\0\1\0\1\0\0\0\x08\0", 10);

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  if (!line.empty() && line.back() == '\t') cells.push_back("");
  return cells;
}

// A player who follows each bomb from its first row and, by the bomb's
// number in the game, shoots it at a varied row (so that the keys' bars
// differ), types a wrong key first (one on a key in play, one on a key not
// yet in play), lets it land, or pauses the game for half a minute while it
// falls. It keeps, key by key, what the line should say of it.
struct BombPlayer {
  struct Tally {
    int shot = 0, landed = 0, wrong = 0;
    Micros response = 0;
  };
  std::map<std::string, Tally> keys;
  int bombs = 0;
  bool shooting = true;  // until the race; then every bomb lands
  Micros pauseStart = 0, pauseEnd = 0;

  void Watch(HeadlessPlatform& h) {
    const bool halted = h.TextAt(6, 15, 25) == "The game has been halted.";
    if (halted && pauseStart == 0) pauseStart = h.VirtualNow();
    if (halted && !resumeAsked_ && h.VirtualNow() >= pauseStart + 30 * kSecond) {
      h.KeyAfter(0, " ");
      resumeAsked_ = true;
    }
    if (!halted && pauseStart != 0 && pauseEnd == 0) pauseEnd = h.VirtualNow();
    if (halted) return;
    const auto bomb = fftgame::FindBomb(h);
    if (!bomb || bomb->ch.empty()) return;
    if (bomb->row == 4 && (!current_ || current_->col != bomb->col || resolved_)) {
      current_ = Bomb{bomb->ch, bomb->col, h.VirtualNow(), bombs++, 0};
      resolved_ = false;
      paused_ = 0;
      if (!shooting) ++keys[bomb->ch].landed;
    }
    if (!current_ || resolved_ || !shooting || h.KeysPending() || bomb->col != current_->col) return;
    Bomb& b = *current_;
    if (b.number == 2 && pauseStart == 0 && bomb->row >= 6) {
      h.KeyAfter(0, "\x1b");
      return;
    }
    if (pauseEnd != 0 && paused_ == 0 && b.number == 2) paused_ = pauseEnd - pauseStart;
    if ((b.number == 3 || b.number == 8) && b.typed == 0 && bomb->row >= 5) {
      h.KeyAfter(0, b.ch == "F" ? "J" : "F");  // a key in play, not the bomb's
      ++keys[b.ch].wrong;
      ++b.typed;
      return;
    }
    if (b.number == 5 && b.typed == 0 && bomb->row >= 5) {
      h.KeyAfter(0, "9");  // a key not yet in play
      ++keys[b.ch].wrong;
      ++b.typed;
      return;
    }
    if (b.number % 6 == 4) {
      if (bomb->row >= 18) {
        ++keys[b.ch].landed;
        resolved_ = true;
      }
      return;
    }
    if (bomb->row < 5 + (b.number * 7) % 12) return;
    h.KeyAfter(0, b.ch);
    Tally& t = keys[b.ch];
    ++t.shot;
    t.response += h.VirtualNow() - b.seenAt - paused_;
    resolved_ = true;
  }

 private:
  struct Bomb {
    std::string ch;
    int col = 0;
    Micros seenAt = 0;
    int number = 0;
    int typed = 0;
  };
  std::optional<Bomb> current_;
  bool resolved_ = false;
  bool resumeAsked_ = false;
  Micros paused_ = 0;
};

TEST(HistoryOfAGame, TheLineHoldsWhatTheChartAndTheRaceShowedAndSurvivesASignalAtTheChart) {
  Session s;
  s.dir.Write("FF-C.TYP", kOptions);
  s.h.SetLocalTime({2026, 3, 14, 9, 0, 0, 0});
  s.When([](const HeadlessPlatform& p) { return ShowsAt(p, 25, 29, "         EXIT         "); }, {kDown, kEnter});
  auto menu = s.h.onWait;
  Typist typist;
  // One wrong key at the start of the race, so that its error figure shows.
  bool erred = false;
  typist.choose = [&](const Place&, const std::string& due) {
    if (!erred) {
      erred = true;
      return std::string("~");
    }
    return due;
  };
  bool invited = false, raceOver = false;
  BombPlayer player;
  std::string resultLine;
  std::optional<HeadlessPlatform> chart;
  Micros chartAt = 0, began = 0;
  long score = -1;
  typist.watch = [&](HeadlessPlatform& p) {
    menu(p);
    if (!invited && ShowsAt(p, 12, 11, "Bonus Level!!!")) {
      invited = true;
      player.shooting = false;
    }
    player.Watch(p);
    if (!invited) return;
    if (resultLine.empty() && p.TextAt(13, 1, 80).find("bonus points.") != std::string::npos)
      resultLine = p.TextAt(13, 1, 80);
    if (!resultLine.empty() && p.TextAt(13, 1, 80).find("bonus") == std::string::npos) raceOver = true;
    if (raceOver && !chart && ShowsAt(p, 23, 20, "(Please press the space bar to continue.)")) {
      chart = p;
      chartAt = p.VirtualNow();
      began = ff::History.BeganAt;
      score = std::lround(G.Score);
      p.RaiseSignal(SIGHUP);
    }
  };
  typist.Attach(s.h);
  s.h.StopAt(3600 * kSecond);
  const auto end = s.Run();
  ASSERT_TRUE(chart) << "the game never reached its chart\n" << s.h.Dump();
  EXPECT_EQ(end.status, 128 + SIGHUP) << end.message;
  EXPECT_EQ(end.message, "");

  std::stringstream file(s.dir.Read("fingerfall-history-us.tsv"));
  std::string header, line, more;
  ASSERT_TRUE(std::getline(file, header));
  ASSERT_TRUE(std::getline(file, line)) << "no line for the game";
  EXPECT_FALSE(std::getline(file, more)) << "one game, one line";
  const std::vector<std::string> names = Cells(header), cells = Cells(line);
  ASSERT_EQ(names.size(), 9u + 64u + 1u + 4u * 64u) << header;
  ASSERT_EQ(cells.size(), names.size()) << line;
  EXPECT_EQ(names[0], "date");
  EXPECT_EQ(names[9], "key F");
  EXPECT_EQ(names[10], "key J");
  EXPECT_EQ(names[73], "version");
  EXPECT_EQ(cells[73], "2");
  EXPECT_EQ(cells[0], "2026-03-14");
  EXPECT_EQ(cells[1].substr(0, 4), "09:0") << "the game began after the menu's few seconds";
  // The time played: the pause screen's half minute left out.
  ASSERT_GE(player.pauseEnd - player.pauseStart, 30 * kSecond) << "the game was never paused";
  EXPECT_EQ(cells[2], std::to_string(std::llround((chartAt - began - (player.pauseEnd - player.pauseStart)) / 1e6)));
  EXPECT_GT(std::stol(cells[2]), 60) << "a level, a race and a level took more than a minute";
  EXPECT_EQ(cells[3], "Beginner");
  EXPECT_EQ(cells[4], "4");  // 8 keys: level 4
  EXPECT_EQ(cells[5], "5");  // lost on the level after the race
  EXPECT_EQ(cells[6], std::to_string(score));
  // " 30 WPM, 2.5% Error = 29250 bonus points." as the race showed it.
  std::string shown = resultLine.substr(resultLine.find_first_not_of(' '));
  EXPECT_EQ(shown.substr(0, shown.find(" WPM")), cells[7]) << resultLine;
  shown = shown.substr(shown.find(", ") + 2);
  EXPECT_EQ(shown.substr(shown.find_first_not_of(' '), shown.find('%') - shown.find_first_not_of(' ')), cells[8])
      << resultLine;
  EXPECT_NE(cells[8], "0") << "the wrong key was counted";

  // Each key's column is its bar on the chart: a label at row 16 over column
  // j + 10, and the cells of the bar above it.
  int labelled = 0;
  for (int j = 1; j <= 64; ++j) {
    const int col = j + 10;
    const bool label = chart->CharAt(16, col) != ' ';
    int bar = 0;
    for (int row = 6; row <= 15; ++row) bar += chart->CharAt(row, col) == 219;
    EXPECT_EQ(cells[8 + j], label ? std::to_string(bar) : "") << names[8 + j];
    if (label) {
      EXPECT_EQ(chart->TextAt(16, col, 1), names[8 + j].substr(4));
    }
    labelled += label;
  }
  EXPECT_GE(labelled, 8) << "the keys of level 4 were all resolved";

  // Each key's response, bombs shot and landed, and wrong keys, as the
  // player counted them: the times to the microsecond of the headless
  // clock, the pause taken out of the bomb it held.
  int shot = 0, landed = 0, wrong = 0;
  for (int j = 1; j <= 64; ++j) {
    const std::string key = names[8 + j].substr(4);
    const auto found = player.keys.find(key);
    const BombPlayer::Tally t = found == player.keys.end() ? BombPlayer::Tally{} : found->second;
    const auto cell = [&](int figure) { return cells[static_cast<size_t>(73 + (figure - 1) * 64 + j)]; };
    EXPECT_EQ(names[73 + 64 + j], "shot " + key);
    EXPECT_EQ(cell(1), t.shot ? std::to_string(std::llround(t.response / 1000.0 / t.shot)) : "") << "ms " << key;
    const bool any = t.shot + t.landed + t.wrong > 0;
    EXPECT_EQ(cell(2), any ? std::to_string(t.shot) : "") << "shot " << key;
    EXPECT_EQ(cell(3), any ? std::to_string(t.landed) : "") << "landed " << key;
    EXPECT_EQ(cell(4), any ? std::to_string(t.wrong) : "") << "wrong " << key;
    shot += t.shot;
    landed += t.landed;
    wrong += t.wrong;
  }
  EXPECT_GE(shot, 8);
  EXPECT_GE(landed, 4);
  EXPECT_EQ(wrong, 3);
}

}  // namespace
