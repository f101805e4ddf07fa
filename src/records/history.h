// The history: one line for every game played, kept per keyboard layout
// beside the hall of fame, so that a player can see the keys getting faster
// over weeks (fingerfall --progress, and the page's progress). The response
// chart shows one game and is gone; its figures are kept here.
//
// The file is plain UTF-8 text, tab-separated, with a header line, so that a
// spreadsheet opens it as it is. Version 2 of it, which this game writes:
//   date  time  seconds  skill  start level  final level  score
//   race WPM  race errors %  key F  key J ...  version
//   ms F  ms J ...  shot F  shot J ...  landed F ...  wrong F ...
// date and time are when the game began (local time, YYYY-MM-DD and
// HH:MM:SS), seconds how long it was played (the pause screen and any time
// the game was held out of sight not counted). The two race columns list
// each bonus race of the game in order, separated by blanks, as the race's
// result line showed them (WPM, and the error percentage). Each "key"
// column holds the key's bar on the response chart in cells, 0 (Worse) to
// 10 (Better), and is empty when the chart showed no label for it (not in
// play, or no bomb of it resolved). "version" is the version of the line:
// 2, or empty for a line an older game added. Then, for each key: the mean
// time in milliseconds from its bombs' first row to the key that shot them
// (empty when none was shot), its bombs shot and landed, and the wrong keys
// typed while one of its bombs fell (all three empty for a key without a
// bomb). The key columns follow the layout's learning order, each named by
// its figure and the key's character.
//
// Version 1, which the game wrote before, ends at the "key" columns and
// counted the pause screen in seconds. It is read as it is; the game's next
// line rewrites it under this header with its own cells unchanged, and a
// game of version 1 adding to a file of version 2 leaves the newer columns
// of its line empty, which reads as version 1.
#pragma once

#include <cstddef>
#include <cstdint>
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
// The version of the lines this game writes.
inline constexpr int kHistoryVersion = 2;

struct RaceResult {
  int Wpm = 0;
  float ErrorPercent = 0;
};

// One key in one game. -1: not known (a figure a line of version 1 does not
// keep, or no bar on the chart).
struct KeyResult {
  int Bar = -1;     // its bar on the response chart, 0-10 cells
  int Ms = -1;      // the mean response of its bombs shot, in milliseconds
  int Shot = -1;    // its bombs shot
  int Landed = -1;  // its bombs landed
  int Wrong = -1;   // wrong keys typed while one of its bombs fell
  bool operator==(const KeyResult&) const = default;
};

// One line of the history.
struct GameLine {
  std::string Date;  // YYYY-MM-DD
  std::string Time;  // HH:MM:SS
  int64_t Seconds = 0;
  std::string Skill;
  int StartLevel = 0;
  int FinalLevel = 0;
  int64_t Score = 0;
  std::vector<RaceResult> Races;
  int Version = kHistoryVersion;
  // By key index - 1 (the learning order), one for each key of the layout.
  std::vector<KeyResult> PerKey;
};

// Whether a begins before b: by date, then time of day.
inline bool StartsBefore(const GameLine& a, const GameLine& b) {
  return a.Date != b.Date ? a.Date < b.Date : a.Time < b.Time;
}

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

// The UTF-8 text of a key's character, a byte of the key table (of the
// running layout's code page), as the history's columns, the report and the
// page name the key: the one place that converts the key table's characters
// for them.
std::string KeyNameOf(char code);
// Key index j's, of the key table built now.
std::string KeyName(int j);

// A text as a JSON string, for the page's calls.
std::string JsonString(std::string_view text);

// For the key table built now (Keys).
std::string HistoryHeader();
std::string FormatGameLine(const GameLine& game);

// One line of a history as read: a game, or a line that is not one (kept
// as it is when the file is written again, skipped by every reader).
struct HistoryEntry {
  std::optional<GameLine> Game;
  std::string Raw;  // the line, where it is not a game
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
// The same reading as JSON, so that a test can hold the page's reading
// against the terminal's: {"games": [{"date", "time", "seconds", "skill",
// "start", "final", "score", "version", "races": [[WPM, errors %]...],
// "keys": {key: [bar, ms, shot, landed, wrong]...}}...], "damaged": n,
// "skipped": n}, the games in the order they began, a key listed where any
// of its figures is known.
std::string HistoryJson(std::string_view text);
// The file's new text with `line` appended: under the current header
// followed by the columns the game does not write (a player's notes), which
// keep their cells; the other lines kept (those of a file with another
// header rewritten under this one where they are games), at most
// kHistoryGames of them, the oldest dropped.
std::string AppendGameLine(std::string_view current, const std::string& line);

// Two histories of one layout as one: `kept` with the games of `more` it
// does not have, all in the order they began (a line that is not a game
// stays after the game before it), under the current header and kept's own
// columns, at most kHistoryGames lines. A file stored in two places (two
// tabs of the page, a file imported) is taken together this way.
struct MergedHistory {
  std::string Text;
  int Added = 0;      // games of `more` that kept did not have
  int Had = 0;        // games of `more` already there
  int Damaged = 0;    // lines of `more` that are not games, left out
};
MergedHistory MergeHistories(std::string_view kept, std::string_view more);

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
