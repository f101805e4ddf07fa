// fingerfall --progress over histories of 10, 1,000 and 5,000 games (the
// most a history keeps): the reading of the file's text, the figures and
// the report, as the program makes them once the file is in memory. Every
// game has all 64 keys of the layout in play, with their times and counts,
// and three races: the widest lines the game writes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "keyboard/key_table.h"
#include "records/history.h"
#include "shell/progress_report.h"

namespace {

using ff::records::FormatGameLine;
using ff::records::GameLine;

std::string History(int games) {
  ff::keyboard::BuildKeyTable(0);
  std::string text = ff::records::HistoryHeader() + "\n";
  for (int g = 0; g < games; ++g) {
    GameLine game;
    // Four games a day from 2020 on.
    const int day = g / 4;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + day / 336, 1 + day / 28 % 12, 1 + day % 28);
    std::snprintf(time, sizeof time, "%02d:%02d:00", 8 + g % 4 * 3, g % 60);
    game.Date = date;
    game.Time = time;
    game.Seconds = 600 + g % 300;
    game.Skill = g % 3 == 0 ? "Intermediate" : "Beginner";
    game.StartLevel = 1;
    game.FinalLevel = 32;
    game.Score = 100000 + g;
    game.Races = {{20 + g % 10, 2.5f}, {24 + g % 10, 0.7f}, {28 + g % 10, 12}};
    game.PerKey.resize(64);
    for (int k = 0; k < 64; ++k)
      game.PerKey[static_cast<size_t>(k)] = {(g + k) % 11, 350 + (g * 7 + k * 13) % 600, 5 + (g + k) % 9, (g + k) % 3,
                                             (g * k) % 4};
    text += FormatGameLine(game) + "\n";
  }
  return text;
}

void Report(benchmark::State& state, bool all) {
  const std::string text = History(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string report = ff::shell::ProgressReport(0, {{"bench", text}}, {all, "2026-06-01"}, true);
    bytes = report.size();
    benchmark::DoNotOptimize(report.data());
  }
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["report_bytes"] = static_cast<double>(bytes);
}

// The default report (80 by 25), and the one of --all.
void BM_ProgressReport(benchmark::State& state) { Report(state, false); }
BENCHMARK(BM_ProgressReport)->ArgName("games")->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ProgressReportAll(benchmark::State& state) { Report(state, true); }
BENCHMARK(BM_ProgressReportAll)->ArgName("games")->Arg(5000)->Unit(benchmark::kMillisecond);

// The reading alone, of which the report is made.
void BM_ParseHistory(benchmark::State& state) {
  const std::string text = History(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const ff::records::ParsedHistory parsed = ff::records::ParseHistory(text);
    benchmark::DoNotOptimize(parsed.Games);
  }
}
BENCHMARK(BM_ParseHistory)->ArgName("games")->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
