// Where the paragraph file is found: the current directory first, then the
// installation the program belongs to.
#include <gtest/gtest.h>

#include <filesystem>

#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "temp_dir.h"

using namespace records_test;
using ff::Rec;
using namespace ff::records;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

TEST(ParagraphFilePaths, CurrentDirectoryThenTheInstalledDataDirectory) {
  const struct {
    const char* program;
    Paths paths;
  } cases[] = {
      {"/usr/games/fingerfall", {"FF-P0.TYP", "/usr/share/games/fingerfall/FF-P0.TYP"}},
      {"/opt/ff/games/fingerfall", {"FF-P0.TYP", "/opt/ff/share/games/fingerfall/FF-P0.TYP"}},
      // A program started by a relative name still looks beside its own games/.
      {"games/fingerfall", {"FF-P0.TYP", "share/games/fingerfall/FF-P0.TYP"}},
      // Unknown executable: the current directory alone, as the game always had.
      {"", {"FF-P0.TYP"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParagraphFilePaths("FF-P0.TYP", c.program), c.paths) << c.program;
}

TEST(ParagraphFilePaths, TheRunningProgramIsFound) {
  const std::string self = RunningProgramPath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute()) << self;
  EXPECT_TRUE(fs::is_regular_file(self)) << self;
}

// A fake installation in a temporary directory: prefix/games/fingerfall and
// prefix/share/games/fingerfall/FF-P0.TYP, with an empty current directory beside.
class InstalledLookup : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    Rec.LayoutDigit = "0";
    fs::create_directories("prefix/games");
    fs::create_directories("prefix/share/games/fingerfall");
    fs::create_directories("play");
    WriteFile("prefix/games/fingerfall", "");
    WriteFile("prefix/share/games/fingerfall/FF-P0.TYP", "installed line\r\n");
    fs::current_path("play");
  }
  Paths PathsHere() { return ParagraphFilePaths(ParagraphFileName(), (dir_ / "prefix/games/fingerfall").string()); }
};

TEST_F(InstalledLookup, AnEmptyDirectoryReadsTheInstalledFile) {
  ASSERT_TRUE(LoadParagraphsFrom(PathsHere()));
  EXPECT_EQ(Rec.ParagraphLines[1][1], "installed line");
  // Reading never creates a paragraph file, here or there.
  EXPECT_TRUE(DirectoryListing().empty());
}

TEST_F(InstalledLookup, TheCurrentDirectoryWins) {
  WriteFile("FF-P0.TYP", "my own line\r\n");
  ASSERT_TRUE(LoadParagraphsFrom(PathsHere()));
  EXPECT_EQ(Rec.ParagraphLines[1][1], "my own line");
}

TEST_F(InstalledLookup, AnUnreadableLocalNameFallsBackToTheInstalledFile) {
  fs::create_directory("FF-P0.TYP");
  ASSERT_TRUE(LoadParagraphsFrom(PathsHere()));
  EXPECT_EQ(Rec.ParagraphLines[1][1], "installed line");
}

TEST_F(InstalledLookup, NeitherPlaceHasItAndTheLoadFails) {
  fs::remove(dir_ / "prefix/share/games/fingerfall/FF-P0.TYP");
  Rec.ParagraphLines[1][1] = "untouched";
  EXPECT_FALSE(LoadParagraphsFrom(PathsHere()));
  EXPECT_EQ(Rec.ParagraphLines[1][1], "untouched");
}

// A layout kept in the options file by an earlier run, whose paragraphs are
// nowhere: the message says where the layout came from and how to play on.
// A layout the command line asked for needs no such line.
using StoredLayout = InTempDir;

TEST_F(StoredLayout, WithoutItsParagraphsSaysWhereItCameFromAndHowToPlayOn) {
  const struct {
    const char* what;
    std::string options;       // FF-C.TYP
    const char* commandLine;   // --layout, or nothing
    bool told;
  } cases[] = {
      {"dvorak kept in the options file", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 2, 0}), nullptr, true},
      {"dvorak asked for now", Bytes({0, 0, 0, 0, 1, 0, 0, 0, 2, 0}), "dvorak", false},
      {"dvorak asked for again", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 2, 0}), "dvorak", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    WriteFile("FF-C.TYP", c.options);
    LoadOptions();
    if (c.commandLine) ChooseLayout(static_cast<int16_t>(ff::keyboard::LayoutNumberOf(c.commandLine)));
    ASSERT_FALSE(LoadParagraphsFrom({ParagraphFileName()}));
    const std::string text = ParagraphFileNotFound();
    EXPECT_EQ(text.rfind("fingerfall: no readable FF-P1.TYP in the current directory", 0), 0u) << text;
    const auto line = text.find('\n');
    if (c.told) {
      EXPECT_EQ(text.substr(line + 1),
                "the dvorak layout was kept in FF-C.TYP by an earlier run; `fingerfall --layout us` plays on the U.S. "
                "layout");
    } else {
      EXPECT_EQ(line, std::string::npos) << text;
    }
  }
}

}  // namespace
