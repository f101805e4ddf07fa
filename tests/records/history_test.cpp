// The history file: a damaged one read and appended to without losing its
// readable lines, the 5,000 games it keeps, and two games in one folder that
// append at the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bonus/bonus_round.h"
#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/headless/headless.h"
#include "records/history.h"
#include "harness.h"
#include "temp_dir.h"

using namespace records_test;
using ff::G;
using ff::History;
using ff::Rec;
using namespace ff::records;

namespace {

float RoundErrorPercentForTest(float x) { return ff::bonus::RoundErrorPercent(x); }

class HistoryFile : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    ff::keyboard::BuildKeyTable(0);
  }
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A game line of version 2 with the given score and bars for F and J, the
// other 62 keys' bars empty (the U.S. layout's 64), and no key's times or
// counts.
std::string Line(const std::string& time, int score, const std::string& f, const std::string& j,
                 const std::string& races = "\t") {
  return "2026-01-02\t" + time + "\t95\tBeginner\t1\t2\t" + std::to_string(score) + "\t" + races + "\t" + f + "\t" +
         j + std::string(62, '\t') + "\t2" + std::string(4 * 64, '\t');
}

TEST_F(HistoryFile, ADamagedLineIsSkippedWithACountAndKeptWhenTheNextGameIsAppended) {
  const std::string header = HistoryHeader();
  // Each damaged line differs from a good one in one way only.
  const std::vector<std::string> damaged = {
      Line("10:00:00", 10, "7", "11"),                   // a bar taller than the chart
      Line("10:00:00", 10, "7", "x"),                    // not a number
      Line("10:0:00", 10, "7", "6"),                     // not a time
      Line("10:00:00", 10, "7", "6") + "\t",             // one cell too many
      Line("10:00:00", 10, "7", "6").substr(1),          // a cell short (the date cut)
      Line("10:00:00", 10, "7", "6", "30 40\t2.5"),      // two races, one error figure
      Line("10:00:00", 10, "7", "6", "30\t2.55"),        // an error figure the race never shows
      "\xff\xfe garbage \x01",
  };
  std::string text = header + "\r\n" + Line("09:00:00", 20, "8", "") + "\r\n";
  for (const std::string& line : damaged) text += line + "\n";
  text += "\n" + Line("11:00:00", 30, "9", "4", "33 41\t2.5 0");  // no final line end
  const ParsedHistory parsed = ParseHistory(text);
  EXPECT_EQ(parsed.Games, 2);
  EXPECT_EQ(parsed.Damaged, static_cast<int>(damaged.size()));
  ASSERT_EQ(parsed.Entries.size(), 2 + damaged.size());
  const GameLine& last = *parsed.Entries.back().Game;
  EXPECT_EQ(last.Score, 30);
  EXPECT_EQ(last.PerKey[0].Bar, 9);
  EXPECT_EQ(last.PerKey[1].Bar, 4);
  EXPECT_EQ(last.PerKey[2].Bar, -1);
  EXPECT_EQ(last.PerKey[0].Shot, 0) << "version 2: an empty count is none";
  EXPECT_EQ(last.PerKey[0].Ms, -1);
  ASSERT_EQ(last.Races.size(), 2u);
  EXPECT_EQ(last.Races[1].Wpm, 41);
  EXPECT_FLOAT_EQ(last.Races[0].ErrorPercent, 2.5f);
  EXPECT_EQ(parsed.Entries[0].Game->PerKey[1].Bar, -1) << "an empty cell: no bar";

  // Appending keeps every line as it was, good or not, and adds the new one.
  const std::string next = Line("12:00:00", 40, "10", "10");
  const std::vector<std::string> lines = LinesOf(AppendGameLine(text, next));
  ASSERT_EQ(lines.size(), 1 + parsed.Entries.size() + 1);
  EXPECT_EQ(lines.front(), header);
  for (size_t i = 0; i < damaged.size(); ++i) EXPECT_EQ(lines[2 + i], damaged[i]);
  EXPECT_EQ(lines.back(), next);
}

