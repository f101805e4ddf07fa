// The options and hall-of-fame files: exact bytes, repairs on reading,
// untrusted contents, and saves that never damage the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/mbf.h"
#include "temp_dir.h"

using namespace records_test;
using ff::FALSE;
using ff::G;
using ff::Rec;
using ff::Scheme;
using ff::TRUE;
using namespace ff::records;

namespace {

class OptionsFile : public InTempDir {};
class HallFile : public InTempDir {};
class SafeSave : public InTempDir {};

TEST_F(OptionsFile, SavesTenExactBytesAndReadsThemBack) {
  Rec.LayoutNumber = 0;
  Scheme.DisplayKind = 1;
  G.SkillLevel = 3;
  G.SoundOn = TRUE;
  G.StartKeys = 16.5f;  // rounds away from zero
  ASSERT_EQ(SaveOptions(), "");
  EXPECT_EQ(ReadFile("FF-C.TYP"), Bytes({0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0x11, 0x00}));

  ResetProgramState();
  LoadOptions();
  EXPECT_EQ(Rec.LayoutNumber, 0);
  EXPECT_EQ(Rec.LayoutDigit, "0");
  EXPECT_EQ(Scheme.DisplayKind, 1);
  EXPECT_EQ(G.SkillLevel, 3);
  EXPECT_EQ(G.SoundOn, TRUE);
  EXPECT_EQ(G.StartKeys, 17.0f);
}

TEST_F(OptionsFile, RepairsWhatItReads) {
  const struct {
    std::string bytes;
    int16_t layout;
    int16_t display, skill;
    ff::Flag sound;
    float start_keys;
  } cases[] = {
      // Layouts 0 to 27 exist; any other number reads as 0.
      {Bytes({1, 0, 1, 0, 2, 0, 0, 0, 8, 0}), 1, 1, 2, FALSE, 8},
      {Bytes({2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}), 2, 0, 1, TRUE, 0},
      {Bytes({3, 0, 0, 0, 3, 0, 5, 0, 66, 0}), 3, 0, 3, TRUE, 66},
      {Bytes({9, 0, 0, 0, 3, 0, 5, 0, 66, 0}), 9, 0, 3, TRUE, 66},
      {Bytes({0xFF, 0xFF, 0, 0, 3, 0, 5, 0, 66, 0}), 0, 0, 3, TRUE, 66},
      {Bytes({10, 0, 0, 0, 3, 0, 5, 0, 66, 0}), 10, 0, 3, TRUE, 66},
      {Bytes({27, 0, 0, 0, 3, 0, 5, 0, 66, 0}), 27, 0, 3, TRUE, 66},
      {Bytes({28, 0, 0, 0, 3, 0, 5, 0, 66, 0}), 0, 0, 3, TRUE, 66},
      {Bytes({1, 1, 0, 0, 3, 0, 5, 0, 66, 0}), 0, 0, 3, TRUE, 66},
      // Skills outside 1-3 read as Beginner; sound values other than 0 and
      // -1 mean on; the start level is repaired later, by start-up.
      {Bytes({0, 0, 7, 0, 9, 0, 1, 0, 0xFC, 0xFF}), 0, 7, 1, TRUE, -4},
      {Bytes({0, 0, 0, 0, 0xFE, 0xFF, 0, 0x80, 5, 0}), 0, 0, 1, TRUE, 5},
      {Bytes({0, 0, 0, 0, 0xFF, 0x7F, 0, 0, 5, 0}), 0, 0, 1, FALSE, 5},
      // A short file reads as zeros where it has no bytes.
      {Bytes({0, 0, 1, 0, 2}), 0, 1, 2, FALSE, 0},
      {Bytes({2}), 2, 0, 1, FALSE, 0},
      {"", 0, 0, 1, FALSE, 0},
  };
  for (const auto& c : cases) {
    ResetProgramState();
    WriteFile("FF-C.TYP", c.bytes);
    LoadOptions();
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const std::string digit = std::to_string(c.layout);
    EXPECT_EQ(Rec.LayoutNumber, c.layout);
    EXPECT_EQ(Rec.LayoutDigit, digit);
    EXPECT_EQ(HallFileName(), "FF-H" + digit + ".TYP");
    EXPECT_EQ(ParagraphFileName(), "FF-P" + digit + ".TYP");
    EXPECT_EQ(Scheme.DisplayKind, c.display);
    EXPECT_EQ(G.SkillLevel, c.skill);
    EXPECT_EQ(G.SoundOn, c.sound);
    EXPECT_EQ(G.StartKeys, c.start_keys);
  }
}

TEST_F(OptionsFile, AMissingFileIsCreatedEmptyAndGivesTheFirstRunValues) {
  G.SoundOn = TRUE;  // as start-up has it before the options are read
  LoadOptions();
  ASSERT_TRUE(std::filesystem::exists("FF-C.TYP"));
  EXPECT_EQ(std::filesystem::file_size("FF-C.TYP"), 0u);
  EXPECT_EQ(G.SoundOn, FALSE);
  EXPECT_EQ(G.SkillLevel, 1);
  EXPECT_EQ(G.StartKeys, 0.0f);
}

// Records 1-8 as the game lays them out: name, MBF score, blanks, letter.
std::string ScoreRecord(const std::string& name16, const MbfBytes& points, int letter) {
  std::string r = name16;
  r.append(reinterpret_cast<const char*>(points.data()), 4);
  r += std::string(6, ' ');
  r += static_cast<char>(letter);
  return r;
}

TEST_F(HallFile, SavesFourHundredThirtyTwoExactBytes) {
  Rec.LayoutDigit = "0";
  Rec.ScoreList[1] = {"ANN", 10.0f, "A"};
  Rec.ScoreList[2] = {"SIXTEEN CHARS!!!", 8.0f, "B"};
  Rec.ScoreList[3] = {"A NAME LONGER THAN SIXTEEN", -1.0f, "I"};
  Rec.ScoreList[4] = {std::string(16, '\0'), 0.0f, ""};  // a never filled slot
  for (int r = 5; r <= 8; ++r) Rec.ScoreList[r] = {"P" + std::to_string(r), 0.5f, "-"};
  Rec.ScoreList[8].SkillLetter = "I";
  Rec.WpmList[1] = {"FAST", 45.5f};
  Rec.WpmList[2] = {"SLOW", -2.5f};
  Rec.WpmList[3] = {std::string(16, '\0'), 0.0f};
  for (int r = 4; r <= 8; ++r) Rec.WpmList[r] = {"W" + std::to_string(r), static_cast<float>(r)};
  // What the old file held in the reserved bytes must not survive.
  WriteFile("FF-H0.TYP", std::string(432, '\xEE'));
  Rec.HallFileAtStart = std::string(432, '\xEE');  // as start-up read it: no other game saved since

  ASSERT_EQ(SaveHallOfFame(), "");

  std::string expected;
  expected += ScoreRecord("ANN             ", {0x00, 0x00, 0x20, 0x84}, 'A');
  expected += ScoreRecord("SIXTEEN CHARS!!!", {0x00, 0x00, 0x00, 0x84}, 'B');
  expected += ScoreRecord("A NAME LONGER TH", {0x00, 0x00, 0x80, 0x81}, 'I');
  expected += ScoreRecord(std::string(16, '\0'), {0, 0, 0, 0}, 0);
  for (int r = 5; r <= 8; ++r)
    expected += ScoreRecord("P" + std::to_string(r) + std::string(14, ' '), {0x00, 0x00, 0x00, 0x80},
                            r == 8 ? 'I' : '-');
  const auto speed_record = [](const std::string& name16, int lo, int hi) {
    // Bytes 21-26 keep what record 8 left in the buffer: blanks and its letter.
    return name16 + Bytes({lo, hi}) + "   " + "     " + "I";
  };
  expected += speed_record("FAST            ", 46, 0);
  expected += speed_record("SLOW            ", 0xFD, 0xFF);
  expected += speed_record(std::string(16, '\0'), 0, 0);
  for (int r = 4; r <= 8; ++r) expected += speed_record("W" + std::to_string(r) + std::string(14, ' '), r, 0);
  ASSERT_EQ(expected.size(), 432u);
  EXPECT_EQ(ReadFile("FF-H0.TYP"), expected);

  ResetProgramState();
  Rec.LayoutDigit = "0";
  LoadHallOfFame();
  EXPECT_EQ(Rec.ScoreList[1].Name, "ANN             ");  // the trailing blanks are kept
  EXPECT_EQ(Rec.ScoreList[1].Points, 10.0f);
  EXPECT_EQ(Rec.ScoreList[1].SkillLetter, "A");
  EXPECT_EQ(Rec.ScoreList[3].Name, "A NAME LONGER TH");
  EXPECT_EQ(Rec.ScoreList[3].Points, -1.0f);
  EXPECT_EQ(Rec.ScoreList[4].Name, std::string(16, '\0'));
  EXPECT_EQ(Rec.ScoreList[4].SkillLetter, std::string(1, '\0'));
  EXPECT_EQ(Rec.ScoreList[8].Points, 0.5f);
  EXPECT_EQ(Rec.WpmList[1].Name, "FAST            ");
  EXPECT_EQ(Rec.WpmList[1].Speed, 46.0f);
  EXPECT_EQ(Rec.WpmList[2].Speed, -3.0f);
  EXPECT_EQ(Rec.WpmList[8].Speed, 8.0f);
}

TEST_F(HallFile, AMissingFileIsCreatedEmptyAndReadsAsEmptySlots) {
  LoadOptions();
  LoadHallOfFame();
  ASSERT_TRUE(std::filesystem::exists("FF-H0.TYP"));
  EXPECT_EQ(std::filesystem::file_size("FF-H0.TYP"), 0u);
  for (int r = 1; r <= 8; ++r) {
    EXPECT_EQ(Rec.ScoreList[r].Name, std::string(16, '\0'));
    EXPECT_EQ(Rec.ScoreList[r].Points, 0.0f);
    EXPECT_EQ(Rec.ScoreList[r].SkillLetter, std::string(1, '\0'));
    EXPECT_EQ(Rec.WpmList[r].Name, std::string(16, '\0'));
    EXPECT_EQ(Rec.WpmList[r].Speed, 0.0f);
  }
}

TEST_F(HallFile, APartRecordReadsAsZerosBeyondTheEnd) {
  // Record 1 whole, record 2 cut after three bytes of its name.
  WriteFile("FF-H0.TYP", ScoreRecord("FIRST           ", {0, 0, 0, 0x84}, 'B') + "SEC");
  Rec.LayoutDigit = "0";
  LoadHallOfFame();
  EXPECT_EQ(Rec.ScoreList[1].Points, 8.0f);
  EXPECT_EQ(Rec.ScoreList[2].Name, "SEC" + std::string(13, '\0'));
  EXPECT_EQ(Rec.ScoreList[2].Points, 0.0f);
  EXPECT_EQ(Rec.ScoreList[2].SkillLetter, std::string(1, '\0'));
  EXPECT_EQ(Rec.WpmList[1].Speed, 0.0f);
}

// Garbage of every kind loads, gives finite numbers and legal option values,
// and saves back to a file of the right size.
TEST_F(HallFile, AnyBytesLoadWithoutHarm) {
  std::mt19937 rng(1234);
  const auto random_bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  };
  const std::string files[] = {
      "", "x", std::string(100, '\0'), random_bytes(26), random_bytes(432), random_bytes(433),
      random_bytes(100000), std::string(432, '\xFF'),  // exponent 255 in every score
      std::string(27 * 20, '\x80'),
  };
  for (const auto& bytes : files) {
    ResetProgramState();
    WriteFile("FF-C.TYP", bytes);
    WriteFile("FF-H0.TYP", bytes);
    LoadOptions();
    LoadHallOfFame();
    SCOPED_TRACE(bytes.size());
    EXPECT_TRUE(Rec.LayoutDigit == "0" || Rec.LayoutDigit == "1" || Rec.LayoutDigit == "2") << Rec.LayoutDigit;
    EXPECT_TRUE(G.SoundOn == TRUE || G.SoundOn == FALSE);
    EXPECT_NE(G.SkillLevel, 0);
    for (int r = 1; r <= 8; ++r) {
      EXPECT_TRUE(std::isfinite(Rec.ScoreList[r].Points));
      EXPECT_EQ(Rec.ScoreList[r].Name.size(), 16u);
      EXPECT_EQ(Rec.ScoreList[r].SkillLetter.size(), 1u);
      EXPECT_EQ(Rec.WpmList[r].Name.size(), 16u);
    }
    ASSERT_EQ(SaveHallOfFame(), "");
    ASSERT_EQ(SaveOptions(), "");
    EXPECT_EQ(std::filesystem::file_size(HallFileName()), 432u);
    EXPECT_EQ(std::filesystem::file_size("FF-C.TYP"), 10u);
  }
}

