/*
 * Turns a finished game into one tab-separated line, adds it to the layout's history file, and
 * reads such text back into games. BeginGameHistory and NoteRace fill the shared History during
 * play; RecordGame then takes ThisGame's figures through FormatGameLine and AppendGameLine and
 * replaces the whole file. Reading runs through ParseHistory, which has ReadGame judge each line
 * against the header. The key columns come from Keys, so the key table must be built before any
 * header, line or file text is handled.
 */
#include "records/history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "console/console.h"
#include "game/game_driver.h"
#include "keyboard/key_table.h"
#include "platform/cp437.h"
#include "platform/file_store.h"
#include "records/data_files.h"
#include "records/game_over.h"
#include "state/globals.h"

namespace ff::records {
namespace {

// The columns before the keys', in their order.
constexpr const char* kFixedColumns[] = {"date",        "time",  "seconds",  "skill",         "start level",
                                         "final level", "score", "race WPM", "race errors %"};
constexpr size_t kFixedCount = std::size(kFixedColumns);
constexpr std::string_view kKeyPrefix = "key ";

// Empty stretches are parts too: "a;;b" split at ';' gives "a", "" and "b", and an empty text
// gives one empty part. ReadGame relies on this, since a key without a bar is an empty cell that
// must still count. The parts point into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) return parts;
    from = to + 1;
  }
}

// The text's lines, a CR before each line end dropped (a spreadsheet that
// saved the file may have put it there), blank lines left out.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most nine digits.
std::optional<long> Count(std::string_view s) {
  // Nine digits end at 999,999,999, which fits a 32-bit long and the int that callers cast it to.
  if (!AllDigits(s) || s.size() > 9) return std::nullopt;
  return std::strtol(std::string(s).c_str(), nullptr, 10);
}

// A percentage as the race shows it: digits, perhaps one decimal place.
std::optional<float> Percent(std::string_view s) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) {
    const auto n = Count(s);
    return n && *n <= 100 ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
  }
  // One to three digits before the point and exactly one after it: in "12.5" the dot is at 2 and 4
  // - 2 is 2. "12." and "12.50" are refused here, while "100.5" has the right shape and fails the
  // limit of 100 below.
  if (!AllDigits(s.substr(0, dot)) || !AllDigits(s.substr(dot + 1)) || s.size() - dot != 2 || dot > 3)
    return std::nullopt;
  const float value = std::strtof(std::string(s).c_str(), nullptr);
  return value <= 100 ? std::optional<float>(value) : std::nullopt;
}

bool IsDate(std::string_view s) {
  // Judges the shape only, so a month of 13 passes. The length comes first to keep the fixed
  // positions inside the text.
  return s.size() == 10 && AllDigits(s.substr(0, 4)) && s[4] == '-' && AllDigits(s.substr(5, 2)) && s[7] == '-' &&
         AllDigits(s.substr(8, 2));
}

bool IsTime(std::string_view s) {
  return s.size() == 8 && AllDigits(s.substr(0, 2)) && s[2] == ':' && AllDigits(s.substr(3, 2)) && s[5] == ':' &&
         AllDigits(s.substr(6, 2));
}

std::string KeyColumn(int j) { return std::string(kKeyPrefix) + platform::Utf8FromCp437(Keys.KeyChars[j]); }

// The number as the game shows it in a message, without the blank before it.
std::string Shown(float value) { return console::NumberText(value).substr(1); }

