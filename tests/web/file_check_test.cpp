// Files loaded into the page: taken only as the game itself would keep them.

#include <gtest/gtest.h>

#include "harness.h"
#include "records/data_files.h"
#include "records/file_check.h"
#include "state/globals.h"

namespace {

using ff::records::CheckDataFile;
using ff::records::DataFileKind;

// A hall of fame as the game writes it: the names and numbers of the session
// in memory, encoded by the game's own writer.
std::string SavedHall() {
  ff::Rec = {};
  for (int r = 1; r <= 8; ++r) {
    ff::Rec.ScoreList[r] = {"Player " + std::to_string(r), 1000.0f * (9 - r), "B"};
    ff::Rec.WpmList[r] = {"Typist " + std::to_string(r), 10.0f * (9 - r)};
  }
  return ff::records::EncodeHallOfFame();
}

TEST(FileCheck, TakesWhatTheGameWritesAndLeavesTheGameAsItWas) {
  const std::string hall = SavedHall();
  const std::string options = fft::OptionsFile(3, 0, 10);
  ff::Rec = {};
  ff::G.SkillLevel = 2;
  ff::Rec.ScoreList[1].Name = "in memory";

  const auto h = CheckDataFile(hall);
  EXPECT_EQ(h.kind, DataFileKind::kHallOfFame);
  EXPECT_EQ(h.problem, "");
  const auto o = CheckDataFile(options);
  EXPECT_EQ(o.kind, DataFileKind::kOptions);
  EXPECT_EQ(o.problem, "");
  // The check decodes with the game's reader, but into nothing the game holds.
  EXPECT_EQ(ff::G.SkillLevel, 2);
  EXPECT_EQ(ff::Rec.ScoreList[1].Name, "in memory");
}

TEST(FileCheck, RefusesWhatTheReaderWouldRepairOrCannotPlace) {
  std::string hall = SavedHall();
  std::string oddReserved = hall;
  oddReserved[9 * 27 + 22] = 'x';  // a speed record's reserved bytes differ from record 8's
  std::string oddPadding = hall;
  oddPadding[20] = 0;  // the blanks after a score
  const struct {
    const char* what;
    std::string bytes;
    const char* starts;
  } cases[] = {
      {"empty", "", "This is neither"},
      {"a byte short", hall.substr(1), "This is neither"},
      {"a byte long", hall + "x", "This is neither"},
      {"text file", "FJDKSLA;\r\n", "This options file"},  // ten bytes, but nonsense
      {"sound neither on nor off", fft::OptionsFile(1, 5, 2), "This options file"},
      {"skill 0", fft::OptionsFile(0, -1, 2), "This options file"},
      {"hall reserved bytes", oddReserved, "This hall-of-fame file"},
      {"hall padding", oddPadding, "This hall-of-fame file"},
  };
  for (const auto& c : cases) {
    const auto check = CheckDataFile(c.bytes);
    EXPECT_EQ(check.problem.rfind(c.starts, 0), 0u) << c.what << ": " << check.problem;
  }
}

}  // namespace
