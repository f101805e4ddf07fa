/*
 * Checks a data file by a round trip: the size picks the format, the game's decoder loads the
 * bytes into the globals, and its encoder's output must equal the input.
 */
#include "records/file_check.h"

#include "records/data_files.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::records {
namespace {

// The decoders fill the game's variables; a check must not change them.
struct SavedState {
  state::Globals g = G;
  Records rec = Rec;
  state::ColorScheme scheme = Scheme;
  // Also runs when a decoder throws, so the globals come back on every way out of the scope.
  ~SavedState() {
    G = g;
    Rec = rec;
    Scheme = scheme;
  }
};

size_t FirstDifference(std::string_view a, std::string_view b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

FileCheck CheckDataFile(std::string_view bytes) {
  FileCheck check;
  if (bytes.size() == kOptionsFileSize) check.kind = DataFileKind::kOptions;
  else if (bytes.size() == kHallFileSize) check.kind = DataFileKind::kHallOfFame;
  else {
    check.problem = "This is neither an options file (" + std::to_string(kOptionsFileSize) +
                    " bytes) nor a hall-of-fame file (" + std::to_string(kHallFileSize) + " bytes): it holds " +
                    std::to_string(bytes.size()) + " bytes.";
    return check;
  }
  std::string again;
  {
    SavedState saved;
    if (check.kind == DataFileKind::kOptions) {
      // A stored skill of 0 decodes as 1, so bytes 4-5 come back different.
      DecodeOptions(bytes);
      again = EncodeOptions();
    } else {
      DecodeHallOfFame(bytes);
      // Filler counts too: bytes 21-26 of each speed record must repeat those of score record 8.
      again = EncodeHallOfFame();
    }
  }
  if (again != bytes) {
    const size_t at = FirstDifference(bytes, again);
    // The kind stays set here, so only an empty problem means acceptance.
    check.problem = std::string(check.kind == DataFileKind::kOptions ? "This options file" : "This hall-of-fame file") +
                    " holds values the game would not keep (from byte " + std::to_string(at) + " on).";
  }
  return check;
}

}  // namespace ff::records
