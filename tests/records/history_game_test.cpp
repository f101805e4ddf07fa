// A whole game through the real program leaves its line in the history: the
// same figures the player saw on the response chart and the race's result
// line, written by the time the chart is shown (a run ended there keeps it).
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "../bonus/race_fixture.h"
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

// Shoots every bomb that reaches `row` (varied, so that the keys' bars differ).
void ShootAt(HeadlessPlatform& h, int& shotAtCol, int& shots) {
  for (int row = 4; row <= 19; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (h.CharAt(row, col) != 254) continue;
      if (row < 5) shotAtCol = 0;
      const int aim = 5 + (shots * 7) % 12;
      if (row < aim || shotAtCol == col || h.KeysPending()) return;
      const uint8_t lit = ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg);
      for (int keyRow = 21; keyRow <= 24; ++keyRow)
        if (h.AttrAt(keyRow, col) == lit && h.CharAt(keyRow, col) != ' ') {
          h.KeyAfter(0, h.TextAt(keyRow, col, 1));
          shotAtCol = col;
          ++shots;
        }
      return;
    }
}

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
  int shotAtCol = 0, shots = 0;
  std::string resultLine;
  std::optional<HeadlessPlatform> chart;
  long score = -1;
  typist.watch = [&](HeadlessPlatform& p) {
    menu(p);
    if (!invited && ShowsAt(p, 12, 11, "Bonus Level!!!")) invited = true;
    if (!invited) {
      ShootAt(p, shotAtCol, shots);
      return;
    }
    if (resultLine.empty() && p.TextAt(13, 1, 80).find("bonus points.") != std::string::npos)
      resultLine = p.TextAt(13, 1, 80);
    if (!resultLine.empty() && p.TextAt(13, 1, 80).find("bonus") == std::string::npos) raceOver = true;
    if (raceOver && !chart && ShowsAt(p, 23, 20, "(Please press the space bar to continue.)")) {
      chart = p;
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
  ASSERT_EQ(names.size(), 9u + 64u) << header;
  ASSERT_EQ(cells.size(), names.size()) << line;
  EXPECT_EQ(names[0], "date");
  EXPECT_EQ(names[9], "key F");
  EXPECT_EQ(names[10], "key J");
  EXPECT_EQ(cells[0], "2026-03-14");
  EXPECT_EQ(cells[1].substr(0, 4), "09:0") << "the game began after the menu's few seconds";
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
}

}  // namespace
