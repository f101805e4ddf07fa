// fingerfall --progress: the report of a fixed history, compared whole, two
// folders' histories taken together, and colour only where it is seen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"
#include "shell/progress_report.h"

using ff::shell::ColourWanted;
using ff::shell::HistoryFile;
using ff::shell::ProgressReport;

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(fft::SourceDir() / "tests" / "shell" / "fixtures" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twelve games on the U.S. layout, two damaged lines among them (one with a
// score no game writes), and a race under 1 % of errors (".7"): F and J get
// faster, D holds, K gets slower, four keys come in at game five, races from
// then on.
TEST(ProgressReport, OfAFixedHistoryIsThisText) {
  const std::string history = Fixture("fingerfall-history-us.tsv");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(ProgressReport(0, {{"FIXTURE", history}}, false), Fixture("progress-us.txt"));
}

TEST(ProgressReport, FitsIn80ColumnsAndIsPlainWithoutColour) {
  const std::string report = ProgressReport(0, {{"FIXTURE", Fixture("fingerfall-history-us.tsv")}}, false);
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
  size_t from = 0;
  for (size_t end; (end = report.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_LE(fft::Utf8Length(report.substr(from, end - from)), 80) << report.substr(from, end - from);
  const std::string coloured = ProgressReport(0, {{"FIXTURE", Fixture("fingerfall-history-us.tsv")}}, true);
  EXPECT_NE(coloured.find("\x1b[32m↑ faster\x1b[0m"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[31m↓ slower\x1b[0m"), std::string::npos);
}

TEST(ProgressReport, TakesTwoFoldersGamesInTheOrderPlayedAndNamesBoth) {
  const std::string history = Fixture("fingerfall-history-us.tsv");
  const size_t header = history.find('\n') + 1;
  // The fixture's games split between the current directory and the data
  // folder, every other line: the report is the same as of the whole.
  std::string here = history.substr(0, header), desktop = here;
  bool odd = false;
  for (size_t from = header, end; (end = history.find('\n', from)) != std::string::npos; from = end + 1) {
    (odd ? here : desktop) += history.substr(from, end - from + 1);
    odd = !odd;
  }
  std::string whole = Fixture("progress-us.txt");
  const std::string report = ProgressReport(0, {{"HERE", here}, {"DESKTOP", desktop}}, false);
  ASSERT_NE(report.find("  HERE (6 games)\n  DESKTOP (6 games)\n"), std::string::npos) << report;
  whole.replace(whole.find("  FIXTURE (12 games)\n"), 21, "  HERE (6 games)\n  DESKTOP (6 games)\n");
  EXPECT_EQ(report, whole);
}

TEST(ProgressReport, WithNoGamesSaysSo) {
  const std::string report = ProgressReport(1, {{"DAMAGED", "date\tbroken\nnot a game\n"}}, false);
  EXPECT_EQ(report,
            "Fingerfall progress on the dvorak layout\nRead from:\n  DAMAGED (0 games)\n1 damaged line skipped.\n"
            "No games on the dvorak layout yet: play one, and its response chart is kept here.\n");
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