// A line of the columns' cells under the given header, or nothing.
std::optional<GameLine> ReadGame(std::string_view line, const std::vector<std::string_view>& header) {
  const std::vector<std::string_view> cells = Split(line, '\t');
  // Cells belong to columns by position alone, so one too many or too few leaves no way to match
  // them.
  if (cells.size() != header.size()) return std::nullopt;
  GameLine game;
  game.Responses.assign(static_cast<size_t>(Keys.KeyCount), -1);
  std::vector<std::string_view> wpms, errors;
  bool seen[kFixedCount] = {};
  for (size_t c = 0; c < cells.size(); ++c) {
    const std::string_view name = header[c], cell = cells[c];
    const auto fixed = std::find(std::begin(kFixedColumns), std::end(kFixedColumns), name);
    if (fixed != std::end(kFixedColumns)) {
      const size_t which = static_cast<size_t>(fixed - std::begin(kFixedColumns));
      seen[which] = true;
      std::optional<long> n;
      // The case numbers are positions in kFixedColumns, not in the file, whose columns may stand
      // in another order. A change to that list has to be made here and in FormatGameLine too.
      switch (which) {
        case 0: if (!IsDate(cell)) return std::nullopt; game.Date = cell; break;
        case 1: if (!IsTime(cell)) return std::nullopt; game.Time = cell; break;
        case 2: if (!(n = Count(cell))) return std::nullopt; game.Seconds = *n; break;
        case 3: if (cell.empty()) return std::nullopt; game.Skill = cell; break;
        case 4: if (!(n = Count(cell)) || *n < 1) return std::nullopt; game.StartLevel = static_cast<int>(*n); break;
        case 5: if (!(n = Count(cell)) || *n < 1) return std::nullopt; game.FinalLevel = static_cast<int>(*n); break;
        case 6: if (!(n = Count(cell))) return std::nullopt; game.Score = *n; break;
        case 7: if (!cell.empty()) wpms = Split(cell, ' '); break;
        case 8: if (!cell.empty()) errors = Split(cell, ' '); break;
      }
      continue;
    }
    if (name.substr(0, kKeyPrefix.size()) != kKeyPrefix) continue;  // a column of the player's own
    // Ends at KeyCount + 1 when the layout has no such key. The cell is still checked below, so a
    // bar above 10 makes the line damaged even under a key that is otherwise ignored.
    int j = 1;
    while (j <= Keys.KeyCount && KeyColumn(j) != name) ++j;
    if (cell.empty()) continue;
    const auto cells10 = Count(cell);
    if (!cells10 || *cells10 > 10) return std::nullopt;
    if (j <= Keys.KeyCount) game.Responses[static_cast<size_t>(j - 1)] = static_cast<int>(*cells10);
  }
  if (!std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; })) return std::nullopt;
  // The lists pair by position: "52 61" with "3 4.5" gives the races 52 at 3 % and 61 at 4.5 %.
  // Two empty cells give a game without races.
  if (wpms.size() != errors.size()) return std::nullopt;
  for (size_t r = 0; r < wpms.size(); ++r) {
    const auto wpm = Count(wpms[r]);
    const auto error = Percent(errors[r]);
    if (!wpm || !error) return std::nullopt;
    game.Races.push_back({static_cast<int>(*wpm), *error});
  }
  return game;
}

// A game's line starts with the digits of its date, so it is not taken for a header.
bool IsHeader(std::string_view line) { return line.substr(0, 5) == "date\t"; }

}  // namespace

std::string HistoryFileName(int layoutNumber) {
  return "fingerfall-history-" + std::string(keyboard::LayoutOf(layoutNumber).Name) + ".tsv";
}

std::string HistoryFileName() { return HistoryFileName(Rec.LayoutNumber); }

std::string HistoryHeader() {
  std::string header;
  for (const char* name : kFixedColumns) header += std::string(header.empty() ? "" : "\t") + name;
  for (int j = 1; j <= Keys.KeyCount; ++j) header += "\t" + KeyColumn(j);
  return header;
}

// Writes the cells in the order of HistoryHeader. A key without a bar still gets its tab, which
// keeps the cell count equal to the header's when ReadGame compares them.
std::string FormatGameLine(const GameLine& game) {
  std::string wpms, errors;
  for (const RaceResult& race : game.Races) {
    wpms += (wpms.empty() ? "" : " ") + std::to_string(race.Wpm);
    errors += (errors.empty() ? "" : " ") + Shown(race.ErrorPercent);
  }
  std::string line = game.Date + "\t" + game.Time + "\t" + std::to_string(game.Seconds) + "\t" + game.Skill + "\t" +
                     std::to_string(game.StartLevel) + "\t" + std::to_string(game.FinalLevel) + "\t" +
                     std::to_string(game.Score) + "\t" + wpms + "\t" + errors;
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    line += "\t";
    if (k < game.Responses.size() && game.Responses[k] >= 0) line += std::to_string(game.Responses[k]);
  }
  return line;
}

ParsedHistory ParseHistory(std::string_view text) {
  ParsedHistory parsed;
  std::vector<std::string_view> lines = Lines(text);
  // The header's views point into this string, so it must live through the loop; splitting a
  // temporary would leave them dangling.
  const std::string ours = HistoryHeader();
  std::vector<std::string_view> header = Split(ours, '\t');
  size_t first = 0;
  if (!lines.empty() && IsHeader(lines[0])) {
    header = Split(lines[0], '\t');
    first = 1;
  }
  for (size_t i = first; i < lines.size(); ++i) {
    HistoryEntry entry{ReadGame(lines[i], header), std::string(lines[i])};
    ++(entry.Game ? parsed.Games : parsed.Damaged);
    parsed.Entries.push_back(std::move(entry));
  }
  return parsed;
}

