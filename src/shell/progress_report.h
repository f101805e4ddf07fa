// fingerfall --progress: the history of a layout's games as text on the
// terminal, in 80 by 25 without taking over the screen: the time played day
// by day, every race and the personal bests, the keyboard coloured by each
// key's response, what to practise next and where to start. The page shows
// the same report, made here, through ProgressJson.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ff::shell {

// A history file read: where it is, as the report names it, and its text.
struct HistoryFile {
  std::string shownPath;
  std::string text;
};

// Colour only where it will be seen as colour: standard output a terminal,
// TERM set and not "dumb", and NO_COLOR unset or empty.
bool ColourWanted(bool isTerminal, const char* term, const char* noColor);

// How a stretch of the report is shown: the terminal's colours, the page's
// classes. The text is the same without them.
enum class Ink { Plain, Bold, Dim, Good, Bad, Spark, Band1, Band2, Band3, Band4, Band5 };
struct Run {
  std::string text;  // UTF-8
  Ink ink = Ink::Plain;
};
using ReportLine = std::vector<Run>;

struct RacePoint {
  std::string date, time;  // the game's start
  int wpm = 0;
  float errorPercent = 0;
};

struct Progress {
  std::vector<ReportLine> lines;
  // Every race, in the order run, for the page's chart.
  std::vector<RacePoint> races;
};

struct ReportOptions {
  bool all = false;   // every key and every race, beyond 80 by 25
  std::string today;  // YYYY-MM-DD, the calendar's last day; "": the latest game's
};

// The report for the layout from the files read (their games merged in the
// order they began). Builds that layout's key table.
Progress MakeProgress(int layoutNumber, const std::vector<HistoryFile>& files, const ReportOptions& options);
// As text: with the terminal's colour codes, or plain.
std::string ReportText(const Progress& progress, bool colour);
std::string ProgressReport(int layoutNumber, const std::vector<HistoryFile>& files, const ReportOptions& options,
                           bool colour);
// As JSON for the page: {"lines": [[[text, ink]...]...], "races": [[date,
// time, WPM, errors %]...]}, ink "" or one of b dim good bad spark band1 to
// band5.
std::string ProgressJson(const Progress& progress);

// Reads the layout's history in the current directory and in the desktop's
// data folder (once when they are the same), prints the report, and returns
// the exit status. Without a layout, the one the options file keeps (the
// current directory's, else the data folder's).
int ShowProgress(std::optional<int16_t> layout, bool all);

}  // namespace ff::shell
