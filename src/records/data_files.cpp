#include "records/data_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/file_store.h"
#include "records/hall_entry.h"
#include "records/mbf.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::records {
namespace {

// The build defines it from the install destinations; a build without it
// (a hand-made compile) gets the usual layout.
#ifndef FF_DATA_DIR
#define FF_DATA_DIR "../share/games/fingerfall"
#endif

// How far a paragraph file is looked through for the ends of its items.
// Eighty items of 255 characters are 20 KB; a file whose items have not
// ended within this has no more the game could use, and the start-up does
// not spend its time on the rest.
constexpr size_t kParagraphFileLimit = 1u << 20;

template <size_t N>
std::array<uint8_t, N> ZeroPadded(std::string_view bytes, size_t offset = 0) {
  std::array<uint8_t, N> out{};
  if (offset < bytes.size()) {
    const size_t n = std::min(N, bytes.size() - offset);
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + offset, n, out.begin());
  }
  return out;
}

// A text field: left-aligned, filled with blanks, cut to the width.
void PutText(uint8_t* field, size_t width, std::string_view text) {
  std::fill_n(field, width, static_cast<uint8_t>(' '));
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), std::min(width, text.size()), field);
}

std::string AsText(const uint8_t* bytes, size_t n) { return std::string(reinterpret_cast<const char*>(bytes), n); }

}  // namespace

std::string OptionsFileName() { return G.OptionsFileStem + G.DataFileExt; }
std::string HallFileName() { return G.HallFileStem + Rec.LayoutDigit + G.DataFileExt; }
std::string ParagraphFileName() { return G.ParagraphFileStem + Rec.LayoutDigit + G.DataFileExt; }

void DecodeOptions(std::string_view bytes) {
  const auto rec = ZeroPadded<kOptionsFileSize>(bytes);
  // A layout number this program does not know plays the U.S. layout.
  const int16_t layout = GetInt16(&rec[0]);
  Rec.LayoutNumber = keyboard::LayoutExists(layout) ? layout : int16_t{0};
  Scheme.DisplayKind = GetInt16(&rec[2]);
  // A skill other than 1-3 (a damaged file) plays as Beginner; it is
  // repaired here, once, so that the start bonus, the hall's skill letter
  // and the file written back all see the skill the panel shows.
  const int16_t skill = GetInt16(&rec[4]);
  G.SkillLevel = (skill >= 1 && skill <= 3) ? skill : int16_t{1};
  const int16_t sound = GetInt16(&rec[6]);
  G.SoundOn = (sound == FALSE || sound == TRUE) ? sound : TRUE;
  G.StartKeys = GetInt16(&rec[8]);
  Rec.LayoutDigit = std::to_string(Rec.LayoutNumber);
}

void ChooseLayout(int16_t layoutNumber) {
  Rec.LayoutChosen = true;
  Rec.LayoutNumber = keyboard::LayoutExists(layoutNumber) ? layoutNumber : int16_t{0};
  Rec.LayoutDigit = std::to_string(Rec.LayoutNumber);
}

std::string EncodeOptions() {
  std::array<uint8_t, kOptionsFileSize> rec{};
  PutInt16(&rec[0], Rec.LayoutNumber);
  PutInt16(&rec[2], Scheme.DisplayKind);
  PutInt16(&rec[4], G.SkillLevel);
  PutInt16(&rec[6], G.SoundOn);
  PutInt16(&rec[8], RoundToInt16(G.StartKeys));
  return AsText(rec.data(), rec.size());
}