TEST_F(HistoryFile, ItsColumnsAreFoundByTheHeadersNamesAndThePlayersOwnColumnsAreKept) {
  // A spreadsheet moved the score to the end and added a column of notes.
  std::string header = HistoryHeader();
  header.replace(header.find("\tscore"), 6, "");
  header += "\tnotes\tscore";
  std::string line = Line("09:00:00", 0, "3", "5");
  line.replace(line.find("\t0\t"), 2, "");
  line += "\tgood day\t1234";
  const ParsedHistory parsed = ParseHistory(header + "\n" + line + "\n");
  ASSERT_EQ(parsed.Games, 1) << line;
  EXPECT_EQ(parsed.Entries[0].Game->Score, 1234);
  EXPECT_EQ(parsed.Entries[0].Game->PerKey[0].Bar, 3);
  // Written again, the file has the game's own columns, then the player's
  // with its cells; the new game leaves the player's cell empty.
  const std::string once = AppendGameLine(header + "\n" + line + "\n", Line("10:00:00", 1, "", ""));
  std::vector<std::string> lines = LinesOf(once);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], HistoryHeader() + "\tnotes");
  EXPECT_EQ(lines[1], Line("09:00:00", 1234, "3", "5") + "\tgood day");
  EXPECT_EQ(lines[2], Line("10:00:00", 1, "", "") + "\t");
  // And the next game keeps them as they are.
  lines = LinesOf(AppendGameLine(once, Line("11:00:00", 2, "", "")));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], Line("09:00:00", 1234, "3", "5") + "\tgood day");
  EXPECT_EQ(lines[3], Line("11:00:00", 2, "", "") + "\t");
  EXPECT_EQ(ParseHistory(once).Games, 2);
}

TEST_F(HistoryFile, EveryFigureTheGameWritesIsReadBack) {
  // Every error figure a race can show (one decimal place under 10, whole
  // from 10: ".7", "0", "2.5", "100"), the largest counts, and each bar.
  std::vector<float> errors;
  for (int tenths = 0; tenths < 100; ++tenths) errors.push_back(RoundErrorPercentForTest(tenths / 10.0f));
  for (int whole = 10; whole <= 100; ++whole) errors.push_back(RoundErrorPercentForTest(static_cast<float>(whole)));
  GameLine game;
  game.Date = "2026-12-31";
  game.Time = "23:59:59";
  game.Seconds = 1140;
  game.Skill = "Intermediate";
  game.StartLevel = 1;
  game.FinalLevel = 32;
  game.Score = 262142400;
  for (size_t r = 0; r < errors.size(); ++r) game.Races.push_back({static_cast<int>(r % 3 == 0 ? 0 : 17 + r), errors[r]});
  // Each bar, times up to the longest a cell holds, counts up to six
  // digits, and keys without a bomb (their counts none, 0 from version 2).
  game.PerKey.assign(64, KeyResult{});
  for (int j = 0; j < 64; ++j) {
    KeyResult& key = game.PerKey[static_cast<size_t>(j)];
    key.Bar = j % 12 - 1;
    const bool bombs = j % 5 != 0;
    key.Shot = bombs ? (j == 1 ? 999999 : j % 7) : 0;
    key.Landed = bombs ? j % 3 : 0;
    key.Wrong = bombs ? (j == 2 ? 999999 : j % 4) : 0;
    key.Ms = key.Shot > 0 ? (j == 3 ? 99999 : 37 * j) : -1;
  }
  const std::string line = FormatGameLine(game);
  for (const char* shown : {" .7 ", "\t0 ", " 2.5 ", " 100\t"}) EXPECT_NE(line.find(shown), std::string::npos) << shown;
  const ParsedHistory parsed = ParseHistory(HistoryHeader() + "\n" + line + "\n");
  ASSERT_EQ(parsed.Games, 1) << line;
  const GameLine& back = *parsed.Entries[0].Game;
  EXPECT_EQ(back.Seconds, game.Seconds);
  EXPECT_EQ(back.FinalLevel, game.FinalLevel);
  EXPECT_EQ(back.Score, game.Score);
  EXPECT_EQ(back.PerKey, game.PerKey);
  EXPECT_EQ(back.Version, 2);
  ASSERT_EQ(back.Races.size(), game.Races.size());
  for (size_t r = 0; r < errors.size(); ++r) {
    EXPECT_EQ(back.Races[r].Wpm, game.Races[r].Wpm);
    EXPECT_FLOAT_EQ(back.Races[r].ErrorPercent, game.Races[r].ErrorPercent) << r;
  }
  // Figures the game never writes stay refused.
  for (const char* error : {"7.", ".", ".75", "100.1", "101", "-1", "1e1", "0.7.", "1000"}) {
    GameLine odd = game;
    odd.Races = {{30, 0}};
    std::string bad = FormatGameLine(odd);
    bad.replace(bad.find("\t30\t0\t") + 4, 1, error);
    EXPECT_EQ(ParseHistory(HistoryHeader() + "\n" + bad + "\n").Damaged, 1) << error;
  }
  // And so do a key's times and counts out of their cells' bounds, and a
  // version that is none.
  const std::vector<std::string> cells = [&] {
    std::vector<std::string> c;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) c.push_back(cell);
    return c;
  }();
  const size_t version = 9 + 64, ms = version + 1, shot = ms + 64, wrong = shot + 3 * 64 - 1;
  for (const auto& [at, figure] : std::vector<std::pair<size_t, std::string>>{
           {ms, "100000"}, {ms, "-1"}, {ms, "5 "}, {shot + 4, "1000000"}, {shot + 4, "x"}, {wrong, "1.5"},
           {version, "0"}, {version, "two"}}) {
    std::vector<std::string> odd = cells;
    odd[at] = figure;
    std::string bad;
    for (size_t c = 0; c < odd.size(); ++c) bad += (c ? "\t" : "") + odd[c];
    EXPECT_EQ(ParseHistory(HistoryHeader() + "\n" + bad + "\n").Damaged, 1) << at << " " << figure;
  }
}

