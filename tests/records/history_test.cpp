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

TEST_F(HistoryFile, ItsColumnsAreFoundByTheHeadersNames) {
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
  // Written again, the file has the game's own header and the line its columns.
  const std::vector<std::string> lines = LinesOf(AppendGameLine(header + "\n" + line + "\n", Line("10:00:00", 1, "", "")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], HistoryHeader());
  EXPECT_EQ(lines[1], Line("09:00:00", 1234, "3", "5"));
}

TEST_F(HistoryFile, KeepsTheLast5000Games) {
  std::string text = HistoryHeader() + "\n";
  for (int i = 0; i < 5000; ++i) text += Line("09:00:00", i, "1", "1") + "\n";
  const std::vector<std::string> lines = LinesOf(AppendGameLine(text, Line("10:00:00", 5000, "2", "2")));
  ASSERT_EQ(lines.size(), 5001u);
  EXPECT_EQ(lines[1], Line("09:00:00", 1, "1", "1")) << "the oldest game went";
  EXPECT_EQ(lines.back(), Line("10:00:00", 5000, "2", "2"));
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