void DecodeHallOfFame(std::string_view bytes) {
  for (int r = 1; r <= 8; ++r) {
    const auto rec = ZeroPadded<kHallRecordSize>(bytes, static_cast<size_t>(r - 1) * kHallRecordSize);
    auto& entry = Rec.ScoreList[r];
    entry.Name = AsText(&rec[0], kNameWidth);
    entry.Points = DecodeMbf(&rec[16]);
    entry.SkillLetter = AsText(&rec[26], 1);
    entry.MadeThisRun = false;
    entry.Naming = false;
    entry.SavedAs.reset();
  }
  for (int r = 1; r <= 8; ++r) {
    const auto rec = ZeroPadded<kHallRecordSize>(bytes, static_cast<size_t>(r + 7) * kHallRecordSize);
    auto& entry = Rec.WpmList[r];
    entry.Name = AsText(&rec[0], kNameWidth);
    entry.Speed = GetInt16(&rec[16]);
    entry.MadeThisRun = false;
    entry.Naming = false;
    entry.SavedAs.reset();
  }
}

std::string EncodeHallOfFame() {
  std::string out;
  out.reserve(kHallFileSize);
  // One record buffer for all sixteen records, as the file has always been
  // written: the speed records fill only bytes 0-20, so bytes 21-26 of each
  // carry what record 8 left there (five blanks and its skill letter).
  std::array<uint8_t, kHallRecordSize> buf{};
  for (int r = 1; r <= 8; ++r) {
    const auto& entry = Rec.ScoreList[r];
    PutText(&buf[0], kNameWidth, entry.Name);
    const MbfBytes points = EncodeMbf(entry.Points);
    std::copy(points.begin(), points.end(), &buf[16]);
    std::fill_n(&buf[20], 6, static_cast<uint8_t>(' '));
    buf[26] = static_cast<uint8_t>(Asc(entry.SkillLetter));
    out.append(AsText(buf.data(), buf.size()));
  }
  for (int r = 1; r <= 8; ++r) {
    const auto& entry = Rec.WpmList[r];
    PutText(&buf[0], kNameWidth, entry.Name);
    PutInt16(&buf[16], RoundToInt16(entry.Speed));
    std::fill_n(&buf[18], 3, static_cast<uint8_t>(' '));
    out.append(AsText(buf.data(), buf.size()));
  }
  return out;
}

bool ParagraphItemReader::Feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && items_.size() < max_;) {
    const char c = bytes[i];
    const bool item_end = c == ',' || c == '\r' || c == '\n';
    switch (state_) {
      case State::AfterCr:
        // CR LF is one line end.
        if (c == '\n') {
          ++i;
          state_ = State::Between;
          continue;
        }
        [[fallthrough]];
      case State::Between:
        // Any byte after an item's end starts the next: a final line end,
        // or a final comma, starts none.
        item_.clear();
        state_ = State::Leading;
        continue;
      case State::Leading:
        if (c == ' ') {
          ++i;
        } else if (c == '"') {
          ++i;
          state_ = State::Quoted;
        } else {
          state_ = State::Plain;
        }
        continue;
      case State::Quoted:
        if (c == '"') {
          state_ = State::AfterQuote;
        } else if (item_.size() < kMaxItemLength) {
          item_ += c;
        }
        ++i;
        continue;
      case State::AfterQuote:
        // Whatever follows the closing quote on its line belongs to no item.
        if (item_end) EndItem(c);
        ++i;
        continue;
      case State::Plain:
        if (item_end) {
          EndItem(c);
        } else if (item_.size() < kMaxItemLength) {
          item_ += c;
        }
        ++i;
        continue;
    }
  }
  return items_.size() < max_;
}

void ParagraphItemReader::EndItem(char terminator) {
  items_.push_back(std::move(item_));
  item_.clear();
  state_ = terminator == '\r' ? State::AfterCr : State::Between;
}

std::vector<std::string> ParagraphItemReader::Finish() {
  if (items_.size() < max_ && state_ != State::Between && state_ != State::AfterCr) EndItem('\n');
  state_ = State::Between;
  return std::move(items_);
}

std::vector<std::string> ReadParagraphItems(std::string_view text, size_t maxItems) {
  ParagraphItemReader reader(maxItems);
  reader.Feed(text);
  return reader.Finish();
}

