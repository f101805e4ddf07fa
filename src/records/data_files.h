// The three data files in the current directory: the options (FF-C.TYP, five
// 2-byte records), the hall of fame (FF-H0.TYP, sixteen 27-byte records) and
// the bonus-round paragraphs (FF-P0.TYP, text, read only). The last two are
// the keyboard layout's own: their names carry its digit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace ff::records {

struct ScoreEntry {
  std::string Name;         // 16 bytes as read (a new slot holds code 0)
  float Points = 0;
  std::string SkillLetter;  // one byte
  bool MadeThisRun = false;  // entered by a game of this run, not read from the file
  // The entry whose name this run's entry is typing: found by this mark
  // after a merge has moved it, never by the place it had.
  bool Naming = false;
  // The name a save of this run last wrote it under, so that a later merge
  // takes that copy in the file for this entry instead of keeping both.
  std::optional<std::string> SavedAs;
};

struct WpmEntry {
  std::string Name;  // 16 bytes
  float Speed = 0;
  bool MadeThisRun = false;
  bool Naming = false;
  std::optional<std::string> SavedAs;
};

struct Records {
  ScoreEntry ScoreList[9];            // places 1-8
  WpmEntry WpmList[9];                // places 1-8
  std::string ParagraphLines[9][11];  // (group 1-8, line 1-10)
  int16_t LayoutNumber = 0;
  std::string LayoutDigit;
  // The hall-of-fame file as start-up read it: a save that finds it changed
  // knows another game saved meanwhile, and merges rather than overwrites.
  std::string HallFileAtStart;
  // The files start-up created (empty), which a start-up that stops removes.
  std::vector<std::string> CreatedFiles;
  // The command line chose the layout; else it is the options file's.
  bool LayoutChosen = false;
  // What the player is told about the files when the program ends, one line
  // each: a link under a file's name that was not followed.
  std::vector<std::string> Notices;
  // A file could not be written (the hall of fame, the options or the
  // history): however the run ends, it says so by its status too.
  bool SaveFailed = false;
};

// Start-up, in this order. Each opens its file, does its work, closes it.
// A missing options or hall-of-fame file is created empty; one that cannot be
// created or read loads as empty, which gives the first-run values. A link
// under either name is followed only when it is the player's or root's and
// leads to a file of theirs (LinkRule::OwnOnly); one that is not followed
// loads as empty and leaves a line in Notices.
void LoadOptions();
// The layout asked for on the command line replaces the stored one (before
// the hall of fame and the paragraphs are loaded, which carry its digit), and
// is saved with the options.
void ChooseLayout(int16_t layoutNumber);
void LoadHallOfFame();
// False when the paragraph file is missing or cannot be read in every place
// it is looked for (start-up then stops).
bool LoadParagraphs();

// EXIT, in this order. Each returns "" or a message saying why the file could
// not be written (the old file is then left as it was). The hall of fame is
// saved under a lock on its directory; when another game has saved it since
// start-up, that game's entries and this run's are merged (MergeHallOfFame).
// The re-read holds to the same rule for links as start-up's.
// The options are simply the last writer's.
std::string SaveHallOfFame();
std::string SaveOptions();
// Both, in that order: "" or the failures, one line each.
std::string SaveBoth();
// After a start-up that stopped: removes the empty files it created.
void RemoveCreatedFiles();
// The paragraph file could not be found: a line saying which file was
// looked for, and where; for a layout kept in the options file, a second
// saying so and how to play on.
std::string ParagraphFileNotFound();
// Notices, one line each ("" when there are none).
std::string NoticeLines();

// ---- The pieces the loaders and savers are made of ----

// The rule a refused link broke, said once for every notice (the history's
// too).
inline constexpr const char* kLinkRule = " (only links of yours or root's, to files of yours or root's, are followed)";

inline constexpr size_t kOptionsFileSize = 5 * 2;
inline constexpr size_t kHallRecordSize = 27;
inline constexpr size_t kHallFileSize = 16 * kHallRecordSize;
inline constexpr size_t kNameWidth = 16;
inline constexpr size_t kParagraphItems = 80;
inline constexpr size_t kMaxItemLength = 255;

// The file names, from start-up's name parts and LayoutDigit.
std::string OptionsFileName();
std::string HallFileName();
std::string ParagraphFileName();

// Where the paragraph file `name` is looked for, in order: the current
// directory, as the game always has, then the data directory of the
// installation the program at programPath belongs to (FF_DATA_DIR, which the
// build gives relative to the executable's directory, so that any install
// prefix works). An empty programPath (the executable cannot be found) leaves
// the current directory alone.
std::vector<std::string> ParagraphFilePaths(const std::string& name, const std::string& programPath);
// The running executable, symbolic links resolved, or "" when it cannot be
// found.
std::string RunningProgramPath();
// Fills ParagraphLines from the first of the paths that can be read; false
// when none can.
bool LoadParagraphsFrom(const std::vector<std::string>& paths);

// The file contents to and from the option values and the two lists. The
// decoders take any bytes: what is missing reads as zeros, what is beyond the
// records is ignored, and the option values are repaired as they are read.
void DecodeOptions(std::string_view bytes);
std::string EncodeOptions();
void DecodeHallOfFame(std::string_view bytes);
std::string EncodeHallOfFame();
// The lists become the file's as it now is (`current`), with this run's own
// entries (MadeThisRun) entered into them again as a game enters its score:
// each goes above the entries it equals, and one that no longer reaches the
// eighth place is dropped.
void MergeHallOfFame(std::string_view current);
// This run's entries now in the file as they stand (SavedAs): a later merge
// replaces those copies rather than adding to them.
void MarkSaved();

// The items of the paragraph file's text, at most maxItems of them. An item
// skips its leading blanks; one that starts with a double quote runs to the
// next double quote (or the end of the text), commas and line ends included,
// and the rest of its line is skipped; any other item ends at a comma or a
// line end (CR LF, LF or CR). An item keeps at most kMaxItemLength
// characters; the rest up to its end is dropped.
std::vector<std::string> ReadParagraphItems(std::string_view text, size_t maxItems = kParagraphItems);
// The same reader fed the text a piece at a time, so that a file is read
// only as far as its items reach: the items are those ReadParagraphItems
// gives for the pieces joined, however the text is cut.
class ParagraphItemReader {
 public:
  explicit ParagraphItemReader(size_t maxItems = kParagraphItems) : max_(maxItems) {}
  // Takes the next bytes of the text; false once maxItems items are whole
  // (nothing after them is needed).
  bool Feed(std::string_view bytes);
  // The text has ended: the item under way, if any, is whole too.
  std::vector<std::string> Finish();

 private:
  enum class State : uint8_t { Between, AfterCr, Leading, Quoted, AfterQuote, Plain };
  void EndItem(char terminator);
  size_t max_;
  State state_ = State::Between;
  std::string item_;
  std::vector<std::string> items_;
};
// ParagraphLines from the file's text, group by group; lines without an item
// are left empty.
void FillParagraphLines(std::string_view text);

}  // namespace ff::records

namespace ff {
inline records::Records Rec;
}  // namespace ff
