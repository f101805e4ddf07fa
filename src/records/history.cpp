#include "records/history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "console/console.h"
#include "game/levels.h"
#include "keyboard/key_table.h"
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

std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) return parts;
    from = to + 1;
  }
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
std::optional<long long> Count(std::string_view s, size_t digits = 9) {
  if (!AllDigits(s) || s.size() > digits) return std::nullopt;
  return std::strtoll(std::string(s).c_str(), nullptr, 10);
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
  return s.size() == 10 && AllDigits(s.substr(0, 4)) && s[4] == '-' && AllDigits(s.substr(5, 2)) && s[7] == '-' &&
         AllDigits(s.substr(8, 2));
}

bool IsTime(std::string_view s) {
  return s.size() == 8 && AllDigits(s.substr(0, 2)) && s[2] == ':' && AllDigits(s.substr(3, 2)) && s[5] == ':' &&
         AllDigits(s.substr(6, 2));
}

std::string KeyColumn(int j) { return std::string(kKeyPrefix) + keyboard::KeyTextUtf8(j); }

// The number as the game shows it in a message, without the blank before it.
std::string Shown(float value) { return console::NumberText(value).substr(1); }

// What each column of a header holds: worked out once for a file, so that a
// line costs one look per cell, however many columns the header has.
struct Columns {
  static constexpr int kOwn = -1;       // a column of the player's own (notes, say)
  static constexpr int kOtherKey = -2;  // "key x" for a key this layout does not have
  // Per column: a fixed column's index, kFixedCount + a key's index - 1,
  // or one of the two above.
  std::vector<int> Role;
  // The columns the game does not write, in the header's order: kept, with
  // their cells, whenever the file is written again.
  std::vector<size_t> Kept;
  bool HasAllFixed = false;

  explicit Columns(const std::vector<std::string_view>& header) {
    std::unordered_map<std::string, int> keys;
    for (int j = 1; j <= Keys.KeyCount; ++j) keys.emplace(KeyColumn(j), j);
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
      } else if (name.substr(0, kKeyPrefix.size()) == kKeyPrefix) {
        const auto key = keys.find(std::string(name));
        role = key == keys.end() ? kOtherKey : static_cast<int>(kFixedCount) + key->second - 1;
        if (key != keys.end()) keys.erase(key);  // a repeated key column is not the key's
      }
      Role.push_back(role);
      if (role < 0) Kept.push_back(c);
    }
    HasAllFixed = std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; });
  }
};

// A line of the columns' cells, or nothing.
std::optional<GameLine> ReadGame(const std::vector<std::string_view>& cells, const Columns& columns) {
  if (cells.size() != columns.Role.size() || !columns.HasAllFixed) return std::nullopt;
  GameLine game;
  game.Responses.assign(static_cast<size_t>(Keys.KeyCount), -1);
  std::string_view wpms, errors;
  for (size_t c = 0; c < cells.size(); ++c) {
    const int role = columns.Role[c];
    const std::string_view cell = cells[c];
    std::optional<long long> n;
    switch (role) {
      case Columns::kOwn: break;
      case 0: if (!IsDate(cell)) return std::nullopt; game.Date = cell; break;
      case 1: if (!IsTime(cell)) return std::nullopt; game.Time = cell; break;
      case 2: if (!(n = Count(cell))) return std::nullopt; game.Seconds = static_cast<long>(*n); break;
      case 3: if (cell.empty()) return std::nullopt; game.Skill = cell; break;
      case 4: if (!(n = Count(cell)) || *n < 1) return std::nullopt; game.StartLevel = static_cast<int>(*n); break;
      case 5: if (!(n = Count(cell)) || *n < 1) return std::nullopt; game.FinalLevel = static_cast<int>(*n); break;
      // A score is a single's whole part: up to 15 digits stay exact.
      case 6: if (!(n = Count(cell, 15))) return std::nullopt; game.Score = static_cast<long>(*n); break;
      case 7: wpms = cell; break;
      case 8: errors = cell; break;
      default:
        // A key's bar, 0 to 10 cells, or empty for none.
        if (cell.empty()) break;
        if (!(n = Count(cell, 2)) || *n > 10) return std::nullopt;
        if (role >= static_cast<int>(kFixedCount))
          game.Responses[static_cast<size_t>(role) - kFixedCount] = static_cast<int>(*n);
    }
  }
  const std::vector<std::string_view> wpm = wpms.empty() ? std::vector<std::string_view>() : Split(wpms, ' ');
  const std::vector<std::string_view> error = errors.empty() ? std::vector<std::string_view>() : Split(errors, ' ');
  if (wpm.size() != error.size()) return std::nullopt;
  for (size_t r = 0; r < wpm.size(); ++r) {
    const auto w = Count(wpm[r]);
    const auto e = Percent(error[r]);
    if (!w || !e) return std::nullopt;
    game.Races.push_back({static_cast<int>(*w), *e});
  }
  return game;
}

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

