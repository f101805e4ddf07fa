// A file the player loads into the page from the disk: any bytes at all.
// The check must never change the game's state, and must take only what the
// game's own reader keeps byte for byte.
//
// Input: the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "records/data_files.h"
#include "records/file_check.h"
#include "state/globals.h"

using ff::records::DataFileKind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Some game in memory, which the check must leave as it is.
  ff::Rec = {};
  ff::Rec.ScoreList[1] = {"IN MEMORY       ", 1230, "I"};
  ff::G.SkillLevel = 2;
  ff::G.SoundOn = ff::TRUE;
  const std::string hallBefore = ff::records::EncodeHallOfFame();
  const std::string optionsBefore = ff::records::EncodeOptions();

  const ff::records::FileCheck check = ff::records::CheckDataFile(bytes);

  FF_CHECK(ff::records::EncodeHallOfFame() == hallBefore);
  FF_CHECK(ff::records::EncodeOptions() == optionsBefore);
  if (size != ff::records::kOptionsFileSize && size != ff::records::kHallFileSize) {
    FF_CHECK(check.kind == DataFileKind::kNone && !check.problem.empty());
    return 0;
  }
  if (!check.problem.empty()) return 0;
  // Taken: the game reads it and would write back the very same bytes.
  if (check.kind == DataFileKind::kOptions) {
    ff::records::DecodeOptions(bytes);
    FF_CHECK(ff::records::EncodeOptions() == bytes);
  } else {
    FF_CHECK(check.kind == DataFileKind::kHallOfFame);
    ff::records::DecodeHallOfFame(bytes);
    FF_CHECK(ff::records::EncodeHallOfFame() == bytes);
  }
  return 0;
}