TEST_F(HallFile, SomethingOtherThanAFileUnderTheNameLoadsAsEmpty) {
  ASSERT_EQ(::mkfifo("FF-C.TYP", 0600), 0);  // opening it for reading must not wait for a writer
  std::filesystem::create_directory("FF-H0.TYP");
  LoadOptions();
  LoadHallOfFame();
  EXPECT_EQ(G.SkillLevel, 1);
  EXPECT_EQ(Rec.ScoreList[1].Name, std::string(16, '\0'));
}

TEST_F(HallFile, AnotherGamesSaveIsMergedByTheEntryRules) {
  // This run read a file with A 50 and made Y 100 and, earlier, Z 100 (so Z
  // stands below Y) and a speed of 30; the slot of a pushed-out entry is not
  // this run's. Meanwhile another game saved X 100, W 10 and speeds 60 to 30.
  Rec.ScoreList[1] = {"Y", 100.0f, "A", true};
  Rec.ScoreList[2] = {"Z", 100.0f, "I", true};
  Rec.ScoreList[3] = {"A", 50.0f, "B"};
  Rec.WpmList[1] = {"S", 30.0f, true};
  const std::vector<ScoreEntry> savedScores = {{"X", 100.0f, "B"}, {"A", 50.0f, "B"}, {"W", 10.0f, "B"}};
  std::vector<WpmEntry> savedSpeeds;
  for (int r = 1; r <= 8; ++r) savedSpeeds.push_back({"T" + std::to_string(r), 70.0f - 5 * r});
  for (size_t i = 0; i < 8; ++i) {
    Rec.ScoreList[i + 1] = i < savedScores.size() ? savedScores[i] : ScoreEntry{};
    Rec.WpmList[i + 1] = savedSpeeds[i];
  }
  const std::string theirs = EncodeHallOfFame();
  ResetProgramState();
  Rec.ScoreList[1] = {"Y", 100.0f, "A", true};
  Rec.ScoreList[2] = {"Z", 100.0f, "I", true};
  Rec.ScoreList[3] = {"A", 50.0f, "B"};
  Rec.WpmList[1] = {"S", 30.0f, true};

  MergeHallOfFame(theirs);
  std::vector<std::string> scores, speeds;
  for (int r = 1; r <= 8; ++r) {
    scores.push_back(Rec.ScoreList[r].Name.substr(0, Rec.ScoreList[r].Name.find(' ')));
    speeds.push_back(Rec.WpmList[r].Name.substr(0, Rec.WpmList[r].Name.find(' ')));
  }
  // This run's equal entries keep their order, both above the other's.
  EXPECT_EQ(std::vector<std::string>(scores.begin(), scores.begin() + 5), (std::vector<std::string>{"Y", "Z", "X", "A", "W"}));
  EXPECT_EQ(Rec.ScoreList[2].SkillLetter, "I");
  // 30 ties the eighth speed: it goes in above it, pushing it out.
  EXPECT_EQ(speeds, (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "S"}));
  // Only this run's entries stay marked as its own, wherever they now stand.
  for (int r = 1; r <= 8; ++r) {
    EXPECT_EQ(Rec.ScoreList[r].MadeThisRun, r <= 2) << r;
    EXPECT_EQ(Rec.WpmList[r].MadeThisRun, r == 8) << r;
  }
}

