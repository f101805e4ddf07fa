// The hall-of-fame file (FF-H0.TYP) is shared, kept for years and open to
// anyone with an editor. Any bytes must load, show inside the tables' rows,
// take a new entry and save back to the same layout.
//
// Input: the file's bytes. The decoder ignores whatever lies beyond the 432
// bytes of the sixteen records, so bytes 432-435 (an MBF single) and 436-437
// (a 16-bit integer) double as the finished game's score and best speed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/hall_of_fame.h"
#include "records/mbf.h"
#include "state/colors.h"
#include "state/globals.h"

using ff::G;
using ff::Rec;
using ff::records::kHallFileSize;

namespace {

bool SameLists(const ff::records::Records& a, const ff::records::Records& b) {
  for (int r = 1; r <= 8; ++r) {
    const auto &s = a.ScoreList[r], &t = b.ScoreList[r];
    if (s.Name != t.Name || s.SkillLetter != t.SkillLetter) return false;
    if (std::memcmp(&s.Points, &t.Points, sizeof s.Points) != 0) return false;
    if (a.WpmList[r].Name != b.WpmList[r].Name || a.WpmList[r].Speed != b.WpmList[r].Speed) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshMachine machine;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ff::records::DecodeHallOfFame(bytes);
  for (int r = 1; r <= 8; ++r) {
    FF_CHECK(Rec.ScoreList[r].Name.size() == 16);
    FF_CHECK(Rec.ScoreList[r].SkillLetter.size() == 1);
    FF_CHECK(Rec.WpmList[r].Name.size() == 16);
  }

  // Saved and read back, the lists are the same, and saving again gives the
  // same bytes.
  const ff::records::Records loaded = Rec;
  const std::string saved = ff::records::EncodeHallOfFame();
  FF_CHECK(saved.size() == kHallFileSize);
  ff::records::DecodeHallOfFame(saved);
  FF_CHECK(SameLists(Rec, loaded));
  FF_CHECK(ff::records::EncodeHallOfFame() == saved);

  // The tables keep to rows 6-17 whatever names and numbers they show: the
  // status panel above and the menu below are never drawn over.
  ff::records::ShowHallOfFame();
  ff::console::Present();
  for (int row : {1, 2, 3, 4, 5, 18, 19, 20, 21, 22, 23, 24, 25})
    for (int col = 1; col <= 80; ++col) FF_CHECK(machine.host.CharAt(row, col) == ' ');
  for (int r = 1; r <= 8; ++r) FF_CHECK(machine.host.CharAt(9 + r, 7) == '0' + r);

  // A finished game takes its place: the player presses ENTER at once, so
  // the name is sixteen blanks.
  uint8_t score_bytes[4] = {};
  uint8_t speed_bytes[2] = {};
  if (size > kHallFileSize) std::memcpy(score_bytes, data + kHallFileSize, std::min<size_t>(4, size - kHallFileSize));
  if (size > kHallFileSize + 4)
    std::memcpy(speed_bytes, data + kHallFileSize + 4, std::min<size_t>(2, size - kHallFileSize - 4));
  G.Score = ff::records::DecodeMbf(score_bytes);
  G.BestWpm = ff::records::GetInt16(speed_bytes);
  G.SkillLevel = static_cast<int16_t>(1 + size % 3);
  G.SoundOn = ff::FALSE;
  G.KeyBackspace = ff::Chr(8);
  G.KeyEnter = ff::Chr(13);
  G.KeyLeft = std::string("\0\x4b", 2);
  G.KeyRight = std::string("\0\x4d", 2);
  const bool scores = Rec.ScoreList[8].Points <= G.Score && G.Score > 0;
  const bool speeds = Rec.WpmList[8].Speed <= G.BestWpm && G.BestWpm > 0;
  const ff::records::Records before = Rec;
  machine.host.TypeAhead("\r");
  ff::records::EnterHallOfFame();
  if (!scores && !speeds) FF_CHECK(SameLists(Rec, before));

  const std::string blanks(16, ' ');
  bool found_score = false, found_speed = false;
  for (int r = 1; r <= 8; ++r) {
    const auto& s = Rec.ScoreList[r];
    if (s.Points == G.Score && s.Name == blanks && s.SkillLetter == ff::records::SkillLetterOf(G.SkillLevel))
      found_score = true;
    if (Rec.WpmList[r].Speed == G.BestWpm && Rec.WpmList[r].Name == blanks) found_speed = true;
  }
  if (scores) FF_CHECK(found_score);
  if (speeds) FF_CHECK(found_speed);
  FF_CHECK(ff::records::EncodeHallOfFame().size() == kHallFileSize);

  // Saved while another game had saved these very bytes: merged into them,
  // the new entries go where the entry put them, and the lists are the same.
  const ff::records::Records entered = Rec;
  ff::records::MergeHallOfFame(bytes);
  FF_CHECK(SameLists(Rec, entered));
  return 0;
}
