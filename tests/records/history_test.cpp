// The history file: a damaged one read and appended to without losing its
// readable lines, the 5,000 games it keeps, and two games in one folder that
// append at the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bonus/bonus_round.h"
#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/headless/headless.h"
#include "records/history.h"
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

// A game line with the given score and bars for F and J, the other 62 keys
// empty (the U.S. layout's 64).
std::string Line(const std::string& time, int score, const std::string& f, const std::string& j,
                 const std::string& races = "\t") {
  return "2026-01-02\t" + time + "\t95\tBeginner\t1\t2\t" + std::to_string(score) + "\t" + races + "\t" + f + "\t" +
         j + std::string(62, '\t');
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
  EXPECT_EQ(last.Responses[0], 9);
  EXPECT_EQ(last.Responses[1], 4);
  EXPECT_EQ(last.Responses[2], -1);
  ASSERT_EQ(last.Races.size(), 2u);
  EXPECT_EQ(last.Races[1].Wpm, 41);
  EXPECT_FLOAT_EQ(last.Races[0].ErrorPercent, 2.5f);
  EXPECT_EQ(parsed.Entries[0].Game->Responses[1], -1) << "an empty cell: no bar";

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
  EXPECT_EQ(parsed.Entries[0].Game->Responses[0], 3);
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
  game.Responses.assign(64, -1);
  for (int j = 0; j < 64; ++j) game.Responses[static_cast<size_t>(j)] = j % 12 - 1;
  const std::string line = FormatGameLine(game);
  for (const char* shown : {" .7 ", "\t0 ", " 2.5 ", " 100\t"}) EXPECT_NE(line.find(shown), std::string::npos) << shown;
  const ParsedHistory parsed = ParseHistory(HistoryHeader() + "\n" + line + "\n");
  ASSERT_EQ(parsed.Games, 1) << line;
  const GameLine& back = *parsed.Entries[0].Game;
  EXPECT_EQ(back.Seconds, game.Seconds);
  EXPECT_EQ(back.FinalLevel, game.FinalLevel);
  EXPECT_EQ(back.Score, game.Score);
  EXPECT_EQ(back.Responses, game.Responses);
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

TEST_F(HistoryFile, ThePagesReadingIsTheSameAsJson) {
  // Every key with a bar, the quote among them, and the
  // figures JSON writes otherwise than the file (".7").
  GameLine game;
  game.Date = "2026-01-02";
  game.Time = "09:00:00";
  game.Skill = "Beginner";
  game.StartLevel = game.FinalLevel = 1;
  game.Races = {{31, 0.7f}, {0, 100}};
  game.Responses.assign(64, 4);
  const std::string json =
      HistoryJson(HistoryHeader() + "\n" + FormatGameLine(game) + "\nbroken\n" + FormatGameLine(game) + "\n");
  EXPECT_EQ(json.rfind("{\"keys\":[\"F\",\"J\",", 0), 0u) << json;
  for (const char* part : {"\"\\\"\":4", "\"races\":[31,0],\"errors\":[0.7,100]",
                           "\"damaged\":1,\"skipped\":0}"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

// A layout in another code page names its keys in that page, in the file's
// header and to the page's chart, and the file reads back by those names.
// Russian where the table has it; else the U.S. keys with one key a Cyrillic
// letter, as a Russian table holds it.
TEST_F(HistoryFile, AKeyIsNamedAsItsLayoutsPageShowsIt) {
  const int ru = ff::keyboard::LayoutNumberOf("ru");
  if (ru >= 0) {
    ff::keyboard::BuildKeyTable(ru);
  } else {
    ff::Keys.CodePage = 866;
    ff::Keys.KeyChars[2] = "\x88";
  }
  const int at = ru >= 0 ? ff::keyboard::KeyIndexOfCode(0x88) : 2;
  ASSERT_GE(at, 1) << "Russian has no И";
  const std::string header = HistoryHeader();
  EXPECT_NE(header.find("\tkey \xD0\x98\t"), std::string::npos) << header;  // И
  GameLine game;
  game.Date = "2026-01-02";
  game.Time = "09:00:00";
  game.Skill = "Beginner";
  game.StartLevel = game.FinalLevel = 1;
  game.Responses.assign(static_cast<size_t>(ff::Keys.KeyCount), -1);
  game.Responses[static_cast<size_t>(at - 1)] = 7;
  const ParsedHistory parsed = ParseHistory(header + "\n" + FormatGameLine(game) + "\n");
  ASSERT_EQ(parsed.Games, 1);
  EXPECT_EQ(parsed.Entries[0].Game->Responses[static_cast<size_t>(at - 1)], 7);
  const std::string json = HistoryJson(header + "\n");
  EXPECT_NE(json.find("\"\xD0\x98\""), std::string::npos) << json;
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
    EXPECT_EQ(entry.Game->Responses[0], 8);
    EXPECT_EQ(entry.Game->Responses[1], -1);
  }
}

}  // namespace
