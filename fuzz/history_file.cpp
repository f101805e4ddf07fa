// The history (fingerfall-history-us.tsv) is text a player opens in a
// spreadsheet and saves back, or edits by hand. Any bytes must read without
// harm, every line counted as a game or as damaged, and a game appended to
// them must read back as the last game with every game before it kept.
//
// Input: the file's bytes; its first byte also picks the layout.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "keyboard/key_table.h"
#include "records/history.h"

using namespace ff::records;

namespace {

bool SameGame(const GameLine& a, const GameLine& b) {
  if (a.Date != b.Date || a.Time != b.Time || a.Seconds != b.Seconds || a.Skill != b.Skill ||
      a.StartLevel != b.StartLevel || a.FinalLevel != b.FinalLevel || a.Score != b.Score ||
      a.Version != b.Version || a.PerKey != b.PerKey || a.Races.size() != b.Races.size())
    return false;
  for (size_t r = 0; r < a.Races.size(); ++r)
    if (a.Races[r].Wpm != b.Races[r].Wpm || a.Races[r].ErrorPercent != b.Races[r].ErrorPercent) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshMachine machine;
  ff::keyboard::BuildKeyTable(size > 0 ? data[0] % ff::keyboard::kLayoutCount : 0);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const ParsedHistory parsed = ParseHistory(bytes);
  FF_CHECK(parsed.Games + parsed.Damaged == static_cast<int>(parsed.Entries.size()));
  for (const HistoryEntry& entry : parsed.Entries) {
    if (!entry.Game) continue;
    FF_CHECK(entry.Game->PerKey.size() == static_cast<size_t>(ff::Keys.KeyCount));
    for (const KeyResult& k : entry.Game->PerKey) {
      FF_CHECK(k.Bar >= -1 && k.Bar <= 10);
      FF_CHECK(k.Ms >= -1 && k.Shot >= -1 && k.Landed >= -1 && k.Wrong >= -1);
    }
  }

  // The history taken together with itself (two tabs that hold the same
  // file) gains nothing, and loses none of its lines that are games.
  const MergedHistory self = MergeHistories(bytes, bytes);
  FF_CHECK(self.Added == 0 && self.Damaged == parsed.Damaged);
  FF_CHECK(ParseHistory(self.Text).Games >= std::min(parsed.Games, 1));

  // A game appended: the file under the game's header, its last line this
  // game, and every game read before still there (bar the oldest, once
  // 5,000 are kept), in the same order.
  GameLine game;
  game.Date = "2026-01-02";
  game.Time = "03:04:05";
  game.Seconds = 67;
  game.Skill = "Advanced";
  game.StartLevel = 3;
  game.FinalLevel = 9;
  game.Score = 123456;
  game.Races = {{41, 2.5f}, {0, 100}};
  game.PerKey.assign(static_cast<size_t>(ff::Keys.KeyCount), KeyResult{0, -1, 0, 0, 0});
  game.PerKey[0] = {10, 412, 12, 1, 3};
  game.PerKey.back() = {0, -1, 0, 4, 0};
  const std::string appended = AppendGameLine(bytes, FormatGameLine(game));
  // Under the game's header, a player's own columns after it.
  FF_CHECK(appended.rfind(HistoryHeader(), 0) == 0);
  const ParsedHistory after = ParseHistory(appended);
  FF_CHECK(!after.Entries.empty() && after.Entries.back().Game && SameGame(*after.Entries.back().Game, game));
  std::vector<const GameLine*> before, kept;
  for (const HistoryEntry& e : parsed.Entries)
    if (e.Game) before.push_back(&*e.Game);
  for (size_t i = 0; i + 1 < after.Entries.size(); ++i)
    if (after.Entries[i].Game) kept.push_back(&*after.Entries[i].Game);
  FF_CHECK(after.Entries.size() <= kHistoryGames);
  // A damaged line may read as a game afterwards (one that failed only
  // because the file's header was damaged reads under the game's header),
  // so the games before are among those after, in order.
  if (parsed.Entries.size() < kHistoryGames) {
    size_t k = 0;
    for (const GameLine* game : before) {
      while (k < kept.size() && !SameGame(*kept[k], *game)) ++k;
      FF_CHECK(k < kept.size());
      ++k;
    }
  }
  return 0;
}
