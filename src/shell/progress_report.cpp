#include "shell/progress_report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "keyboard/key_table.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/file_store.h"
#include "records/data_files.h"
#include "records/history.h"
#include "shell/startup.h"
#include "state/globals.h"

namespace ff::shell {
namespace {

using records::GameLine;

// The games a one-line chart shows at most, and the games a key's trend
// looks back over.
constexpr size_t kChartGames = 60;
constexpr size_t kTrendGames = 10;
constexpr size_t kSlowestKeys = 5;
// The change of a key's average bar, in cells, that counts as a trend.
constexpr double kTrendStep = 0.5;

constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

struct Paint {
  bool on = false;
  std::string operator()(const char* code, const std::string& text) const {
    return on ? std::string("\x1b[") + code + "m" + text + "\x1b[0m" : text;
  }
};

// A block for value v of a scale from 0 to top.
std::string Block(double v, double top) {
  const int step = top > 0 ? static_cast<int>(std::lround(std::clamp(v / top, 0.0, 1.0) * 7)) : 0;
  return kBlocks[step];
}

std::string Spark(const std::vector<int>& values, double top) {
  std::string line;
  for (int v : values) line += Block(v, top);
  return line;
}

double Mean(std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
  double sum = 0;
  for (auto it = from; it != to; ++it) sum += *it;
  return to == from ? 0 : sum / static_cast<double>(to - from);
}

std::string Fixed(double v, int places) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

std::string Duration(long seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  const long minutes = (seconds + 30) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string Plural(long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string PadRight(const std::string& text, size_t columns, size_t shown) {
  return text + std::string(shown < columns ? columns - shown : 0, ' ');
}

// A key as the report names it: its character, as the keyboard shows it.
std::string KeyName(int j) { return keyboard::KeyTextUtf8(j); }

}  // namespace

bool ColourWanted(bool isTerminal, const char* term, const char* noColor) {
  if (!isTerminal || (noColor && noColor[0] != '\0')) return false;
  return term && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

std::string ProgressReport(int layoutNumber, const std::vector<HistoryFile>& files, bool colour) {
  keyboard::BuildKeyTable(layoutNumber);
  const Paint paint{colour};
  const std::string layout(keyboard::LayoutOf(layoutNumber).Name);
  std::vector<GameLine> games;
  std::string out;
  std::string read;
  int damaged = 0, skipped = 0;
  for (const HistoryFile& file : files) {
    records::ParsedHistory parsed = records::ParseHistory(file.text);
    for (records::HistoryEntry& entry : parsed.Entries)
      if (entry.Game) games.push_back(std::move(*entry.Game));
    damaged += parsed.Damaged;
    skipped += parsed.Skipped;
    read += "  " + file.shownPath + " (" + Plural(parsed.Games, "game", "games") + ")\n";
  }
  // Two folders' games, in the order they were played.
  std::stable_sort(games.begin(), games.end(), [](const GameLine& a, const GameLine& b) {
    return a.Date + a.Time < b.Date + b.Time;
  });
  out += paint("1", "Fingerfall progress on the " + layout + " layout") + "\n";
  out += "Read from:\n" + read;
  if (damaged > 0) out += Plural(damaged, "damaged line", "damaged lines") + " skipped.\n";
  if (skipped > 0)
    out += Plural(skipped, "older line", "older lines") + " not read: a history keeps its last " +
           std::to_string(records::kHistoryGames) + " games.\n";
  if (games.empty()) {
    out += "No games on the " + layout + " layout yet: play one, and its response chart is kept here.\n";
    return out;
  }
  long seconds = 0;
  for (const GameLine& g : games) seconds += g.Seconds;
  out += Plural(static_cast<long>(games.size()), "game", "games") + ", " + Duration(seconds) + " played, " +
         games.front().Date + (games.front().Date == games.back().Date ? "" : " to " + games.back().Date) + ".\n\n";

  // Race speed: the best race of each game that had one.
  std::vector<int> wpm;
  for (const GameLine& g : games) {
    if (g.Races.empty()) continue;
    int best = 0;
    for (const records::RaceResult& race : g.Races) best = std::max(best, race.Wpm);
    wpm.push_back(best);
  }
  if (wpm.empty()) {
    out += paint("1", "Race WPM") + ": no bonus race yet (every fourth level ends in one).\n";
  } else {
    const int best = *std::max_element(wpm.begin(), wpm.end());
    const size_t from = wpm.size() > kChartGames ? wpm.size() - kChartGames : 0;
    const std::vector<int> shown(wpm.begin() + static_cast<long>(from), wpm.end());
    out += paint("1", "Race WPM") + ", the best race of each game (" +
           (from > 0 ? "the last " + std::to_string(shown.size()) + " of " : "") +
           Plural(static_cast<long>(wpm.size()), "game", "games") + " with a race):\n";
    out += "  " + paint("36", Spark(shown, best)) + "  first " + std::to_string(wpm.front()) + ", latest " +
           std::to_string(wpm.back()) + ", best " + std::to_string(best) + "\n";
  }

  // Each key's own games: those where the chart had a bar for it.
  struct KeyRow {
    int key;
    std::vector<int> figures;
  };
  std::vector<KeyRow> rows;
  int unplayed = 0;
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    KeyRow row{j, {}};
    for (const GameLine& g : games) {
      const int v = g.Responses[static_cast<size_t>(j - 1)];
      if (v >= 0) row.figures.push_back(v);
    }
    if (row.figures.empty()) {
      ++unplayed;
      continue;
    }
    rows.push_back(std::move(row));
  }
  out += "\n" + paint("1", "Response per key") + ", its bar on the chart: 0 (worse) to 10 (better).\n";
  out += "  key  latest  last 10 games  trend\n";
  std::vector<std::pair<double, int>> slowest;
  for (const KeyRow& row : rows) {
    const auto end = row.figures.end();
    const auto from = row.figures.size() > kTrendGames ? end - kTrendGames : row.figures.begin();
    const std::vector<int> recent(from, end);
    slowest.push_back({Mean(recent.begin(), recent.end()), row.key});
    std::string trend;
    if (recent.size() >= 2) {
      const auto half = recent.begin() + static_cast<long>(recent.size() / 2);
      const double change = Mean(half, recent.end()) - Mean(recent.begin(), half);
      trend = change >= kTrendStep    ? paint("32", "↑ faster")
              : change <= -kTrendStep ? paint("31", "↓ slower")
                                      : "→ steady";
    } else {
      trend = "(one game)";
    }
    char latest[16];
    std::snprintf(latest, sizeof latest, "%6d", recent.back());
    out += "  " + PadRight(KeyName(row.key), 5, 1) + latest + "  " +
           PadRight(paint("36", Spark(recent, 10)), kTrendGames + 5, recent.size()) + trend + "\n";
  }
  if (unplayed > 0) out += "  (" + Plural(unplayed, "key", "keys") + " of the layout not played yet)\n";
  std::stable_sort(slowest.begin(), slowest.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string names;
  for (size_t i = 0; i < std::min(kSlowestKeys, slowest.size()); ++i)
    names += (i == 0 ? "  " : ", ") + paint("1", KeyName(slowest[i].second)) + " " + Fixed(slowest[i].first, 1);
  out += "\n" + paint("1", "Slowest keys") + " lately, by their average over the last 10 games:\n" + names + "\n";
  return out;
}

namespace {

// Where the report calls a path: the home folder as ~.
std::string Shown(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string h = home ? home : "";
  if (h.size() > 1 && path.rfind(h + "/", 0) == 0) return "~" + path.substr(h.size());
  return path;
}

// The layout a stored options file keeps, or nothing.
std::optional<int16_t> StoredLayout(const std::string& path) {
  const auto read = platform::ReadFileBytes(path, records::kOptionsFileSize, false, platform::LinkRule::OwnOnly);
  if (!read.bytes || read.bytes->size() < 2) return std::nullopt;
  const int n = static_cast<uint8_t>((*read.bytes)[0]) | static_cast<uint8_t>((*read.bytes)[1]) << 8;
  return keyboard::LayoutExists(n) ? std::optional<int16_t>(static_cast<int16_t>(n)) : std::optional<int16_t>(0);
}

}  // namespace

int ShowProgress(std::optional<int16_t> layout) {
  NameDataFiles();
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const std::string dataDir = platform::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::vector<std::filesystem::path> folders;
  if (!error) folders.push_back(here);
  if (!dataDir.empty()) {
    std::error_code ignored;
    if (folders.empty() || !std::filesystem::equivalent(here, dataDir, ignored)) folders.emplace_back(dataDir);
  }
  if (!layout) {
    for (const auto& folder : folders)
      if ((layout = StoredLayout((folder / records::OptionsFileName()).string()))) break;
  }
  const int number = layout.value_or(0);
  const std::string name = records::HistoryFileName(number);
  std::vector<HistoryFile> files;
  std::string looked;
  for (const auto& folder : folders) {
    const std::string path = (folder / name).string();
    looked += (looked.empty() ? "" : " nor in ") + Shown(folder.string());
    const platform::FileRead read =
        platform::ReadFileBytes(path, records::kHistoryFileLimit, false, platform::LinkRule::OwnOnly);
    if (!read.refused.empty())
      std::fprintf(stderr, "fingerfall: %s was not read: %s%s\n", path.c_str(), read.refused.c_str(), records::kLinkRule);
    if (read.bytes) files.push_back({Shown(path), *read.bytes});
  }
  const bool colour = ColourWanted(isatty(STDOUT_FILENO), std::getenv("TERM"), std::getenv("NO_COLOR"));
  std::string text;
  if (files.empty()) {
    text = "No games on the " + std::string(keyboard::LayoutOf(number).Name) + " layout yet: no " + name + " in " +
           looked + ".\nEvery game played there adds a line to it at its response chart.\n";
  } else {
    text = ProgressReport(number, files, colour);
  }
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "fingerfall: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace ff::shell