TEST_F(SafeSave, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporaryFile) {
  // The umask's mode, and modes it would not give: a private file stays
  // private, a group's stays the group's.
  for (const mode_t mode : {0644, 0600, 0660}) {
    SCOPED_TRACE(mode);
    WriteFile("FF-H0.TYP", "old");
    ASSERT_EQ(::chmod("FF-H0.TYP", mode), 0);
    Rec.LayoutDigit = "0";
    ASSERT_EQ(SaveHallOfFame(), "");
    EXPECT_EQ(ReadFile("FF-H0.TYP").size(), 432u);
    struct stat st {};
    ASSERT_EQ(::stat("FF-H0.TYP", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(DirectoryListing(), (std::set<std::string>{"FF-H0.TYP"}));
  }
}

TEST_F(SafeSave, StaleTemporaryFilesFromACrashDoNoHarm) {
  WriteFile("FF-C.TYP.Ab12Cd", "half a save");
  WriteFile("FF-C.TYP.tmp", "junk");
  ASSERT_EQ(::chmod("FF-C.TYP.tmp", 0400), 0);
  G.SkillLevel = 2;
  ASSERT_EQ(SaveOptions(), "");
  EXPECT_EQ(ReadFile("FF-C.TYP"), Bytes({0, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DirectoryListing(), (std::set<std::string>{"FF-C.TYP", "FF-C.TYP.Ab12Cd", "FF-C.TYP.tmp"}));
}

TEST_F(SafeSave, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  // A directory that does not exist fails for every user, root included.
  G.HallFileStem = "missing/FF-H";
  G.OptionsFileStem = "missing/FF-C";
  Rec.LayoutDigit = "0";
  EXPECT_EQ(SaveHallOfFame(), "cannot save the hall of fame in missing/FF-H0.TYP: No such file or directory");
  EXPECT_EQ(SaveOptions(), "cannot save the options in missing/FF-C.TYP: No such file or directory");

  if (::geteuid() == 0) GTEST_SKIP() << "root ignores the permissions the rest of this test relies on";
  ResetProgramState();
  Rec.LayoutDigit = "0";
  WriteFile("FF-H0.TYP", "precious");
  WriteFile("FF-C.TYP", "options!!!");
  ASSERT_EQ(::chmod("FF-H0.TYP", 0444), 0);
  ASSERT_EQ(::chmod(".", 0555), 0);
  EXPECT_EQ(SaveHallOfFame(), "cannot save the hall of fame in FF-H0.TYP: Permission denied");
  EXPECT_EQ(ReadFile("FF-H0.TYP"), "precious");
  EXPECT_EQ(DirectoryListing(), (std::set<std::string>{"FF-C.TYP", "FF-H0.TYP"}));
  ASSERT_EQ(::chmod("FF-H0.TYP", 0644), 0);

  // Loading in the read-only directory: the missing file cannot be created,
  // and reads as empty without stopping anything.
  ASSERT_EQ(::chmod(".", 0755), 0);
  std::filesystem::remove("FF-H0.TYP");
  ASSERT_EQ(::chmod(".", 0555), 0);
  LoadHallOfFame();
  EXPECT_FALSE(std::filesystem::exists("FF-H0.TYP"));
  EXPECT_EQ(Rec.ScoreList[1].Points, 0.0f);

  // A file made read-only by its owner is not replaced behind their back.
  ASSERT_EQ(::chmod(".", 0755), 0);
  ASSERT_EQ(::chmod("FF-C.TYP", 0444), 0);
  EXPECT_EQ(SaveOptions(), "cannot save the options in FF-C.TYP: Permission denied");
  EXPECT_EQ(ReadFile("FF-C.TYP"), "options!!!");
}


// A name entry still open when another game's save is merged: its entry is
// found by its mark, at the place the merge gave it, and the copy this run
// saved earlier under the name typed so far is replaced, not kept beside it.
TEST_F(HallFile, TheEntryBeingNamedIsFollowedAcrossAMerge) {
  ScoreEntry mine{"PA", 20.0f, "I", true, true, std::string("PA")};
  Rec.ScoreList[1] = {"OTHER", 200.0f, "A"};
  Rec.ScoreList[2] = {"PA", 20.0f, "I"};
  const std::string theirs = EncodeHallOfFame();
  Rec.ScoreList[1] = mine;
  Rec.ScoreList[1].Name = "PAG";
  Rec.ScoreList[2] = ScoreEntry{};
  ff::HallEntry.Open = true;
  ff::HallEntry.MadeScores = ff::TRUE;
  ff::HallEntry.MadeWpms = ff::FALSE;
  ff::HallEntry.ScorePlace = 1;
  MergeHallOfFame(theirs);
  EXPECT_EQ(ff::HallEntry.ScorePlace, 2);
  EXPECT_EQ(Rec.ScoreList[1].Name.substr(0, 5), "OTHER");
  EXPECT_EQ(Rec.ScoreList[2].Name, "PAG");
  EXPECT_EQ(Rec.ScoreList[3].Points, 0.0f) << Rec.ScoreList[3].Name;
  ff::HallEntry = {};
}

}  // namespace
