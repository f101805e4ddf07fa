/*
 * Reads the stored game histories of one keyboard layout and turns them into a progress report for
 * a terminal or as JSON. ShowProgress settles the layout, collects the history files and prints;
 * MakeProgress parses them, merges their games by start and lets each part append lines to one
 * Writer. The figures of the keys are worked out once and shared by the keyboard, the advice and
 * the full table. The lines hold text with an ink rather than escape codes, so ReportText and
 * ProgressJson can render the same result. The key table must be built before any figures, as its
 * key count sizes them.
 */
#include "shell/progress_report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "keyboard/key_table.h"
#include "platform/data_dir.h"
#include "platform/file_store.h"
#include "platform/os_clock.h"
#include "records/data_files.h"
#include "records/history.h"
#include "shell/startup.h"
#include "state/globals.h"

namespace ff::shell {
namespace {

using records::GameLine;
using records::KeyResult;
using Days = std::chrono::sys_days;

// A key's figures are taken over its last 10 games that kept them.
constexpr size_t kRecentGames = 10;
// No trend, no "practise next" and no "known" from fewer games or bombs of
// a key than these: a few bombs say nothing of a key.
constexpr int kFewestGames = 5;
constexpr int64_t kFewestBombs = 10;
// The change of a key's mean response, newer half against older, that
// counts as a trend.
constexpr double kTrendStep = 0.05;
// The keyboard's colours: the upper ends (exclusive) of the first four
// bands of mean response, in milliseconds; the fifth is the rest.
constexpr int kBandTop[] = {400, 550, 700, 850};
// A key is known, for the suggested starting level, once it is in the first
// three bands and typed this accurately.
constexpr int kKnownMs = 700;
constexpr double kKnownAccuracy = 0.9;
constexpr int kCalendarWeeks = 4;
constexpr size_t kSparkRaces = 40;
constexpr size_t kPractiseKeys = 5;
// The races at which an accuracy counts as a personal best.
constexpr int kBestAccuracyWpm = 30;

// Eight heights, indexed 0 to 7. Each takes one column but several bytes, so widths must be
// counted in bars and not by string size.
constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by KeyFigures::Band, so there must be one ink more than there are limits in kBandTop.
constexpr Ink kBands[] = {Ink::Band1, Ink::Band2, Ink::Band3, Ink::Band4, Ink::Band5};

// ---- Text ----

std::string Fixed(double v, int places) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// Pads by bytes and cuts at 63 characters, so it suits short ASCII text; key names go through
// PadLeft and PadRight instead.
std::string Padded(const std::string& text, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*s", width, text.c_str());
  return buf;
}

// Minutes are rounded to the nearest before the form is chosen: 90 s gives "2 min", and 3570 s
// rounds to 60 minutes and so gives "1 h 0 min", not "60 min".
std::string Duration(int64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  const int64_t minutes = (seconds + 30) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string Plural(int64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An error figure as the race's result line shows it.
std::string ErrorText(float percent) {
  // Rounding comes before the test for a whole number, so 1.96 becomes 2.0 and prints as "2",
  // while 2.54 prints as "2.5".
  const double tenths = std::round(percent * 10.0) / 10.0;
  return Fixed(tenths, tenths == std::floor(tenths) ? 0 : 1);
}

std::string Percent(double fraction) { return std::to_string(static_cast<int>(std::floor(fraction * 100 + 0.5))) + "%"; }

// A response time in few characters: "512ms", "1.2s".
std::string ShortMs(double ms) {
  // The unit is chosen from the rounded value: 999.6 counts as 1000 and prints as "1.0s", not
  // "1000ms".
  const long rounded = std::lround(ms);
  return rounded < 1000 ? std::to_string(rounded) + "ms" : Fixed(ms / 1000.0, 1) + "s";
}

// Collects the report as lines of inked runs. Put extends the last line, Text starts a new one,
// and a line left without runs prints as a blank line.
struct Writer {
  std::vector<ReportLine> lines;
  ReportLine& Line() { return lines.emplace_back(); }
  void Put(const std::string& text, Ink ink = Ink::Plain) {
    // back() on an empty vector is undefined, so the first Put opens a line itself.
    if (lines.empty()) Line();
    lines.back().push_back({text, ink});
  }
  void Text(const std::string& text, Ink ink = Ink::Plain) {
    Line();
    Put(text, ink);
  }
  void Blank() { Line(); }
};

// Names separated by blanks, as many as fit in `room` columns, and how many
// more there were.
std::string NamesIn(const std::vector<std::string>& names, size_t room) {
  std::string text;
  for (size_t shown = 0; shown < names.size(); ++shown) {
    // Counts the current name among those left out, because this is the text that is returned if
    // that name does not fit. Each name is accepted only if this remainder would still fit after
    // it, so the cut never overruns the room. With 30 one-letter names and room 26, six names take
    // 11 columns and " (and 24 more)" takes 14; a seventh would make 27. The last name needs no
    // such reserve.
    const std::string rest = " (and " + std::to_string(names.size() - shown) + " more)";
    const size_t after = text.size() + (text.empty() ? 0 : 1) + names[shown].size();
    if (after + (shown + 1 < names.size() ? rest.size() : 0) > room) return text + rest;
    text += (text.empty() ? "" : " ") + names[shown];
  }
  return text;
}

// ---- Days ----

std::optional<Days> DayOf(const std::string& date) {
  // Expects a four-digit year, then month and day at fixed places. Text that is not a number reads
  // as 0, which is no valid month or day, and a day such as 30 February is refused by ok().
  if (date.size() != 10) return std::nullopt;
  const int y = std::atoi(date.substr(0, 4).c_str()), m = std::atoi(date.substr(5, 2).c_str()),
            d = std::atoi(date.substr(8, 2).c_str());
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return Days(ymd);
}

std::string DateText(Days day) {
  const std::chrono::year_month_day ymd(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

// ---- Each key's figures ----

struct KeyFigures {
  // The 1-based place in the key table; the vector of figures holds key j at index j - 1.
  int key = 0;
  int games = 0;      // games in which it had a bomb, or a bar
  // The bar of the newest game that has one; -1 means that no game does.
  int latestBar = -1;
  // Over its last kRecentGames games that kept its counts and had a bomb of it.
  int recentGames = 0;
  int64_t shot = 0, landed = 0, wrong = 0;
  // Stays -1 when no shot has a time. Users of the figure test for >= 0 before they show it.
  double ms = -1;     // mean response of those bombs shot
  int trend = 0;      // 1 faster, -1 slower, 0 steady
  bool hasTrend = false;

  int64_t Bombs() const { return shot + landed; }
  // Wrong keys count against a key as landed bombs do: 45 shot, 3 landed and 2 wrong give 45 / 50
  // = 0.9. Nothing typed gives -1, which must not be shown as a percentage.
  double Accuracy() const {
    const int64_t typed = shot + landed + wrong;
    return typed > 0 ? static_cast<double>(shot) / static_cast<double>(typed) : -1;
  }
  // The gate for trends, practice advice and known keys. The test of ms also guarantees at least
  // one timed shot, so the accuracy is then above 0.
  bool Enough() const { return recentGames >= kFewestGames && Bombs() >= kFewestBombs && ms >= 0; }
  bool Known() const { return Enough() && ms < kKnownMs && Accuracy() >= kKnownAccuracy; }
  // Gives 0 to 4, with each limit belonging to the band above it: 399 is band 0, 400 is band 1 and
  // 850 is band 4. Ask only when ms >= 0, since -1 would pass for the fastest band.
  int Band() const {
    int band = 0;
    while (band < 4 && ms >= kBandTop[band]) ++band;
    return band;
  }
};

// True only for a game with at least one bomb of the key. The separate sign tests matter because
// -1 and 5 would still add up to more than 0.
bool HasCounts(const KeyResult& k) { return k.Shot + k.Landed > 0 && k.Shot >= 0 && k.Landed >= 0; }

// The mean response of games [from, to) of a key's, weighted by its shots.
double MeanMs(const std::vector<const KeyResult*>& games, size_t from, size_t to) {
  // Weighting keeps a game with few shots from counting as much as a long one: 10 shots at 400 ms
  // and 30 at 600 ms give 22000 / 40 = 550, not 500. Games without a time are passed over, and a
  // range without timed shots gives -1.
  double sum = 0;
  int64_t shots = 0;
  for (size_t i = from; i < to; ++i)
    if (games[i]->Ms >= 0 && games[i]->Shot > 0) {
      sum += static_cast<double>(games[i]->Ms) * static_cast<double>(games[i]->Shot);
      shots += games[i]->Shot;
    }
  return shots > 0 ? sum / static_cast<double>(shots) : -1;
}

// Expects the games oldest first and each PerKey to cover the whole key table, which it indexes
// without a check.
std::vector<KeyFigures> FiguresOfKeys(const std::vector<const GameLine*>& games) {
  std::vector<KeyFigures> keys(static_cast<size_t>(Keys.KeyCount));
  std::vector<const KeyResult*> recent;
  for (int j = 1; j <= Keys.KeyCount; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    KeyFigures& f = keys[k];
    f.key = j;
    recent.clear();
    // Going from newest to oldest makes the first bar met the latest and the first ten counted
    // games the most recent. The loop does not stop at ten, since f.games covers all games.
    for (auto g = games.rbegin(); g != games.rend(); ++g) {
      const KeyResult& r = (*g)->PerKey[k];
      if (r.Bar < 0 && !HasCounts(r)) continue;
      ++f.games;
      if (f.latestBar < 0 && r.Bar >= 0) f.latestBar = r.Bar;
      if (HasCounts(r) && recent.size() < kRecentGames) recent.push_back(&r);
    }
    // MeanMs is asked below for the front half as the older one, so the order has to be turned
    // back.
    std::reverse(recent.begin(), recent.end());  // oldest first
    f.recentGames = static_cast<int>(recent.size());
    for (const KeyResult* r : recent) {
      f.shot += r->Shot;
      f.landed += r->Landed;
      // A negative count of wrong keys adds nothing, so it cannot lower the sum of the other
      // games.
      f.wrong += std::max(0, r->Wrong);
    }
    f.ms = MeanMs(recent, 0, recent.size());
    if (f.Enough()) {
      // With an odd number of games the newer half gets the extra one: 5 games split into 2 and 3.
      const double older = MeanMs(recent, 0, recent.size() / 2), newer = MeanMs(recent, recent.size() / 2, recent.size());
      // A half without timed shots has a mean of -1; no trend is then claimed, even though the key
      // has enough games.
      if (older > 0 && newer >= 0) {
        f.hasTrend = true;
        // With an older mean of 500 ms, a newer one of 470 is faster (1), 530 is slower (-1) and
        // 490 is steady (0).
        f.trend = newer <= older * (1 - kTrendStep) ? 1 : newer >= older * (1 + kTrendStep) ? -1 : 0;
      }
    }
  }
  return keys;
}

// Slowest first: the time a key costs, its response over its accuracy.
std::vector<const KeyFigures*> PractiseNext(const std::vector<KeyFigures>& keys) {
  // The result points into `keys`, so that vector must outlive it and stay unchanged.
  std::vector<const KeyFigures*> ranked;
  for (const KeyFigures& f : keys)
    if (f.Enough()) ranked.push_back(&f);
  // A key at 600 ms and 75% accuracy costs 800 and ranks above one at 700 ms without errors. The
  // floor of 0.01 limits the cost of a key that is hardly ever hit.
  const auto cost = [](const KeyFigures* f) { return f->ms / std::max(f->Accuracy(), 0.01); };
  // The stable sort leaves keys of equal cost in learning order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](const KeyFigures* a, const KeyFigures* b) { return cost(a) > cost(b); });
  if (ranked.size() > kPractiseKeys) ranked.resize(kPractiseKeys);
  return ranked;
}

// ---- The parts of the report ----

void TimePart(Writer& out, const std::vector<const GameLine*>& games, const std::string& todayText) {
  // Ordered by day, which the search for runs below relies on. Several games of one day add up in
  // one entry.
  std::map<Days, int64_t> seconds;
  int64_t total = 0;
  for (const GameLine* g : games) {
    total += g->Seconds;
    // A game whose date cannot be read still counts in the total, but in no day and no run.
    if (const auto day = DayOf(g->Date)) seconds[*day] += g->Seconds;
  }
  // Without a usable date from the caller, the latest day played stands in for today.
  Days today = seconds.empty() ? Days{} : seconds.rbegin()->first;
  if (const auto given = DayOf(todayText)) today = *given;
  // Days in a row: up to today, or to yesterday while today has no game yet.
  int run = 0, best = 0, current = 0;
  Days last{};
  for (const auto& [day, s] : seconds) {
    // The test of run > 0 keeps the first day from being compared with the initial value of
    // `last`, which is a real date too.
    run = (run > 0 && day == last + std::chrono::days{1}) ? run + 1 : 1;
    best = std::max(best, run);
    last = day;
  }
  // After the loop `run` is the run that ends on the last day played. Games on Monday to Wednesday
  // still show 3 days in a row on Thursday, but none on Friday.
  if (!seconds.empty() && (last == today || last + std::chrono::days{1} == today)) current = run;
  out.Line();
  out.Put("Time played:", Ink::Bold);
  out.Put(" " + Duration(total) + " on " + Plural(static_cast<int64_t>(seconds.size()), "day", "days") +
          ", pauses not counted.");
  out.Text("           Mo  Tu  We  Th  Fr  Sa  Su", Ink::Dim);
  // Beside the weeks: the days in a row, the best run.
  std::vector<std::string> notes = {"minutes a day"};
  if (current > 0) notes.push_back(Plural(current, "day", "days") + " in a row");
  else if (!seconds.empty()) notes.push_back("last played " + DateText(last));
  // One note goes beside each week row, so there may be at most kCalendarWeeks notes; further ones
  // would not be shown.
  notes.push_back("best run: " + Plural(best, "day", "days"));
  // The weeks from Monday, the last one today's.
  const unsigned weekday = std::chrono::weekday(today).iso_encoding();  // 1 Monday
  // Goes back to this week's Monday and then three weeks more: on a Wednesday (3) that is 2 days
  // and 3 weeks.
  const Days monday = today - std::chrono::days{weekday - 1} - std::chrono::weeks{kCalendarWeeks - 1};
  for (int w = 0; w < kCalendarWeeks; ++w) {
    const Days from = monday + std::chrono::weeks{w};
    const std::chrono::year_month_day ymd(from);
    char label[16];
    std::snprintf(label, sizeof label, "  %s %2u ", kMonths[static_cast<unsigned>(ymd.month()) - 1],
                  static_cast<unsigned>(ymd.day()));
    out.Line();
    out.Put(label, Ink::Dim);
    int shown = 0;
    for (; shown < 7; ++shown) {
      const Days day = from + std::chrono::days{shown};
      // Days still to come get no cell; `shown` keeps the number of cells written for the padding
      // below.
      if (day > today) break;
      const auto found = seconds.find(day);
      if (found == seconds.end()) {
        out.Put("   ·", Ink::Dim);
        continue;
      }
      // Over 999 minutes (a history that says so) in hours, to keep the
      // blank between two days.
      const int64_t minutes = std::max<int64_t>(1, (found->second + 30) / 60);
      // Any day played shows at least 1. 1000 minutes become (1000 + 30) / 60 = "17h", and the cap
      // of 99 keeps the text to three characters in its four columns.
      const std::string cell =
          minutes <= 999 ? std::to_string(minutes) : std::to_string(std::min<int64_t>(99, (minutes + 30) / 60)) + "h";
      out.Put(Padded(cell, 4), Ink::Spark);
    }
    // Each missing day is made up with four blanks, and four more form the gap, so the notes line
    // up beside a week that is not over.
    if (static_cast<size_t>(w) < notes.size())
      out.Put(std::string(static_cast<size_t>(4 * (7 - shown) + 4), ' ') + notes[static_cast<size_t>(w)]);
  }
}

void RacesPart(Writer& out, const std::vector<const GameLine*>& games, std::vector<RacePoint>& races) {
  // Fills the caller's list, which the full race table and the JSON use later. The games come
  // sorted, so races.back() is the latest race.
  for (const GameLine* g : games)
    for (const records::RaceResult& r : g->Races) races.push_back({g->Date, g->Time, r.Wpm, r.ErrorPercent});
  out.Line();
  out.Put("Races:", Ink::Bold);
  if (races.empty()) {
    out.Put(" none yet (every fourth level ends in one).");
  } else {
    int best = 0;
    for (const RacePoint& r : races) best = std::max(best, r.wpm);
    // As many of the latest races as fit the line.
    const std::string latest = " latest " + std::to_string(races.back().wpm) + " at " +
                               ErrorText(races.back().errorPercent) + "% errors";
    size_t shown = std::min(races.size(), kSparkRaces);
    std::string counted;
    // Takes away one bar at a time until the line fits 80 columns, with 7 allowed for the label.
    // The text is rebuilt in each pass because it names the number of bars, and so its length can
    // change as well.
    for (;; --shown) {
      counted = " " + std::to_string(races.size()) +
                (shown < races.size() ? ", the last " + std::to_string(shown) : "") + ", WPM ";
      if (7 + counted.size() + shown + latest.size() <= 80 || shown <= 1) break;
    }
    std::string spark;
    // Heights are relative to the best race of all, shown or not: at a best of 60, a race of 30
    // gives 0.5 * 7 = 3.5, rounded to index 4. A best of 0 draws the lowest block throughout and
    // avoids a division by zero.
    for (size_t i = races.size() - shown; i < races.size(); ++i)
      spark += kBlocks[best > 0 ? std::lround(std::clamp(races[i].wpm / static_cast<double>(best), 0.0, 1.0) * 7) : 0];
    out.Put(counted);
    out.Put(spark, Ink::Spark);
    out.Put(latest);
  }
  // Personal bests.
  out.Line();
  out.Put("Bests:", Ink::Bold);
  std::string bests;
  if (!races.empty()) {
    const RacePoint* fastest = &races.front();
    const RacePoint* accurate = nullptr;
    for (const RacePoint& r : races) {
      // Both comparisons are strict, so among equal results the earliest race keeps the record.
      if (r.wpm > fastest->wpm) fastest = &r;
      if (r.wpm >= kBestAccuracyWpm && (!accurate || r.errorPercent < accurate->errorPercent)) accurate = &r;
    }
    bests += " race " + std::to_string(fastest->wpm) + " WPM (" + fastest->date + "); ";
    bests += accurate ? ErrorText(100.0f - accurate->errorPercent) + "% accurate at " + std::to_string(accurate->wpm) +
                            " WPM (" + accurate->date + ")"
                      : "no race at " + std::to_string(kBestAccuracyWpm) + " WPM or more yet";
  } else {
    bests += " no race yet";
  }
  out.Put(bests);
  // The best score at each skill, the game's three first.
  std::vector<std::pair<std::string, int64_t>> scores = {{"Beginner", -1}, {"Intermediate", -1}, {"Advanced", -1}};
  for (const GameLine* g : games) {
    // A skill name other than the three is added behind them when first met, so its score is not
    // lost.
    auto it = std::find_if(scores.begin(), scores.end(), [&](const auto& s) { return s.first == g->Skill; });
    if (it == scores.end()) it = scores.insert(scores.end(), {g->Skill, -1});
    it->second = std::max(it->second, g->Score);
  }
  // The skills by their initials where the scores are too long for their names.
  std::string line, initials;
  for (const auto& [skill, score] : scores) {
    // Still -1 means that no game was played at this skill; a score of 0 is shown.
    if (score < 0) continue;
    line += (line.empty() ? " " : ", ") + skill + " " + std::to_string(score);
    initials += (initials.empty() ? " " : ", ") + skill.substr(0, 1) + " " + std::to_string(score);
  }
  if (12 + line.size() > 80) line = initials;
  out.Line();
  out.Put("Best scores:", Ink::Bold);
  out.Put(line);
}

// The layout's keyboard, its four rows as the game draws them, each key's
// cell its character, the band of its mean response and a mark when it is
// typed less accurately than it should be.
void KeyboardPart(Writer& out, const std::vector<KeyFigures>& keys) {
  out.Line();
  out.Put("Your keyboard:", Ink::Bold);
  // Without a single response time the drawing would say nothing, so one sentence replaces it.
  if (std::none_of(keys.begin(), keys.end(), [](const KeyFigures& f) { return f.ms >= 0; })) {
    out.Put(" no response times yet; each game of this version keeps them.");
    return;
  }
  out.Put(" each key's mean response and accuracy, its last 10 games.");
  for (int r = 0; r < 4; ++r) {
    ReportLine& line = out.Line();
    line.push_back({"  " + std::string(static_cast<size_t>(r), ' '), Ink::Plain});
    // The number of runs up to the last key cell; starting at 1 keeps the indent even in a row
    // without keys.
    size_t end = line.size();
    for (int c = 0; c < 13; ++c) {
      const char ch = keyboard::CellChar(r, c);
      // A place without a key takes four columns, as many as a one-column name, its two marks and
      // the separator, so the keys behind it stay in line.
      if (ch == ' ') {
        line.push_back({"    ", Ink::Plain});
        continue;
      }
      const std::string name = records::KeyNameOf(ch);
      const int j = keyboard::KeyIndexOfCode(static_cast<unsigned char>(ch));
      // A character on the keyboard that is not in the key table has no figures; it is drawn dim,
      // and the index j - 1 must not be used for it.
      if (j < 1) {
        line.push_back({name + "  ", Ink::Dim});
      } else {
        const KeyFigures& f = keys[static_cast<size_t>(j - 1)];
        if (f.ms < 0) {
          line.push_back({name + "· ", Ink::Dim});
        } else {
          const int band = f.Band();
          const bool poor = f.Accuracy() >= 0 && f.Accuracy() < kKnownAccuracy;
          line.push_back({name + std::to_string(band + 1) + (poor ? "!" : " "), kBands[band]});
        }
      }
      end = line.size();
      line.push_back({" ", Ink::Plain});
    }
    // Drops the separator and the empty places after the last key.
    line.resize(end);
    // No blanks at the end of a line where no colour shows them.
    Run& last = line.back();
    // When the text is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    if (last.ink == Ink::Dim || last.ink == Ink::Plain)
      last.text.erase(last.text.find_last_not_of(' ') + 1);
  }
  out.Line();
  out.Put("  ");
  // These texts repeat kBandTop by hand, as the lines around them repeat the 90% and the 10 games;
  // a changed constant has to be changed here too.
  const char* ranges[] = {"<400ms", "<550", "<700", "<850", "more"};
  for (int b = 0; b < 5; ++b) {
    out.Put(std::to_string(b + 1), kBands[b]);
    out.Put(" " + std::string(ranges[b]) + "  ");
  }
  out.Put("! <90% accurate  ·", Ink::Plain);
  out.Put(" no times yet");
}

void AdvicePart(Writer& out, const std::vector<KeyFigures>& keys) {
  std::vector<std::string> faster, slower;
  bool anyTrend = false;
  for (const KeyFigures& f : keys) {
    if (!f.hasTrend) continue;
    anyTrend = true;
    if (f.trend > 0) faster.push_back(records::KeyName(f.key));
    if (f.trend < 0) slower.push_back(records::KeyName(f.key));
  }
  out.Line();
  out.Put("Lately:", Ink::Bold);
  if (!anyTrend) {
    out.Put(" a key's trend shows after 5 games and 10 bombs of it.");
  } else if (faster.empty() && slower.empty()) {
    out.Put(" every key holds steady.");
  } else {
    if (!faster.empty()) {
      out.Put(" faster ");
      // The room keeps the line within 80 columns: 7 for the label, 8 for " faster " and 64 for
      // the names make 79, and with both lists 7 + 8 + 26 + 9 + 26 make 76.
      out.Put(NamesIn(faster, slower.empty() ? 64 : 26), Ink::Good);
    }
    if (!slower.empty()) {
      out.Put(faster.empty() ? " slower " : "; slower ");
      out.Put(NamesIn(slower, faster.empty() ? 64 : 26), Ink::Bad);
    }
  }
  const std::vector<const KeyFigures*> practise = PractiseNext(keys);
  out.Line();
  out.Put("Practise next:", Ink::Bold);
  if (practise.empty()) {
    out.Put(" the slowest keys, once a key has 5 games and 10 bombs.");
  } else {
    for (size_t i = 0; i < practise.size(); ++i) {
      const KeyFigures& f = *practise[i];
      out.Put(i == 0 ? " " : ", ");
      out.Put(records::KeyName(f.key), Ink::Bold);
      const double accuracy = f.Accuracy();
      // An accuracy that would round to 100% is left out.
      out.Put(" " + ShortMs(f.ms) + (accuracy < 0.995 ? " " + Percent(accuracy) : ""));
    }
  }
  // The first key not yet known is where to start: its level brings it.
  int first = 1;
  while (first <= Keys.KeyCount && keys[static_cast<size_t>(first - 1)].Known()) ++first;
  const int top = keyboard::MaxStartKeyCount() / 2;
  // Each level brings two keys: if key 7 is the first one not known, the level is (7 + 1) / 2 = 4,
  // and the 6 keys before it are known. When every key is known, `first` is one past the table and
  // the clamp gives the highest starting level.
  const int level = std::clamp((first + 1) / 2, 1, std::max(top, 1));
  const int before = 2 * (level - 1);
  out.Line();
  out.Put("Start at level " + std::to_string(level), Ink::Bold);
  if (level == 1) {
    out.Put(" until " + records::KeyName(1) + " and " + records::KeyName(2) + " are under " +
            std::to_string(kKnownMs) + "ms and " + Percent(kKnownAccuracy) + " accurate.");
  } else {
    out.Put(": the " + std::to_string(before) + " keys before it are under " + std::to_string(kKnownMs) + "ms and " +
            Percent(kKnownAccuracy) + " accurate.");
  }
}

// Text padded to `width` columns (the key names are UTF-8).
std::string PadLeft(const std::string& text, size_t width) {
  size_t shown = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and take no column of their own, so a
  // two-byte letter counts once.
  for (const char c : text) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return std::string(shown < width ? width - shown : 0, ' ') + text;
}
std::string PadRight(const std::string& text, size_t width) {
  size_t shown = 0;
  for (const char c : text) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(shown < width ? width - shown : 0, ' ');
}

// Every key (--all), in the learning order.
void EveryKeyPart(Writer& out, const std::vector<KeyFigures>& keys) {
  out.Blank();
  out.Text("Every key: all its games, the rest over its last 10 (trend: newer half vs older)", Ink::Bold);
  out.Text("  key" + PadLeft("games", 7) + PadLeft("bombs", 7) + PadLeft("landed", 8) + PadLeft("wrong", 7) +
               PadLeft("accuracy", 10) + PadLeft("ms", 7) + "  " + PadRight("trend", 6) + PadLeft("bar", 5),
           Ink::Dim);
  for (const KeyFigures& f : keys) {
    // A key may have games with a bar but none with counts; its counts then show as "-" and not as
    // a misleading 0.
    const bool counted = f.recentGames > 0;
    const auto figure = [&](bool known, const std::string& text, size_t width) {
      return PadLeft(known ? text : "-", width);
    };
    out.Line();
    out.Put("  " + PadRight(records::KeyName(f.key), 3) + figure(f.games > 0, std::to_string(f.games), 7) +
            figure(counted, std::to_string(f.Bombs()), 7) + figure(counted, std::to_string(f.landed), 8) +
            figure(counted, std::to_string(f.wrong), 7) +
            figure(f.Accuracy() >= 0, f.Accuracy() >= 0 ? Percent(f.Accuracy()) : "", 10) +
            figure(f.ms >= 0, std::to_string(std::lround(f.ms)), 7) + "  ");
    // All the trend texts are six characters wide, which keeps the last column in place.
    if (f.hasTrend)
      out.Put(f.trend > 0 ? "faster" : f.trend < 0 ? "slower" : "steady",
              f.trend > 0 ? Ink::Good : f.trend < 0 ? Ink::Bad : Ink::Plain);
    else
      out.Put("-     ");
    out.Put(figure(f.latestBar >= 0, std::to_string(f.latestBar), 5));
  }
}

// Every race (--all), two to a line.
void EveryRacePart(Writer& out, const std::vector<RacePoint>& races) {
  out.Blank();
  out.Text("Every race, oldest first: the game's start, WPM and errors", Ink::Bold);
  if (races.empty()) out.Text("  none yet");
  for (size_t i = 0; i < races.size(); ++i) {
    const RacePoint& r = races[i];
    // Even indexes open a line and odd ones join it, so an odd number of races leaves the last
    // line half full.
    if (i % 2 == 0) out.Line();
    out.Put((i % 2 ? "    " : "  ") + r.date + " " + r.time.substr(0, 5) + PadLeft(std::to_string(r.wpm), 5) +
            " WPM" + PadLeft(ErrorText(r.errorPercent), 6) + "%");
  }
}

}  // namespace

bool ColourWanted(bool isTerminal, const char* term, const char* noColor) {
  // An empty NO_COLOR counts as not set. Both strings may be null, as getenv gives for an unset
  // variable.
  if (!isTerminal || (noColor && noColor[0] != '\0')) return false;
  return term && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

Progress MakeProgress(int layoutNumber, const std::vector<HistoryFile>& files, const ReportOptions& options) {
  // Replaces the shared key table, so this must not run in the middle of a game on another layout.
  keyboard::BuildKeyTable(layoutNumber);
  Progress progress;
  Writer out;
  const std::string layout(keyboard::LayoutOf(layoutNumber).Name);
  std::vector<records::ParsedHistory> parsed;
  std::vector<const GameLine*> games;
  parsed.reserve(files.size());
  // All files are parsed before the first pointer is taken: `games` points into `parsed`, which
  // must neither grow nor go away while the report is built.
  for (const HistoryFile& file : files) parsed.push_back(records::ParseHistory(file.text));
  for (const records::ParsedHistory& p : parsed)
    for (const records::HistoryEntry& entry : p.Entries)
      if (entry.Game) games.push_back(&*entry.Game);
  // Two folders' games, in the order they began.
  std::stable_sort(games.begin(), games.end(),
                   [](const GameLine* a, const GameLine* b) { return records::StartsBefore(*a, *b); });

  out.Line();
  out.Put("Fingerfall progress on the " + layout + " layout", Ink::Bold);
  if (!games.empty())
    out.Put(": " + Plural(static_cast<int64_t>(games.size()), "game", "games") + ", " + games.front()->Date +
            (games.front()->Date == games.back()->Date ? "" : " to " + games.back()->Date));
  // parsed[f] belongs to files[f], as the histories were parsed in the order of the files.
  for (size_t f = 0; f < files.size(); ++f) {
    std::string line = "  " + files[f].shownPath + ": " + Plural(parsed[f].Games, "game", "games");
    if (parsed[f].Damaged > 0) line += ", " + Plural(parsed[f].Damaged, "damaged line", "damaged lines") + " skipped";
    if (parsed[f].Skipped > 0)
      line += ", " + Plural(parsed[f].Skipped, "older line", "older lines") + " not read (a history keeps its last " +
              std::to_string(records::kHistoryGames) + " games)";
    out.Text(line, Ink::Dim);
  }
  if (games.empty()) {
    out.Text("No games on the " + layout + " layout yet: play one, and its response chart is kept here.");
  } else {
    out.Blank();
    TimePart(out, games, options.today);
    out.Blank();
    RacesPart(out, games, progress.races);
    out.Blank();
    const std::vector<KeyFigures> keys = FiguresOfKeys(games);
    KeyboardPart(out, keys);
    AdvicePart(out, keys);
    if (options.all) {
      EveryKeyPart(out, keys);
      EveryRacePart(out, progress.races);
    }
  }
  progress.lines = std::move(out.lines);
  return progress;
}

std::string ReportText(const Progress& progress, bool colour) {
  // Indexed by the value of Ink, so the order must follow that enum, as must kClasses in
  // ProgressJson. An empty code means plain text without escapes.
  static const char* const kCodes[] = {"", "1", "2", "32", "31", "36", "30;42", "30;102", "30;43", "30;101", "30;41"};
  std::string text;
  for (const ReportLine& line : progress.lines) {
    for (const Run& run : line) {
      const char* code = kCodes[static_cast<int>(run.ink)];
      // Each inked run is reset at once, so no colour can run on into the next text or line.
      if (colour && code[0] != '\0') text += std::string("\x1b[") + code + "m" + run.text + "\x1b[0m";
      else text += run.text;
    }
    text += "\n";
  }
  return text;
}

std::string ProgressReport(int layoutNumber, const std::vector<HistoryFile>& files, const ReportOptions& options,
                           bool colour) {
  return ReportText(MakeProgress(layoutNumber, files, options), colour);
}

std::string ProgressJson(const Progress& progress) {
  static const char* const kClasses[] = {"", "b", "dim", "good", "bad", "spark", "band1", "band2", "band3", "band4",
                                         "band5"};
  // A line is an array of [text, class] pairs, and a race is [date, time, WPM, errors] with the
  // last two as numbers.
  std::string json = "{\"lines\":[";
  for (size_t l = 0; l < progress.lines.size(); ++l) {
    json += l ? ",[" : "[";
    const ReportLine& line = progress.lines[l];
    for (size_t r = 0; r < line.size(); ++r)
      json += (r ? ",[" : "[") + records::JsonString(line[r].text) + "," + records::JsonString(kClasses[static_cast<int>(line[r].ink)]) + "]";
    json += "]";
  }
  json += "],\"races\":[";
  for (size_t r = 0; r < progress.races.size(); ++r) {
    const RacePoint& p = progress.races[r];
    json += (r ? ",[" : "[") + records::JsonString(p.date) + "," + records::JsonString(p.time) + "," + std::to_string(p.wpm) + "," +
            ErrorText(p.errorPercent) + "]";
  }
  return json + "]}";
}

namespace {

// Where the report calls a path: the home folder as ~.
std::string Shown(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string h = home ? home : "";
  // The added slash keeps a home of /home/me from matching /home/me2, and the size test leaves out
  // a home that is empty or just "/".
  if (h.size() > 1 && path.rfind(h + "/", 0) == 0) return "~" + path.substr(h.size());
  return path;
}

// The layout a stored options file keeps, or nothing.
std::optional<int16_t> StoredLayout(const std::string& path) {
  const auto read = platform::ReadFileBytes(path, records::kOptionsFileSize, false, platform::LinkRule::OwnOnly);
  if (!read.bytes || read.bytes->size() < 2) return std::nullopt;
  // The layout is the first 16-bit value of the file, low byte first: bytes 3 and 0 give 3.
  const int n = static_cast<uint8_t>((*read.bytes)[0]) | static_cast<uint8_t>((*read.bytes)[1]) << 8;
  // An unknown number gives layout 0 and not "nothing", so a readable options file ends the search
  // in ShowProgress either way.
  return keyboard::LayoutExists(n) ? std::optional<int16_t>(static_cast<int16_t>(n)) : std::optional<int16_t>(0);
}

}  // namespace

int ShowProgress(std::optional<int16_t> layout, bool all) {
  // Sets the stems and the extension of the data files, so it comes before any file name is asked
  // for.
  NameDataFiles();
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const std::string dataDir = platform::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::vector<std::filesystem::path> folders;
  if (!error) folders.push_back(here);
  if (!dataDir.empty()) {
    std::error_code ignored;
    // Run from the data folder itself, the same history would otherwise be read twice and each
    // game counted double. If the comparison fails, as with a folder that does not exist, the data
    // folder is still listed.
    if (folders.empty() || !std::filesystem::equivalent(here, dataDir, ignored)) folders.emplace_back(dataDir);
  }
  // A layout given by the caller wins; otherwise the first folder with a readable options file
  // decides, the current one before the data folder, and layout 0 is the last resort.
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
    platform::FileRead read =
        platform::ReadFileBytes(path, records::kHistoryFileLimit, false, platform::LinkRule::OwnOnly);
    // A refused file is reported on stderr and the search goes on, so the other folder's history
    // can still be shown.
    if (!read.refused.empty())
      std::fprintf(stderr, "fingerfall: %s was not read: %s%s\n", path.c_str(), read.refused.c_str(), records::kLinkRule);
    if (read.bytes) files.push_back({Shown(path), std::move(*read.bytes)});
  }
  const bool colour = ColourWanted(isatty(STDOUT_FILENO), std::getenv("TERM"), std::getenv("NO_COLOR"));
  std::string text;
  if (files.empty()) {
    text = "No games on the " + std::string(keyboard::LayoutOf(number).Name) + " layout yet: no " + name + " in " +
           looked + ".\nEvery game played there adds a line to it at its response chart.\n";
  } else {
    const platform::LocalTime now = platform::LocalTimeNow();
    char today[16];
    std::snprintf(today, sizeof today, "%04d-%02d-%02d", now.year, now.month, now.day);
    text = ProgressReport(number, files, {all, today}, colour);
  }
  std::fputs(text.c_str(), stdout);
  // Output is buffered, so a full disk or a closed pipe may show only at the flush; without this
  // test the program would report success for a lost report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "fingerfall: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace ff::shell