std::string AppendGameLine(std::string_view current, const std::string& line) {
  const std::string header = HistoryHeader();
  const std::vector<std::string_view> lines = Lines(current);
  std::vector<std::string> kept;
  // Under a changed header the positions no longer agree, so lines cannot simply be copied.
  // Reading and formatting them again carries over only the columns the current header has.
  if (!lines.empty() && IsHeader(lines[0]) && lines[0] != header) {
    // Written under another header (a hand-edited file, or another
    // version's keys): each game in this one's columns, the rest as it was.
    for (const HistoryEntry& entry : ParseHistory(current).Entries)
      kept.push_back(entry.Game ? FormatGameLine(*entry.Game) : entry.Raw);
  } else {
    // Skips the old header, as it is written afresh below; without one, the first line must be
    // kept.
    for (size_t i = !lines.empty() && IsHeader(lines[0]) ? 1 : 0; i < lines.size(); ++i) kept.emplace_back(lines[i]);
  }
  kept.push_back(line);
  // Lines that are not games count towards the limit too. With 5,000 lines from before, the new
  // one makes 5,001, so from is 1 and the oldest goes.
  const size_t from = kept.size() > kHistoryGames ? kept.size() - kHistoryGames : 0;
  std::string text = header + "\n";
  for (size_t i = from; i < kept.size(); ++i) text += kept[i] + "\n";
  return text;
}

// G.KeysInPlay must already hold the starting keys. Two keys make a level, rounded up: with 4 in
// play, 4 + 2 is 6 and (6 + 1) / 2 gives level 3. Began is the local time the line shows, BeganAt
// the reading its duration is measured from.
void BeginGameHistory() {
  History.Began = console::Host().LocalNow();
  History.BeganAt = console::Host().Now();
  // The first level brings two keys to those set up.
  History.StartLevel = (std::min<int>(G.KeysInPlay + 2, Keys.KeyCount) + 1) / 2;
  History.Races.clear();
}

void NoteRace(int wpm, float errorPercent) { History.Races.push_back({wpm, errorPercent}); }

GameLine ThisGame() {
  GameLine game;
  char date[32], time[32];
  const platform::LocalTime& t = History.Began;
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  game.Date = date;
  game.Time = time;
  // Microseconds to whole seconds, halves upwards: 2,500,000 gives 3. A negative span becomes 0,
  // since Count would refuse a minus sign when the line is read back.
  game.Seconds = std::max<long>(0, std::lround(static_cast<double>(console::Host().Now() - History.BeganAt) / 1e6));
  game.Skill = G.SkillName;
  game.StartLevel = History.StartLevel;
  game.FinalLevel = game::LevelNumber();
  game.Score = std::max<long>(0, std::lround(G.Score));
  game.Races = History.Races;
  game.Responses.assign(static_cast<size_t>(Keys.KeyCount), -1);
  // A key with no hits stays at -1 and becomes an empty cell, which keeps it apart from a bar of
  // 0.
  for (int j = 1; j <= std::min<int>(G.KeysInPlay, Keys.KeyCount); ++j)
    if (G.KeyHits[j] != 0) game.Responses[static_cast<size_t>(j - 1)] = BarCells(j);
  return game;
}

std::string RecordGame() {
  const std::string name = HistoryFileName();
  // Built before the lock is taken, so that waiting for another game's save does not add to this
  // one's seconds.
  const std::string line = FormatGameLine(ThisGame());
  // Held from the read to the rename: a game that ends meanwhile in the same
  // folder waits, then appends to this one's file.
  const platform::DirectoryLock lock(name);
  // One byte beyond the limit is asked for, so that a file over it can be told from one of exactly
  // that size.
  const platform::FileRead read =
      platform::ReadFileBytes(name, kHistoryFileLimit + 1, false, platform::LinkRule::OwnOnly);
  if (!read.refused.empty()) {
    const std::string about = "fingerfall: " + name + " was not read";
    if (std::none_of(Rec.Notices.begin(), Rec.Notices.end(),
                     [&](const std::string& notice) { return notice.rfind(about, 0) == 0; }))
      Rec.Notices.push_back(about + ": " + read.refused + kLinkRule +
                            "; the history goes on in a new file in the link's place");
  }
  // A history there that cannot be read (no permission, not a file) is
  // not replaced by one of a single game.
  std::error_code error;
  // A name with nothing there passes and starts a new file from empty text. symlink_status looks
  // at the link itself, so a link whose target is missing still counts as something there.
  if (!read.bytes && read.refused.empty() && std::filesystem::exists(std::filesystem::symlink_status(name, error)))
    return "cannot add this game to " + name + ": it cannot be read, and is left as it is";
  const std::string current = read.bytes.value_or("");
  if (current.size() > kHistoryFileLimit)
    return "cannot add this game to " + name + ": it is larger than any history of the game, and is left as it is";
  const std::string reason = platform::ReplaceFile(name, AppendGameLine(current, line));
  return reason.empty() ? "" : "cannot add this game to the history in " + name + ": " + reason;
}

}  // namespace ff::records