namespace {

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

}  // namespace

ParsedHistory ParseHistory(std::string_view text) {
  ParsedHistory parsed;
  const FileHeader header(text);
  const Columns columns(header.Names);
  parsed.Skipped = static_cast<int>(ForEachKeptLine(text, header.InFile, kHistoryGames, [&](std::string_view line) {
    HistoryEntry entry{ReadGame(Split(line, '\t'), columns), std::string(line)};
    ++(entry.Game ? parsed.Games : parsed.Damaged);
    parsed.Entries.push_back(std::move(entry));
  }));
  return parsed;
}

namespace {

// A JSON string of UTF-8 text (the key names are "\"" and "\\" among others).
std::string Quoted(std::string_view text) {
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

}  // namespace

std::string HistoryJson(std::string_view text) {
  const ParsedHistory parsed = ParseHistory(text);
  std::vector<std::string> names;
  for (int j = 1; j <= Keys.KeyCount; ++j) names.push_back(Quoted(keyboard::KeyTextUtf8(j)));
  std::string json = "{\"keys\":[";
  for (size_t k = 0; k < names.size(); ++k) json += (k ? "," : "") + names[k];
  json += "],\"games\":[";
  bool first = true;
  for (const HistoryEntry& entry : parsed.Entries) {
    if (!entry.Game) continue;
    const GameLine& g = *entry.Game;
    json += first ? "" : ",";
    first = false;
    json += "{\"date\":" + Quoted(g.Date) + ",\"time\":" + Quoted(g.Time) + ",\"seconds\":" +
            std::to_string(g.Seconds) + ",\"score\":" + std::to_string(g.Score) + ",\"races\":[";
    for (size_t r = 0; r < g.Races.size(); ++r) json += (r ? "," : "") + std::to_string(g.Races[r].Wpm);
    json += "],\"errors\":[";
    for (size_t r = 0; r < g.Races.size(); ++r) {
      const std::string shown = Shown(g.Races[r].ErrorPercent);
      json += (r ? "," : "") + (shown[0] == '.' ? "0" + shown : shown);
    }
    json += "],\"responses\":{";
    bool firstKey = true;
    for (size_t k = 0; k < g.Responses.size() && k < names.size(); ++k) {
      if (g.Responses[k] < 0) continue;
      json += (firstKey ? "" : ",") + names[k] + ":" + std::to_string(g.Responses[k]);
      firstKey = false;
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
  // hand-edited file, or another version's keys) each game is written in
  // this one's columns, the player's own columns after them, and a line
  // that is not a game as it was.
  const bool same = !file.InFile || FirstLine(current) == header;
  std::string text = header + "\n";
  ForEachKeptLine(current, file.InFile, kHistoryGames - 1, [&](std::string_view old) {
    if (same) {
      text.append(old).append("\n");
      return;
    }
    const std::vector<std::string_view> cells = Split(old, '\t');
    const std::optional<GameLine> game = ReadGame(cells, columns);
    if (!game) {
      text.append(old).append("\n");
      return;
    }
    text += FormatGameLine(*game);
    for (size_t c : columns.Kept) text.append("\t").append(cells[c]);
    text += "\n";
  });
  text += line + std::string(columns.Kept.size(), '\t') + "\n";
  return text;
}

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
  game.Seconds = std::max<long>(0, std::lround(static_cast<double>(console::Host().Now() - History.BeganAt) / 1e6));
  game.Skill = G.SkillName;
  game.StartLevel = History.StartLevel;
  game.FinalLevel = game::LevelNumber();
  game.Score = std::max<long>(0, std::lround(G.Score));
  game.Races = History.Races;
  game.Responses.assign(static_cast<size_t>(Keys.KeyCount), -1);
  for (int j = 1; j <= std::min<int>(G.KeysInPlay, Keys.KeyCount); ++j)
    if (G.KeyHits[j] != 0) game.Responses[static_cast<size_t>(j - 1)] = BarCells(j);
  return game;
}

std::string RecordGame() {
  const std::string name = HistoryFileName();
  const std::string line = FormatGameLine(ThisGame());
  // Held from the read to the rename: a game that ends meanwhile in the same
  // folder waits, then appends to this one's file.
  const platform::DirectoryLock lock(name);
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
  if (!read.bytes && read.refused.empty() && std::filesystem::exists(std::filesystem::symlink_status(name, error)))
    return "cannot add this game to " + name + ": it cannot be read, and is left as it is";
  const std::string current = read.bytes.value_or("");
  if (current.size() > kHistoryFileLimit)
    return "cannot add this game to " + name + ": it is larger than any history of the game, and is left as it is";
  const std::string reason = platform::ReplaceFile(name, AppendGameLine(current, line));
  return reason.empty() ? "" : "cannot add this game to the history in " + name + ": " + reason;
}

}  // namespace ff::records
