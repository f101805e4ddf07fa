// fingerfall --progress: the reports of fixed histories compared whole (one
// the game writes now, one an older game wrote), two folders' histories
// taken together, the report's 80 by 25, no figure from too few games or
// bombs, and colour only where it is seen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "keyboard/key_table.h"
#include "records/history.h"
#include "shell/progress_report.h"

using ff::shell::ColourWanted;
using ff::shell::HistoryFile;
using ff::shell::ProgressReport;
using ff::shell::ReportOptions;

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(fft::SourceDir() / "tests" / "shell" / "fixtures" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture's last game is on 2026-02-14.
const ReportOptions kOn14th{false, "2026-02-14"};
const ReportOptions kAllOn14th{true, "2026-02-14"};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

// Twenty games on the U.S. layout from 2026-01-20 to 2026-02-14, the last
// six days in a row: two lines an older game added (bars only), two damaged
// lines, one game out of its place in the file; F and J get faster, K
// slower, A and ; are slow and inaccurate, H and E came in two games ago.
TEST(ProgressReport, OfTheFixedHistoriesIsThisText) {
  const std::string history = Fixture("fingerfall-history-us.tsv");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(ProgressReport(0, {{"FIXTURE", history}}, kOn14th, false), Fixture("progress-us.txt"));
  EXPECT_EQ(ProgressReport(0, {{"FIXTURE", history}}, kAllOn14th, false), Fixture("progress-us-all.txt"));
  // A history the game wrote before it kept times (version 1) reads as it
  // is: its bars, its races and its days.
  EXPECT_EQ(ProgressReport(0, {{"FIXTURE", Fixture("fingerfall-history-v1.tsv")}}, {true, "2026-02-13"}, false),
            Fixture("progress-v1.txt"));
}

TEST(ProgressReport, FitsIn80By25AndIsPlainWithoutColour) {
  const std::string history = Fixture("fingerfall-history-us.tsv");
  // Two folders, the most the report names.
  const std::string report = ProgressReport(0, {{"~/here/fingerfall-history-us.tsv", history},
                                                {"~/.local/share/fingerfall/fingerfall-history-us.tsv", ""}},
                                            kOn14th, false);
  const std::vector<std::string> lines = LinesOf(report);
  EXPECT_LE(lines.size(), 24u) << report << "\nthe shell's prompt needs the 25th line";
  for (const std::string& line : lines) EXPECT_LE(fft::Utf8Length(line), 80) << line;
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
  // --all goes on past 25 lines, still in 80 columns.
  for (const std::string& line : LinesOf(ProgressReport(0, {{"FIXTURE", history}}, kAllOn14th, false)))
    EXPECT_LE(fft::Utf8Length(line), 80) << line;
  // In colour: the keys on the keyboard in the colour of their band, the
  // trends in theirs.
  const std::string coloured = ProgressReport(0, {{"FIXTURE", history}}, kOn14th, true);
  for (const char* part : {"\x1b[30;102mF2 \x1b[0m", "\x1b[30;41mA5!\x1b[0m", "\x1b[32mF J\x1b[0m", "\x1b[31mK\x1b[0m"})
    EXPECT_NE(coloured.find(part), std::string::npos) << part;
}

TEST(ProgressReport, TakesTwoFoldersGamesInTheOrderTheyBeganAndNamesBoth) {
  const std::string history = Fixture("fingerfall-history-us.tsv");
  const size_t header = history.find('\n') + 1;
  // The fixture's lines split between the current directory and the data
  // folder, every other line: the report is the same as of the whole.
  std::string here = history.substr(0, header), desktop = here;
  bool odd = false;
  for (size_t from = header, end; (end = history.find('\n', from)) != std::string::npos; from = end + 1) {
    (odd ? here : desktop) += history.substr(from, end - from + 1);
    odd = !odd;
  }
  std::string whole = Fixture("progress-us.txt");
  const std::string report = ProgressReport(0, {{"HERE", here}, {"DESKTOP", desktop}}, kOn14th, false);
  const std::string both = "  HERE: 10 games, 1 damaged line skipped\n  DESKTOP: 10 games, 1 damaged line skipped\n";
  ASSERT_NE(report.find(both), std::string::npos) << report;
  const std::string one = "  FIXTURE: 20 games, 2 damaged lines skipped\n";
  whole.replace(whole.find(one), one.size(), both);
  EXPECT_EQ(report, whole);
}

TEST(ProgressReport, WithNoGamesSaysSo) {
  const std::string report = ProgressReport(1, {{"DAMAGED", "date\tbroken\nnot a game\n"}}, {}, false);
  EXPECT_EQ(report,
            "Fingerfall progress on the dvorak layout\n  DAMAGED: 0 games, 1 damaged line skipped\n"
            "No games on the dvorak layout yet: play one, and its response chart is kept here.\n");
}

// A history of `games` games of F and J, F's bombs `bombs` a game, its
// response falling from 900 to 300 ms, J's steady.
std::string Practised(int games, int bombs) {
  ff::keyboard::BuildKeyTable(0);
  std::string text = ff::records::HistoryHeader() + "\n";
  for (int g = 0; g < games; ++g) {
    ff::records::GameLine game;
    game.Date = "2026-03-" + std::string(g < 9 ? "0" : "") + std::to_string(g + 1);
    game.Time = "12:00:00";
    game.Seconds = 100;
    game.Skill = "Beginner";
    game.StartLevel = game.FinalLevel = 1;
    game.PerKey.assign(64, {-1, -1, 0, 0, 0});
    game.PerKey[0] = {5, 900 - 600 * g / std::max(games - 1, 1), bombs, 0, 0};
    game.PerKey[1] = {5, 500, 10, 0, 0};
    text += ff::records::FormatGameLine(game) + "\n";
  }
  return text;
}

TEST(ProgressReport, GivesNoTrendAndNoKeyToPractiseFromFewerThanFiveGamesOrTenBombsOfIt) {
  const struct {
    int games, bombs;
    bool figures;
  } cases[] = {{4, 10, false}, {5, 1, false}, {10, 1, true}, {5, 2, true}, {6, 20, true}};
  for (const auto& c : cases) {
    const std::string report = ProgressReport(0, {{"H", Practised(c.games, c.bombs)}}, {false, "2026-03-20"}, false);
    const std::string what = std::to_string(c.games) + " games of " + std::to_string(c.bombs) + " bombs\n" + report;
    EXPECT_EQ(report.find("Lately: faster F\n") != std::string::npos, c.figures) << what;
    // F, the slower on average, comes first once it counts.
    EXPECT_EQ(report.find("Practise next: F ") != std::string::npos, c.figures) << what;
  }
}

TEST(ProgressReport, KeepsTo80ColumnsWithTheWidestFiguresAHistoryCanHold) {
  // Every key of the layout played in every game, half of them faster and
  // half slower, all slow and accurate (the longest "practise next"), many
  // races, the largest scores at all three skills, and the longest paths.
  ff::keyboard::BuildKeyTable(0);
  std::string text = ff::records::HistoryHeader() + "\n";
  const char* skills[] = {"Beginner", "Intermediate", "Advanced"};
  for (int g = 0; g < 12; ++g) {
    ff::records::GameLine game;
    game.Date = "2026-03-" + std::string(g < 9 ? "0" : "") + std::to_string(g + 1);
    game.Time = "23:59:59";
    game.Seconds = 99999;
    game.Skill = skills[g % 3];
    game.StartLevel = 1;
    game.FinalLevel = 32;
    game.Score = 999999999999999;
    for (int r = 0; r < 9; ++r) game.Races.push_back({100 + r, 12.5f});
    game.PerKey.assign(64, {});
    for (int k = 0; k < 64; ++k) game.PerKey[static_cast<size_t>(k)] = {10, k % 2 ? 5000 + 400 * g : 9990 - 400 * g, 99, 0, 0};
    text += ff::records::FormatGameLine(game) + "\n";
  }
  const std::string path(60, 'p');
  for (const bool all : {false, true}) {
    const std::string report =
        ProgressReport(0, {{path, text}, {path, text}}, {all, "2026-03-12"}, false);
    const std::vector<std::string> lines = LinesOf(report);
    if (!all) {
      EXPECT_LE(lines.size(), 24u) << report;
    }
    for (const std::string& line : lines) EXPECT_LE(fft::Utf8Length(line), 80) << line;
    EXPECT_NE(report.find("Lately: faster"), std::string::npos) << report;
    EXPECT_NE(report.find("  Mar  2  56h 56h 56h"), std::string::npos) << "the days apart: " << report;
  }
}

TEST(ProgressReport, ColourOnlyOnATerminalThatShowsIt) {
  const struct {
    bool terminal;
    const char* term;
    const char* noColor;
    bool want;
  } cases[] = {
      {true, "xterm-256color", nullptr, true}, {false, "xterm", nullptr, false}, {true, "dumb", nullptr, false},
      {true, nullptr, nullptr, false},         {true, "", nullptr, false},       {true, "xterm", "1", false},
      {true, "xterm", "", true},  // an empty NO_COLOR asks for nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColourWanted(c.terminal, c.term, c.noColor), c.want)
        << c.terminal << " " << (c.term ? c.term : "(unset)") << " " << (c.noColor ? c.noColor : "(unset)");
}

}  // namespace
