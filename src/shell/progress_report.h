// fingerfall --progress: the history of a layout's games as text on the
// terminal, in 80 columns, without taking over the screen: the games and the
// time played, race speed over the games, each key's latest response and its
// trend, and the slowest keys.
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

// The whole report for the layout from the files read (their games merged in
// the order they were played). Builds that layout's key table.
std::string ProgressReport(int layoutNumber, const std::vector<HistoryFile>& files, bool colour);

// Reads the layout's history in the current directory and in the desktop's
// data folder (once when they are the same), prints the report, and returns
// the exit status. Without a layout, the one the options file keeps (the
// current directory's, else the data folder's).
int ShowProgress(std::optional<int16_t> layout);

}  // namespace ff::shell
