#include "records/history.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "console/console.h"
#include "game/levels.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "platform/file_store.h"
#include "records/data_files.h"
#include "records/game_over.h"
#include "state/globals.h"

namespace ff::records {
namespace {

// The columns before the keys', in their order: every line has them all.
constexpr const char* kFixedColumns[] = {"date",        "time",  "seconds",  "skill",         "start level",
                                         "final level", "score", "race WPM", "race errors %"};
constexpr int kFixedCount = static_cast<int>(std::size(kFixedColumns));
constexpr std::string_view kVersionColumn = "version";

// A key's figures, in the order of their columns; each column is named by
// its prefix and the key's character. The bars come first and alone in a
// file of version 1.
enum Measure { kBar, kMs, kShot, kLanded, kWrong, kMeasures };
constexpr std::string_view kMeasurePrefix[kMeasures] = {"key ", "ms ", "shot ", "landed ", "wrong "};

// A cell that holds no figure where the line's version says what that means.
constexpr int kEmptyCell = -2;

// One pass over the bytes: a history line has hundreds of short cells, for
// which a search call per cell costs more than the cell.
void SplitInto(std::string_view text, char at, std::vector<std::string_view>& parts) {
  parts.clear();
  const char* const begin = text.data();
  const char* from = begin;
  for (const char* p = begin, *end = begin + text.size(); p != end; ++p) {
    if (*p != at) continue;
    parts.emplace_back(from, static_cast<size_t>(p - from));
    from = p + 1;
  }
  parts.emplace_back(from, static_cast<size_t>(begin + text.size() - from));
}

std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  SplitInto(text, at, parts);
  return parts;
}

// Calls each(line) for the text's lines in order, a CR before each line end
// dropped (a spreadsheet that saved the file may have put it there), blank
// lines left out. Nothing is gathered: a file of millions of lines costs no
// more memory than what `each` keeps of it.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  for (size_t from = 0; from < text.size();) {
    size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    std::string_view line = text.substr(from, to - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) each(line);
    from = to + 1;
  }
}

std::string_view FirstLine(std::string_view text) {
  std::string_view first;
  bool found = false;
  for (size_t from = 0; from < text.size() && !found;) {
    size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    first = text.substr(from, to - from);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    found = !first.empty();
    from = to + 1;
  }
  return found ? first : std::string_view();
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most `digits` digits.
std::optional<int64_t> Count(std::string_view s, size_t digits = 9) {
  if (s.empty() || s.size() > digits) return std::nullopt;
  int64_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A percentage as the race shows it: up to 100, whole, or with one decimal
// place, where a figure under 1 has no digit before the point (".7").
std::optional<float> Percent(std::string_view s) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) {
    const auto n = Count(s, 3);
    return n && *n <= 100 ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
  }
  const std::string_view whole = s.substr(0, dot), tenths = s.substr(dot + 1);
  if ((!whole.empty() && !AllDigits(whole)) || whole.size() > 3 || tenths.size() != 1 || !AllDigits(tenths))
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

std::string KeyColumn(Measure m, int j) { return std::string(kMeasurePrefix[m]) + KeyName(j); }

// The number as the game shows it in a message, without the blank before it.
std::string Shown(float value) { return console::NumberText(value).substr(1); }

void AppendNumber(std::string& out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// What each column of a header holds: worked out once for a file, so that a
// line costs one look per cell, however many columns the header has.
struct Columns {
  static constexpr int kOwn = -1;       // a column of the player's own (notes, say)
  static constexpr int kOtherKey = -2;  // a key's figure for a key this layout does not have
  static constexpr int kVersion = kFixedCount;
  // A key's figure: kKeyBase + measure * kKeyCount + the key's index - 1.
  static constexpr int kKeyBase = kFixedCount + 1;
  // Per column: a fixed column's index, kVersion, a key's figure, or one of
  // the two above.
  std::vector<int> Role;
  // The columns the game does not write, in the header's order: kept, with
  // their cells, whenever the file is written again.
  std::vector<size_t> Kept;
  bool HasAllFixed = false;

  explicit Columns(const std::vector<std::string_view>& header) {
    std::unordered_map<std::string, int> names;
    names.reserve(static_cast<size_t>(kMeasures * Keys.KeyCount + 1));
    names.emplace(std::string(kVersionColumn), kVersion);
    for (int m = 0; m < kMeasures; ++m)
      for (int j = 1; j <= Keys.KeyCount; ++j)
        names.emplace(KeyColumn(static_cast<Measure>(m), j), kKeyBase + m * state::kKeyCount + j - 1);
    bool seen[kFixedCount] = {};
    Role.reserve(header.size());
    for (size_t c = 0; c < header.size(); ++c) {
      const std::string_view name = header[c];
      const auto fixed = std::find(std::begin(kFixedColumns), std::end(kFixedColumns), name);
      int role = kOwn;
      if (fixed != std::end(kFixedColumns)) {
        role = static_cast<int>(fixed - std::begin(kFixedColumns));
        // A second column of the same name is the player's, not the game's.
        if (seen[role]) role = kOwn;
        else seen[role] = true;
      } else if (const auto found = names.find(std::string(name)); found != names.end()) {
        role = found->second;
        names.erase(found);  // a repeated column is not the game's
      } else {
        for (const std::string_view prefix : kMeasurePrefix)
          if (name.substr(0, prefix.size()) == prefix) role = kOtherKey;
      }
      Role.push_back(role);
      if (role < 0) Kept.push_back(c);
    }
    HasAllFixed = std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; });
  }
};