namespace {

void FillParagraphLines(const std::vector<std::string>& items) {
  for (auto& group : Rec.ParagraphLines)
    for (auto& line : group) line.clear();
  for (size_t k = 0; k < items.size() && k < kParagraphItems; ++k) Rec.ParagraphLines[1 + k / 10][1 + k % 10] = items[k];
}

}  // namespace

void FillParagraphLines(std::string_view text) { FillParagraphLines(ReadParagraphItems(text, kParagraphItems)); }

namespace {

// A name as the file keeps it: blanks or zero bytes after it are no part of it.
std::string_view Trimmed(std::string_view name) {
  const size_t end = name.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// Takes out of a list the copy an earlier save of this run wrote of `mine`
// (another run may have merged it into its own save since): `same` says
// whether an entry read from the file is that copy.
template <typename Entry, typename Same>
void TakeOutSavedCopy(Entry (&list)[9], const Entry& mine, Same same) {
  if (!mine.SavedAs) return;
  for (int r = 1; r <= 8; ++r) {
    if (list[r].MadeThisRun || !same(list[r]) || Trimmed(list[r].Name) != Trimmed(*mine.SavedAs)) continue;
    for (int k = r; k < 8; ++k) list[k] = list[k + 1];
    list[8] = Entry{};
    list[8].Name = std::string(kNameWidth, '\0');
    return;
  }
}

}  // namespace

void MergeHallOfFame(std::string_view current) {
  std::vector<ScoreEntry> scores;
  std::vector<WpmEntry> speeds;
  // Lowest first: entered in that order, this run's equal entries keep the
  // order they had (each newcomer goes above its equals).
  for (int r = 8; r >= 1; --r) {
    if (Rec.ScoreList[r].MadeThisRun) scores.push_back(Rec.ScoreList[r]);
    if (Rec.WpmList[r].MadeThisRun) speeds.push_back(Rec.WpmList[r]);
  }
  DecodeHallOfFame(current);
  for (const ScoreEntry& entry : scores) {
    TakeOutSavedCopy(Rec.ScoreList, entry, [&](const ScoreEntry& e) {
      return e.Points == entry.Points && e.SkillLetter == entry.SkillLetter;
    });
  }
  for (const WpmEntry& entry : speeds)
    TakeOutSavedCopy(Rec.WpmList, entry, [&](const WpmEntry& e) { return e.Speed == entry.Speed; });
  for (const ScoreEntry& entry : scores)
    if (const int place = ScorePlaceFor(entry.Points)) InsertScore(place, entry);
  for (const WpmEntry& entry : speeds)
    if (const int place = WpmPlaceFor(entry.Speed)) InsertWpm(place, entry);
  FollowNamedEntry();
}

void MarkSaved() {
  for (int r = 1; r <= 8; ++r) {
    if (Rec.ScoreList[r].MadeThisRun) Rec.ScoreList[r].SavedAs = Rec.ScoreList[r].Name;
    if (Rec.WpmList[r].MadeThisRun) Rec.WpmList[r].SavedAs = Rec.WpmList[r].Name;
  }
}

namespace {

// Reads one of the two files the game writes back; a link that is not
// followed reads as nothing and leaves a notice ending in `consequence`, one
// for each file: start-up's, or else the save's.
std::optional<std::string> ReadWrittenFile(const std::string& name, size_t limit, bool atStart,
                                           const std::string& consequence) {
  const platform::FileRead read = platform::ReadFileBytes(name, limit, atStart, platform::LinkRule::OwnOnly);
  if (read.created) Rec.CreatedFiles.push_back(name);
  const std::string about = "fingerfall: " + name + " was not read";
  const auto known = [&](const std::string& line) { return line.rfind(about, 0) == 0; };
  if (!read.refused.empty() && std::none_of(Rec.Notices.begin(), Rec.Notices.end(), known))
    Rec.Notices.push_back(about + (atStart ? ": " : " again at EXIT: ") + read.refused + kLinkRule + "; " + consequence);
  return read.bytes;
}

}  // namespace

void LoadOptions() {
  DecodeOptions(
      ReadWrittenFile(OptionsFileName(), kOptionsFileSize, true,
                      "the options started from their first-run values, and EXIT saves them in the link's place")
          .value_or(""));
}

void LoadHallOfFame() {
  Rec.HallFileAtStart =
      ReadWrittenFile(HallFileName(), kHallFileSize, true, "the hall of fame started empty, and EXIT saves it in the link's place")
          .value_or("");
  DecodeHallOfFame(Rec.HallFileAtStart);
}

std::string NoticeLines() {
  std::string lines;
  for (const std::string& line : Rec.Notices) lines += (lines.empty() ? "" : "\n") + line;
  return lines;
}

std::vector<std::string> ParagraphFilePaths(const std::string& name, const std::string& programPath) {
  std::vector<std::string> paths{name};
  if (!programPath.empty()) {
    const std::filesystem::path dir = std::filesystem::path(programPath).parent_path();
    paths.push_back((dir / FF_DATA_DIR / name).lexically_normal().string());
  }
  return paths;
}

std::string RunningProgramPath() {
  // Resolved, so that a link to the game from elsewhere still finds the
  // installation it belongs to.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

bool LoadParagraphsFrom(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // Read only as far as the game's items reach: a huge file costs the
    // start-up no more than its first piece or two.
    ParagraphItemReader reader;
    if (!platform::ReadFilePieces(path, kParagraphFileLimit, platform::LinkRule::AsTheKernel,
                                  [&reader](std::string_view piece) { return reader.Feed(piece); }))
      continue;
    FillParagraphLines(reader.Finish());
    return true;
  }
  return false;
}

bool LoadParagraphs() { return LoadParagraphsFrom(ParagraphFilePaths(ParagraphFileName(), RunningProgramPath())); }

std::string ParagraphFileNotFound() {
  const std::vector<std::string> paths = ParagraphFilePaths(ParagraphFileName(), RunningProgramPath());
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  std::string text = "fingerfall: no readable " + ParagraphFileName() + " in the current directory";
  if (!error) text += " (" + here + ")";
  if (paths.size() > 1) text += " nor at " + paths.back();
  // A layout a previous run chose is not what the player asked for now: the
  // way back to the paragraphs every installation has is worth a line.
  if (!Rec.LayoutChosen && Rec.LayoutNumber != 0)
    text += "\nthe " + std::string(keyboard::LayoutOf(Rec.LayoutNumber).Name) + " layout was kept in " +
            OptionsFileName() + " by an earlier run; `fingerfall --layout us` plays on the U.S. layout";
  return text;
}

void RemoveCreatedFiles() {
  for (const std::string& name : Rec.CreatedFiles) platform::RemoveIfEmpty(name);
  Rec.CreatedFiles.clear();
}

std::string SaveHallOfFame() {
  const std::string name = HallFileName();
  // Held from the re-read to the rename, so that two games leaving at once
  // each see the other's save.
  const platform::DirectoryLock lock(name);
  if (const auto now = ReadWrittenFile(name, kHallFileSize, false, "this run's hall of fame is saved in the link's place");
      now && *now != Rec.HallFileAtStart)
    MergeHallOfFame(*now);
  const std::string bytes = EncodeHallOfFame();
  const std::string reason = platform::ReplaceFile(name, bytes);
  if (!reason.empty()) return "cannot save the hall of fame in " + name + ": " + reason;
  Rec.HallFileAtStart = bytes;
  MarkSaved();
  return "";
}

std::string SaveOptions() {
  const std::string name = OptionsFileName();
  const std::string reason = platform::ReplaceFile(name, EncodeOptions());
  return reason.empty() ? "" : "cannot save the options in " + name + ": " + reason;
}

std::string SaveBoth() {
  const std::string hall = SaveHallOfFame();
  const std::string options = SaveOptions();
  if (!hall.empty() || !options.empty()) Rec.SaveFailed = true;
  if (hall.empty() || options.empty()) return hall + options;
  return hall + "\n" + options;
}

}  // namespace ff::records