TEST_F(HistoryFile, KeepsTheLast5000Games) {
  std::string text = HistoryHeader() + "\n";
  for (int i = 0; i < 5000; ++i) text += Line("09:00:00", i, "1", "1") + "\n";
  const std::vector<std::string> lines = LinesOf(AppendGameLine(text, Line("10:00:00", 5000, "2", "2")));
  ASSERT_EQ(lines.size(), 5001u);
  EXPECT_EQ(lines[1], Line("09:00:00", 1, "1", "1")) << "the oldest game went";
  EXPECT_EQ(lines.back(), Line("10:00:00", 5000, "2", "2"));
}

TEST_F(HistoryFile, AHugeFileIsReadAndAppendedToAsFarAsItsLast5000Lines) {
  // Two million short lines: only the last 5,000 are read, as the next game
  // would keep them, and the older ones are counted, not gathered.
  std::string text = HistoryHeader() + "\n";
  text.reserve(text.size() + 4'000'000 + 5000 * 200);
  for (int i = 0; i < 2'000'000; ++i) text += "x\n";
  for (int i = 0; i < 4999; ++i) text += Line("09:00:00", i, "1", "1") + "\n";
  const ParsedHistory parsed = ParseHistory(text);
  EXPECT_EQ(parsed.Skipped, 2'000'000 - 1);
  EXPECT_EQ(parsed.Entries.size(), 5000u);
  EXPECT_EQ(parsed.Games, 4999);
  EXPECT_EQ(parsed.Damaged, 1);
  const std::vector<std::string> lines = LinesOf(AppendGameLine(text, Line("10:00:00", 5000, "2", "2")));
  ASSERT_EQ(lines.size(), 5001u);
  EXPECT_EQ(lines[1], Line("09:00:00", 0, "1", "1"));
  // A header of very many columns of the player's own is read column by
  // column once, and its games still found.
  std::string wide = HistoryHeader(), row = Line("09:00:00", 7, "1", "1");
  for (int c = 0; c < 200'000; ++c) {
    wide += "\tc" + std::to_string(c);
    row += "\t";
  }
  EXPECT_EQ(ParseHistory(wide + "\n" + row + "\n").Games, 1);
}

// The table of lines that the page's reader is held to as well
// (tests/page/progress.test.js): each case a history and its reading.
struct LinesCase {
  std::string name, text, reading;
};
std::vector<LinesCase> LinesTable() {
  std::ifstream in(fft::SourceDir() / "tests" / "records" / "fixtures" / "history-lines.txt", std::ios::binary);
  std::vector<LinesCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("== ", 0) == 0) cases.push_back({line.substr(3), "", ""});
    else if (line.rfind("=> ", 0) == 0 && !cases.empty()) cases.back().reading = line.substr(3);
    else if (!cases.empty()) cases.back().text += line + "\n";
  }
  return cases;
}

TEST_F(HistoryFile, EachLineOfTheTableReadsAsItSays) {
  const std::vector<LinesCase> cases = LinesTable();
  ASSERT_GE(cases.size(), 10u);
  for (const LinesCase& c : cases) EXPECT_EQ(HistoryJson(c.text), c.reading) << c.name;
}