// A key's figure in a cell: the bar 0-10, a time of up to five digits, a
// count of up to six; an empty cell is none (or, for the counts, what the
// line's version makes of it).
bool ReadFigure(std::string_view cell, Measure m, int& into) {
  if (cell.empty()) {
    into = m >= kShot ? kEmptyCell : -1;
    return true;
  }
  // The commonest cells of all, read in place.
  if (cell.size() > (m == kBar ? 2u : m == kMs ? 5u : 6u)) return false;
  int n = 0;
  for (const char c : cell) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (m == kBar && n > 10) return false;
  into = n;
  return true;
}

int& FigureOf(KeyResult& key, Measure m) {
  switch (m) {
    case kBar: return key.Bar;
    case kMs: return key.Ms;
    case kShot: return key.Shot;
    case kLanded: return key.Landed;
    default: return key.Wrong;
  }
}

// A line of the columns' cells into `game`, or false.
bool ReadGame(const std::vector<std::string_view>& cells, const Columns& columns, GameLine& game) {
  if (cells.size() != columns.Role.size() || !columns.HasAllFixed) return false;
  game.PerKey.assign(static_cast<size_t>(Keys.KeyCount), KeyResult{});
  game.Races.clear();
  game.Version = 1;
  std::string_view wpms, errors;
  for (size_t c = 0; c < cells.size(); ++c) {
    const int role = columns.Role[c];
    const std::string_view cell = cells[c];
    std::optional<int64_t> n;
    switch (role) {
      case Columns::kOwn:
      case Columns::kOtherKey: break;
      case 0: if (!IsDate(cell)) return false; game.Date = cell; break;
      case 1: if (!IsTime(cell)) return false; game.Time = cell; break;
      case 2: if (!(n = Count(cell))) return false; game.Seconds = *n; break;
      case 3: if (cell.empty()) return false; game.Skill = cell; break;
      case 4: if (!(n = Count(cell)) || *n < 1) return false; game.StartLevel = static_cast<int>(*n); break;
      case 5: if (!(n = Count(cell)) || *n < 1) return false; game.FinalLevel = static_cast<int>(*n); break;
      // A score is a single's whole part: up to 15 digits stay exact.
      case 6: if (!(n = Count(cell, 15))) return false; game.Score = *n; break;
      case 7: wpms = cell; break;
      case 8: errors = cell; break;
      case Columns::kVersion:
        // Empty: a line that a game of version 1 added.
        if (cell.empty()) break;
        if (!(n = Count(cell, 4)) || *n < 1) return false;
        game.Version = static_cast<int>(*n);
        break;
      default: {
        const int at = role - Columns::kKeyBase;
        const auto m = static_cast<Measure>(at / state::kKeyCount);
        const auto k = static_cast<size_t>(at % state::kKeyCount);
        if (k >= game.PerKey.size()) break;
        if (!ReadFigure(cell, m, FigureOf(game.PerKey[k], m))) return false;
      }
    }
  }
  // A key without a bomb leaves its counts empty from version 2 on; before,
  // they were not kept at all.
  const int none = game.Version >= 2 ? 0 : -1;
  for (KeyResult& key : game.PerKey)
    for (int* count : {&key.Shot, &key.Landed, &key.Wrong})
      if (*count == kEmptyCell) *count = none;
  // The races, each WPM with its error figure.
  if (wpms.empty() != errors.empty()) return false;
  if (wpms.empty()) return true;
  thread_local std::vector<std::string_view> wpm, error;
  SplitInto(wpms, ' ', wpm);
  SplitInto(errors, ' ', error);
  if (wpm.size() != error.size()) return false;
  for (size_t r = 0; r < wpm.size(); ++r) {
    const auto w = Count(wpm[r]);
    const auto e = Percent(error[r]);
    if (!w || !e) return false;
    game.Races.push_back({static_cast<int>(*w), *e});
  }
  return true;
}

