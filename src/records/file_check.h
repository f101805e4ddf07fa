// Telling whether outside bytes are an options file or a hall-of-fame file
// the game would accept as it stands, before they replace the player's own
// (the page loads such files from the player's disk).
#pragma once

#include <string>
#include <string_view>

namespace ff::records {

enum class DataFileKind { kNone, kOptions, kHallOfFame };

struct FileCheck {
  DataFileKind kind = DataFileKind::kNone;
  std::string problem;  // "" when the bytes are good, else a sentence for the player
};

// The kind follows from the size (10 or 432 bytes). The bytes are good when
// the game's own reader takes them as they are: decoded and written back by
// the game's writer they give the same bytes, so nothing in them would be
// repaired, dropped or filled in. The game's state is left as it was.
FileCheck CheckDataFile(std::string_view bytes);

}  // namespace ff::records