std::string ShellFixture(const std::string& name) {
  std::ifstream in(fft::SourceDir() / "tests" / "shell" / "fixtures" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HistoryFile, AFileOfTheOlderVersionReadsAsItDidAndKeepsItsCellsWhenTheNextGameIsAdded) {
  const std::string old = ShellFixture("fingerfall-history-v1.tsv");
  const ParsedHistory before = ParseHistory(old);
  ASSERT_EQ(before.Games, 12);
  EXPECT_EQ(before.Damaged, 2);
  // As the older game read it: the bars, the races, and nothing it did not
  // keep.
  const GameLine& fifth = *before.Entries[4].Game;
  EXPECT_EQ(fifth.Version, 1);
  EXPECT_EQ(fifth.PerKey[0].Bar, 7);
  EXPECT_EQ(fifth.PerKey[7].Bar, 0);
  EXPECT_EQ(fifth.PerKey[0].Ms, -1);
  EXPECT_EQ(fifth.PerKey[0].Shot, -1) << "version 1 kept no counts";
  ASSERT_EQ(fifth.Races.size(), 1u);
  EXPECT_EQ(fifth.Races[0].Wpm, 26);

  // The next game rewrites it under this version's header: each of its
  // lines begins with the very bytes it had, the newer cells after them.
  GameLine game = *before.Entries[4].Game;
  game.Version = kHistoryVersion;
  game.Date = "2026-02-13";
  const std::string text = AppendGameLine(old, FormatGameLine(game));
  const std::vector<std::string> was = LinesOf(old), is = LinesOf(text);
  ASSERT_EQ(is.size(), was.size() + 1);
  EXPECT_EQ(is[0], HistoryHeader());
  EXPECT_EQ(is[0].rfind(was[0] + "\tversion\t", 0), 0u);
  for (size_t i = 1; i < was.size(); ++i) {
    if (ParseHistory(was[0] + "\n" + was[i] + "\n").Games == 1) {
      EXPECT_EQ(is[i], was[i] + "\t1" + std::string(4 * 64, '\t'));
    } else {
      EXPECT_EQ(is[i], was[i]) << "a damaged line stays as it was";
    }
  }
  const ParsedHistory after = ParseHistory(text);
  ASSERT_EQ(after.Games, 13);
  for (size_t i = 0; i < before.Entries.size(); ++i) {
    if (!before.Entries[i].Game) continue;
    EXPECT_EQ(after.Entries[i].Game->PerKey, before.Entries[i].Game->PerKey) << i;
  }
  EXPECT_EQ(after.Entries.back().Game->Version, 2);
}

TEST_F(HistoryFile, TwoHistoriesTakenTogetherKeepEachGameOnceInTheOrderTheyBegan) {
  const std::string now = ShellFixture("fingerfall-history-us.tsv");
  const std::string old = ShellFixture("fingerfall-history-v1.tsv");
  // A file of the older version into one of this: its twelve games added
  // under this header, its damaged lines left out; nothing of the first
  // lost, its damaged lines after the game they followed.
  const MergedHistory merged = MergeHistories(now, old);
  EXPECT_EQ(merged.Added, 12);
  EXPECT_EQ(merged.Had, 0);
  EXPECT_EQ(merged.Damaged, 2);
  const ParsedHistory read = ParseHistory(merged.Text);
  EXPECT_EQ(read.Games, 32);
  EXPECT_EQ(read.Damaged, 2);
  EXPECT_EQ(LinesOf(merged.Text)[0], HistoryHeader());
  for (size_t i = 1; i < read.Entries.size(); ++i) {
    if (!read.Entries[i].Game) continue;
    size_t before = i - 1;
    while (before > 0 && !read.Entries[before].Game) --before;
    if (read.Entries[before].Game) {
      EXPECT_FALSE(StartsBefore(*read.Entries[i].Game, *read.Entries[before].Game)) << "line " << i + 1;
    }
  }
  const auto broken = std::find_if(read.Entries.begin(), read.Entries.end(),
                                   [](const HistoryEntry& e) { return e.Raw == "2026-01-26\t19:00:00\tbroken"; });
  ASSERT_NE(broken, read.Entries.end());
  ASSERT_TRUE(broken != read.Entries.begin() && (broken - 1)->Game);
  EXPECT_EQ((broken - 1)->Game->Date + " " + (broken - 1)->Game->Time, "2026-01-27 19:10:00");
  // Taken again, or the other way round, nothing more.
  const MergedHistory again = MergeHistories(merged.Text, old);
  EXPECT_EQ(again.Added, 0);
  EXPECT_EQ(again.Had, 12);
  EXPECT_EQ(again.Text, merged.Text);
  EXPECT_EQ(MergeHistories(merged.Text, now).Added, 0);
  // A player's own column stays, with its cells; the games added leave it empty.
  const std::string notes = HistoryHeader() + "\tnotes\n" + Line("09:00:00", 1, "", "") + "\tfirst\n";
  const std::vector<std::string> lines =
      LinesOf(MergeHistories(notes, HistoryHeader() + "\n" + Line("08:00:00", 2, "", "") + "\n").Text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], HistoryHeader() + "\tnotes");
  EXPECT_EQ(lines[1], Line("08:00:00", 2, "", "") + "\t");
  EXPECT_EQ(lines[2], Line("09:00:00", 1, "", "") + "\tfirst");
  // At most 5,000 games, the oldest gone.
  std::string many = HistoryHeader() + "\n";
  for (int i = 0; i < 4999; ++i) many += Line("10:00:00", i, "1", "1") + "\n";
  const std::vector<std::string> capped =
      LinesOf(MergeHistories(many, HistoryHeader() + "\n" + Line("11:00:00", 1, "", "") + "\n" +
                                       Line("00:00:00", 1, "", "") + "\n")
                  .Text);
  ASSERT_EQ(capped.size(), 5001u);
  EXPECT_EQ(capped[1], Line("10:00:00", 0, "1", "1")) << "the game of midnight, the oldest, went";
  EXPECT_EQ(capped.back(), Line("11:00:00", 1, "", ""));
}