// A game's line starts with the digits of its date, so it is not taken for a header.
bool IsHeader(std::string_view line) { return line.substr(0, 5) == "date\t"; }

// The header a file is read by: its own, or the game's when it has none.
struct FileHeader {
  FileHeader(const FileHeader&) = delete;  // Names may point into Ours
  std::string Ours;
  std::vector<std::string_view> Names;
  bool InFile = false;
  explicit FileHeader(std::string_view text) : Ours(HistoryHeader()) {
    const std::string_view first = FirstLine(text);
    InFile = IsHeader(first);
    Names = Split(InFile ? first : std::string_view(Ours), '\t');
  }
};

// The lines of a history after its header, the last `keep` of them (a file
// keeps that many; any before them would go at its next game), with how
// many were passed over.
template <typename Each>
size_t ForEachKeptLine(std::string_view text, bool headed, size_t keep, Each each) {
  size_t lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  const size_t body = lines - (headed && lines > 0 ? 1 : 0);
  const size_t skip = body > keep ? body - keep : 0;
  size_t at = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (at++ >= lines - body + skip) each(line);
  });
  return skip;
}

// A game written again under the current header, followed by the cells of
// the columns the game does not write.
std::string Rewritten(const GameLine& game, const std::vector<std::string_view>& cells, const Columns& columns) {
  std::string text = FormatGameLine(game);
  for (size_t c : columns.Kept) text.append("\t").append(c < cells.size() ? cells[c] : std::string_view());
  return text;
}

}  // namespace

std::string HistoryFileName(int layoutNumber) {
  return "fingerfall-history-" + std::string(keyboard::LayoutOf(layoutNumber).Name) + ".tsv";
}

std::string HistoryFileName() { return HistoryFileName(Rec.LayoutNumber); }

// As the running layout's code page shows the byte: the key table's bytes
// are that page's.
std::string KeyNameOf(char code) { return keyboard::CodePageInPlay().Text(static_cast<uint8_t>(code)); }

std::string KeyName(int j) { return KeyNameOf(Keys.KeyChars[j].empty() ? ' ' : Keys.KeyChars[j][0]); }

std::string HistoryHeader() {
  std::string header;
  for (const char* name : kFixedColumns) header += std::string(header.empty() ? "" : "\t") + name;
  for (int j = 1; j <= Keys.KeyCount; ++j) header += "\t" + KeyColumn(kBar, j);
  header += "\t" + std::string(kVersionColumn);
  for (int m = kMs; m < kMeasures; ++m)
    for (int j = 1; j <= Keys.KeyCount; ++j) header += "\t" + KeyColumn(static_cast<Measure>(m), j);
  return header;
}

