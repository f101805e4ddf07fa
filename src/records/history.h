// The history: one line for every game played, kept per keyboard layout
// beside the hall of fame, so that a player can see the keys getting faster
// over weeks (fingerfall --progress, and the page's chart). The response
// chart shows one game and is gone; its figures are kept here.
//
// The file is plain UTF-8 text, tab-separated, with a header line, so that a
// spreadsheet opens it as it is:
//   date  time  seconds  skill  start level  final level  score
//   race WPM  race errors %  key f  key j  key d ...
// date and time are when the game began (local time, YYYY-MM-DD and
// HH:MM:SS), seconds how long it lasted. The two race columns list each bonus
// race of the game in order, separated by blanks, as the race's result line
// showed them (WPM, and the error percentage). Each key column holds the
// key's bar on the response chart in cells, 0 (Worse) to 10 (Better), and is
// empty when the chart showed no label for it (not in play, or no bomb of it
// resolved). The key columns follow the layout's learning order, each named
// "key " and the key's character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ff::records {

// The games a history keeps: the oldest go first.
inline constexpr size_t kHistoryGames = 5000;
// Far beyond 5,000 games of 64 keys; a larger file is not the game's, and is
// neither read whole nor replaced.
inline constexpr size_t kHistoryFileLimit = 16u << 20;

struct RaceResult {
  int Wpm = 0;
  float ErrorPercent = 0;
};

// One line of the history.
struct GameLine {
  std::string Date;  // YYYY-MM-DD
  std::string Time;  // HH:MM:SS
  long Seconds = 0;
  std::string Skill;
  int StartLevel = 0;
  int FinalLevel = 0;
  long Score = 0;
  std::vector<RaceResult> Races;
  // By key index - 1 (the learning order): the bar in cells, or -1 for none.
  std::vector<int> Responses;
};

// What the game being played has gathered for its line.
struct HistoryState {
  platform::LocalTime Began;
  platform::Micros BeganAt = 0;
  int StartLevel = 0;
  std::vector<RaceResult> Races;
};

// "fingerfall-history-us.tsv": named by the layout as --layout names it.
std::string HistoryFileName(int layoutNumber);
// The running layout's.
std::string HistoryFileName();

// For the key table built now (Keys).
std::string HistoryHeader();
std::string FormatGameLine(const GameLine& game);

// One line of a history as read: a game, or a line that is not one (kept
// as it is when the file is written again, skipped by every reader).
struct HistoryEntry {
  std::optional<GameLine> Game;
  std::string Raw;
};
struct ParsedHistory {
  std::vector<HistoryEntry> Entries;
  int Games = 0;
  int Damaged = 0;
  // Lines before the last kHistoryGames, which are not read: the game
  // itself drops them at its next line.
  int Skipped = 0;
};
// Reads a history's text against the key table built now: the columns are
// found by the names of the file's own header line (a file without one is
// read by the current header). A key the layout does not have, and a column
// of the player's own, are ignored. Any bytes: a line that is not a game
// counts in Damaged. Only the last kHistoryGames lines are read.
ParsedHistory ParseHistory(std::string_view text);
// The same reading as JSON, for the page's progress chart, so that the page
// and --progress read every line alike: {"keys": [the key columns' names,
// in the learning order], "games": [{"date", "time", "seconds", "score",
// "races": [WPM...], "errors": [%...], "responses": {key: bar}}...],
// "damaged": n, "skipped": n}.
std::string HistoryJson(std::string_view text);
// The file's new text with `line` appended: under the current header
// followed by the columns the game does not write (a player's notes), which
// keep their cells; the other lines kept (those of a file with another
// header rewritten under this one where they are games), at most
// kHistoryGames of them, the oldest dropped.
std::string AppendGameLine(std::string_view current, const std::string& line);

// The game's start (called as a game is set up) and each race's result.
void BeginGameHistory();
void NoteRace(int wpm, float errorPercent);
// The game that has just ended, as its response chart shows it.
GameLine ThisGame();
// Appends ThisGame to the history file, under the directory's lock (the
// file as it is then, so that two games in one folder both keep theirs).
// Returns "" or why it could not; a link under the name follows the hall's
// rule (a refused one leaves a notice, and the line goes in its place).
std::string RecordGame();

}  // namespace ff::records

namespace ff {
inline records::HistoryState History;
}  // namespace ff