// A layout in another code page names its keys in that page, in the file's
// header and to the page's chart, and the file reads back by those names:
// Russian's И, code page 866's 88.
TEST_F(HistoryFile, AKeyIsNamedAsItsLayoutsPageShowsIt) {
  const int ru = ff::keyboard::LayoutNumberOf("ru");
  ASSERT_GE(ru, 0);
  ff::keyboard::BuildKeyTable(ru);
  const int at = ff::keyboard::KeyIndexOfCode(0x88);
  ASSERT_GE(at, 1) << "Russian has no И";
  const std::string header = HistoryHeader();
  EXPECT_NE(header.find(" \xD0\x98\t"), std::string::npos) << header;  // И
  GameLine game;
  game.Date = "2026-01-02";
  game.Time = "09:00:00";
  game.Skill = "Beginner";
  game.StartLevel = game.FinalLevel = 1;
  game.PerKey.assign(static_cast<size_t>(ff::Keys.KeyCount), KeyResult{});
  game.PerKey[static_cast<size_t>(at - 1)].Bar = 7;
  const std::string text = header + "\n" + FormatGameLine(game) + "\n";
  const ParsedHistory parsed = ParseHistory(text);
  ASSERT_EQ(parsed.Games, 1);
  EXPECT_EQ(parsed.Entries[0].Game->PerKey[static_cast<size_t>(at - 1)].Bar, 7);
  const std::string json = HistoryJson(text);
  EXPECT_NE(json.find("\"\xD0\x98\":[7,"), std::string::npos) << json;
}

// The game just ended, as the program leaves it at the chart.
void EndAGame(ff::platform::HeadlessPlatform& h, int score) {
  ff::console::Attach(&h);
  G.SkillName = "Advanced";
  G.KeysInPlay = 0;
  ff::records::BeginGameHistory();
  G.KeysInPlay = 2;
  G.KeyHits[1] = 2;
  G.KeyRowsFallen[1] = 8;  // 4 rows each: quickness 0.8, a bar of 8
  G.Score = static_cast<float>(score);
}

TEST_F(HistoryFile, AHistoryThatCannotBeReadIsLeftAsItIs) {
  ff::platform::HeadlessPlatform h;
  EndAGame(h, 10);
  std::filesystem::create_directory("fingerfall-history-us.tsv");
  EXPECT_NE(RecordGame().find("fingerfall-history-us.tsv: it cannot be read"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("fingerfall-history-us.tsv"));
}

TEST_F(HistoryFile, TwoGamesInOneFolderAppendingAtOnceBothKeepEveryLine) {
  constexpr int kGames = 40;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> players;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte = 0;
      if (read(go[0], &byte, 1) != 0) _exit(90);  // both start when the pipe closes
      ff::platform::HeadlessPlatform h;
      for (int i = 0; i < kGames; ++i) {
        EndAGame(h, 1000 * (p + 1) + i);
        if (!RecordGame().empty()) _exit(91);
      }
      _exit(0);
    }
    players.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : players) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const ParsedHistory parsed = ParseHistory(ReadFile("fingerfall-history-us.tsv"));
  EXPECT_EQ(parsed.Damaged, 0);
  ASSERT_EQ(parsed.Games, 2 * kGames) << "a game's line was lost";
  std::vector<int> next = {1000, 2000};
  for (const HistoryEntry& entry : parsed.Entries) {
    const int p = entry.Game->Score >= 2000;
    EXPECT_EQ(entry.Game->Score, next[p]++) << "each player's games in the order played";
    EXPECT_EQ(entry.Game->Skill, "Advanced");
    EXPECT_EQ(entry.Game->PerKey[0].Bar, 8);
    EXPECT_EQ(entry.Game->PerKey[1].Bar, -1);
  }
}

}  // namespace