std::string FormatGameLine(const GameLine& game) {
  std::string line;
  line.reserve(static_cast<size_t>(64 + 6 * Keys.KeyCount));
  line.append(game.Date).append("\t").append(game.Time).append("\t");
  AppendNumber(line, game.Seconds);
  line.append("\t").append(game.Skill).append("\t");
  AppendNumber(line, game.StartLevel);
  line += '\t';
  AppendNumber(line, game.FinalLevel);
  line += '\t';
  AppendNumber(line, game.Score);
  line += '\t';
  for (size_t r = 0; r < game.Races.size(); ++r) {
    if (r) line += ' ';
    AppendNumber(line, game.Races[r].Wpm);
  }
  line += '\t';
  for (size_t r = 0; r < game.Races.size(); ++r) line.append(r ? " " : "").append(Shown(game.Races[r].ErrorPercent));
  const auto key = [&](int j) {
    const size_t k = static_cast<size_t>(j - 1);
    return k < game.PerKey.size() ? game.PerKey[k] : KeyResult{};
  };
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    line += '\t';
    if (key(j).Bar >= 0) AppendNumber(line, key(j).Bar);
  }
  line += '\t';
  AppendNumber(line, game.Version);
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    line += '\t';
    if (key(j).Ms >= 0) AppendNumber(line, key(j).Ms);
  }
  // A key without a bomb leaves its counts empty.
  for (int m = kShot; m < kMeasures; ++m)
    for (int j = 1; j <= Keys.KeyCount; ++j) {
      KeyResult k = key(j);
      line += '\t';
      if (k.Shot > 0 || k.Landed > 0 || k.Wrong > 0) AppendNumber(line, std::max(0, FigureOf(k, static_cast<Measure>(m))));
    }
  return line;
}

