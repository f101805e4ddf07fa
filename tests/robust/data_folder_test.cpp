// The data folder a game started from the desktop keeps its files in: the
// folders below HOME, and XDG_DATA_HOME with those on its way, are made as
// needed, but never HOME itself, whose absence (a home not mounted, a stale
// variable) is the player's to see. Each case runs in a child process, which may change its
// environment and current directory freely.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "platform/data_dir.h"

namespace fs = std::filesystem;
using fft::InChild;
using fft::TempFolder;

namespace {

class DataFolder : public ::testing::Test {
 protected:
  TempFolder folder_{"ff-datadir"};
  const fs::path& base_ = folder_.path();

  struct Outcome {
    bool entered = false;
    std::string error;  // or, when entered, the current directory
  };

  // EnterUserDataDir with the two variables (nullptr: unset), in a child.
  Outcome Enter(const char* xdg, const std::string& home) {
    const std::optional<std::string> report = InChild([&]() -> std::optional<std::string> {
      if (xdg) ::setenv("XDG_DATA_HOME", xdg, 1);
      else ::unsetenv("XDG_DATA_HOME");
      ::setenv("HOME", home.c_str(), 1);
      std::string error;
      const bool entered = ff::platform::EnterUserDataDir(error);
      return (entered ? "1" : "0") + (entered ? fs::current_path().string() : error);
    });
    if (!report || report->empty()) return {false, "the child said nothing"};
    return {(*report)[0] == '1', report->substr(1)};
  }

  fs::perms PermsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }
};

TEST_F(DataFolder, TheFoldersBelowAnExistingHomeAreMadePrivate) {
  const fs::path home = base_ / "home";
  fs::create_directory(home);
  // A trailing slash, as a hand-set HOME may have, changes nothing.
  const Outcome o = Enter(nullptr, home.string() + "/");
  ASSERT_TRUE(o.entered) << o.error;
  EXPECT_EQ(o.error, (home / ".local/share/fingerfall").string());
  for (const char* made : {".local", ".local/share", ".local/share/fingerfall"})
    EXPECT_EQ(PermsOf(home / made), fs::perms::owner_all) << made;
}

TEST_F(DataFolder, OnlyTheGamesOwnFolderIsMadeInAnExistingXdgDataHome) {
  const fs::path data = base_ / "data";
  fs::create_directory(data);
  const Outcome o = Enter(data.c_str(), (base_ / "nohome").string());
  ASSERT_TRUE(o.entered) << o.error;
  EXPECT_EQ(o.error, (data / "fingerfall").string());
  EXPECT_FALSE(fs::exists(base_ / "nohome"));
}

// The desktop's rules: a missing XDG_DATA_HOME is made, private, with the
// folders on the way to it.
TEST_F(DataFolder, AMissingXdgDataHomeIsMadePrivate) {
  const fs::path data = base_ / "new" / "data";
  const Outcome o = Enter(data.c_str(), (base_ / "nohome").string());
  ASSERT_TRUE(o.entered) << o.error;
  EXPECT_EQ(o.error, (data / "fingerfall").string());
  for (const fs::path& made : {base_ / "new", data, data / "fingerfall"})
    EXPECT_EQ(PermsOf(made), fs::perms::owner_all) << made;
}

TEST_F(DataFolder, AMissingHomeIsAnErrorAndNothingIsMade) {
  const struct {
    const char* what;
    bool xdg;   // XDG_DATA_HOME names a folder in the home folder
    bool file;  // a file stands under the home folder's name
    const char* says;
  } cases[] = {
      {"a missing home folder", false, false, "the home folder, BASE/gone, is missing"},
      {"a home that is a file", false, true, "the home folder, BASE/gone, is not a folder"},
      {"an XDG_DATA_HOME in a missing home folder", true, false, "the home folder, BASE/gone, is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path gone = base_ / "gone";
    fs::remove_all(gone);
    if (c.file) std::ofstream(gone.string()) << "not a folder";
    const fs::path xdg = gone / ".local/share";
    const Outcome o = c.xdg ? Enter(xdg.c_str(), gone.string()) : Enter(nullptr, gone.string());
    EXPECT_FALSE(o.entered);
    std::string says = c.says;
    says.replace(says.find("BASE"), 4, base_.string());
    EXPECT_EQ(o.error, "fingerfall: cannot keep the options and the hall of fame in " + (xdg / "fingerfall").string() +
                           ": " + says);
    EXPECT_EQ(fs::is_directory(gone), false) << "the missing folder was made";
  }
  // An XDG_DATA_HOME that is a file is not a folder to keep them in.
  const fs::path file = base_ / "data";
  std::ofstream(file.string()) << "not a folder";
  EXPECT_EQ(Enter(file.c_str(), base_.string()).error,
            "fingerfall: cannot keep the options and the hall of fame in " + (file / "fingerfall").string() +
                ": XDG_DATA_HOME, " + file.string() + ", is not a folder");
}

}  // namespace