ParsedHistory ParseHistory(std::string_view text) {
  ParsedHistory parsed;
  const FileHeader header(text);
  const Columns columns(header.Names);
  std::vector<std::string_view> cells;
  size_t lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  parsed.Entries.reserve(std::min(lines, kHistoryGames));
  parsed.Skipped = static_cast<int>(ForEachKeptLine(text, header.InFile, kHistoryGames, [&](std::string_view line) {
    SplitInto(line, '\t', cells);
    HistoryEntry entry;
    entry.Game.emplace();
    if (!ReadGame(cells, columns, *entry.Game)) {
      entry.Game.reset();
      entry.Raw = line;
    }
    ++(entry.Game ? parsed.Games : parsed.Damaged);
    parsed.Entries.push_back(std::move(entry));
  }));
  return parsed;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string HistoryJson(std::string_view text) {
  const ParsedHistory parsed = ParseHistory(text);
  std::vector<const GameLine*> games;
  for (const HistoryEntry& entry : parsed.Entries)
    if (entry.Game) games.push_back(&*entry.Game);
  std::stable_sort(games.begin(), games.end(), [](const GameLine* a, const GameLine* b) { return StartsBefore(*a, *b); });
  std::string json = "{\"games\":[";
  for (size_t i = 0; i < games.size(); ++i) {
    const GameLine& g = *games[i];
    json += (i ? "," : "");
    json += "{\"date\":" + JsonString(g.Date) + ",\"time\":" + JsonString(g.Time) + ",\"seconds\":" +
            std::to_string(g.Seconds) + ",\"skill\":" + JsonString(g.Skill) + ",\"start\":" +
            std::to_string(g.StartLevel) + ",\"final\":" + std::to_string(g.FinalLevel) + ",\"score\":" +
            std::to_string(g.Score) + ",\"version\":" + std::to_string(g.Version) + ",\"races\":[";
    for (size_t r = 0; r < g.Races.size(); ++r) {
      const std::string shown = Shown(g.Races[r].ErrorPercent);
      json += (r ? ",[" : "[") + std::to_string(g.Races[r].Wpm) + "," + (shown[0] == '.' ? "0" + shown : shown) + "]";
    }
    json += "],\"keys\":{";
    bool first = true;
    for (size_t k = 0; k < g.PerKey.size(); ++k) {
      const KeyResult& key = g.PerKey[k];
      if (key.Bar < 0 && key.Ms < 0 && key.Shot <= 0 && key.Landed <= 0 && key.Wrong <= 0) continue;
      json += (first ? "" : ",") + JsonString(KeyName(static_cast<int>(k) + 1)) + ":[" + std::to_string(key.Bar) + "," +
              std::to_string(key.Ms) + "," + std::to_string(key.Shot) + "," + std::to_string(key.Landed) + "," +
              std::to_string(key.Wrong) + "]";
      first = false;
    }
    json += "}}";
  }
  return json + "],\"damaged\":" + std::to_string(parsed.Damaged) + ",\"skipped\":" +
         std::to_string(parsed.Skipped) + "}";
}

std::string AppendGameLine(std::string_view current, const std::string& line) {
  const FileHeader file(current);
  const Columns columns(file.Names);
  std::string header = file.Ours;
  for (size_t c : columns.Kept) header += "\t" + std::string(file.Names[c]);
  // Under the same header every line stays as it was; under another (a
  // hand-edited file, or another version's columns) each game is written in
  // this one's columns, the player's own columns after them, and a line
  // that is not a game as it was.
  const bool same = !file.InFile || FirstLine(current) == header;
  std::string text = header + "\n";
  std::vector<std::string_view> cells;
  GameLine game;
  ForEachKeptLine(current, file.InFile, kHistoryGames - 1, [&](std::string_view old) {
    if (same) {
      text.append(old).append("\n");
      return;
    }
    SplitInto(old, '\t', cells);
    text.append(ReadGame(cells, columns, game) ? Rewritten(game, cells, columns) : std::string(old)).append("\n");
  });
  text += line + std::string(columns.Kept.size(), '\t') + "\n";
  return text;
}

MergedHistory MergeHistories(std::string_view kept, std::string_view more) {
  MergedHistory merged;
  const FileHeader file(kept);
  const Columns columns(file.Names);
  std::string header = file.Ours;
  for (size_t c : columns.Kept) header += "\t" + std::string(file.Names[c]);
  const bool same = !file.InFile || FirstLine(kept) == header;
  // Each game with the lines that are not games after it; those before the
  // first game stay first.
  struct Group {
    size_t game = 0;  // in games
    std::string lines;
  };
  std::vector<GameLine> games;
  std::vector<Group> groups(1);
  std::unordered_set<std::string> have;
  std::vector<std::string_view> cells;
  GameLine game;
  ForEachKeptLine(kept, file.InFile, kHistoryGames, [&](std::string_view line) {
    SplitInto(line, '\t', cells);
    if (!ReadGame(cells, columns, game)) {
      groups.back().lines.append(line).append("\n");
      return;
    }
    have.insert(FormatGameLine(game));
    groups.push_back({games.size(), (same ? std::string(line) : Rewritten(game, cells, columns)) + "\n"});
    games.push_back(game);
  });
  const FileHeader other(more);
  const Columns otherColumns(other.Names);
  ForEachKeptLine(more, other.InFile, kHistoryGames, [&](std::string_view line) {
    SplitInto(line, '\t', cells);
    if (!ReadGame(cells, otherColumns, game)) {
      ++merged.Damaged;
      return;
    }
    std::string text = FormatGameLine(game);
    if (!have.insert(text).second) {
      ++merged.Had;
      return;
    }
    ++merged.Added;
    groups.push_back({games.size(), text + std::string(columns.Kept.size(), '\t') + "\n"});
    games.push_back(game);
  });
  std::stable_sort(groups.begin() + 1, groups.end(),
                   [&](const Group& a, const Group& b) { return StartsBefore(games[a.game], games[b.game]); });
  std::vector<std::string_view> lines;
  for (const Group& group : groups) ForEachLine(group.lines, [&](std::string_view line) { lines.push_back(line); });
  const size_t from = lines.size() > kHistoryGames ? lines.size() - kHistoryGames : 0;
  merged.Text = header + "\n";
  for (size_t i = from; i < lines.size(); ++i) merged.Text.append(lines[i]).append("\n");
  return merged;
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
  // The game's clock stands still while the game is held out of sight; the
  // pause screen's time is taken out here.
  const platform::Micros played = console::Host().Now() - History.BeganAt - G.PausedMicros;
  game.Seconds = std::max<int64_t>(0, std::llround(static_cast<double>(played) / 1e6));
  game.Skill = G.SkillName;
  game.StartLevel = History.StartLevel;
  game.FinalLevel = game::LevelNumber();
  game.Score = std::max<int64_t>(0, std::llround(G.Score));
  game.Races = History.Races;
  game.Version = kHistoryVersion;
  game.PerKey.assign(static_cast<size_t>(Keys.KeyCount), KeyResult{});
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    KeyResult& key = game.PerKey[static_cast<size_t>(j - 1)];
    key.Shot = key.Landed = key.Wrong = 0;
    if (j > std::min<int>(G.KeysInPlay, state::kKeyCount)) continue;
    if (G.KeyHits[j] != 0) key.Bar = BarCells(j);
    key.Shot = G.KeyShots[j];
    key.Landed = G.KeyLandings[j];
    key.Wrong = G.KeyWrongKeys[j];
    if (key.Shot > 0)
      key.Ms = static_cast<int>(std::lround(static_cast<double>(G.KeyResponseMicros[j]) / key.Shot / 1000.0));
  }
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
