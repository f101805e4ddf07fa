// Data files in a folder others can write to: a symbolic link planted under a
// data file's name is never written through, and is followed on reading only
// where the kernel's protected-symlink rule would follow it. Each case runs
// in a child process as the player it is about: root, and an ordinary user
// (nobody) when the tests run as root; as an ordinary user otherwise. Links
// owned by someone else need root to be set up.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/data_files.h"
#include "temp_dir.h"

using namespace records_test;
using ff::G;
using ff::Rec;
using namespace ff::records;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 12345;  // the one who plants the link
constexpr uid_t kFolderOwner = 12346;

// The player's own file the link points at: its first 16 bytes would show as
// the first score's name when the link is followed.
const std::string kNotes = "DEAR DIARY, TODAY I LEARNED TO TYPE WITHOUT LOOKING AT THE KEYS.\n";

// The players to run each case as: the current user, and nobody when that
// is root.
std::vector<uid_t> Players() {
  if (::geteuid() != 0) return {::geteuid()};
  return {0, kNobody};
}

gid_t GroupOf(uid_t uid) {
  if (uid == ::geteuid()) return ::getegid();
  return uid == kNobody ? 65534 : uid;
}

std::string Who(uid_t uid) { return uid == 0 ? "root" : "uid " + std::to_string(uid); }

// Runs `body` in a child process as `uid` in `dir`, and returns what it
// returned ("!" when the child could not become that user).
std::string RunAs(uid_t uid, const fs::path& dir, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "!";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    bool ok = true;
    if (uid != ::geteuid()) {
      const gid_t gid = GroupOf(uid);
      ok = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
    }
    ok = ok && ::chdir(dir.c_str()) == 0;
    const std::string report = ok ? body() : "!";
    const ssize_t n = ::write(fds[1], report.data(), report.size());
    ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return report.empty() ? "!" : report;
}

// One game's start-up and EXIT, as far as the two files go: load both, take
// a score, save both. Reports the first name shown and the save's message.
std::string LoadAndSave() {
  ResetProgramState();
  LoadOptions();
  LoadHallOfFame();
  const std::string shown = Rec.ScoreList[1].Name;
  Rec.ScoreList[1] = {"PLAYER", 100.0f, "B", true};
  return shown + "|" + SaveBoth();
}

struct FileState {
  bool exists = false;
  mode_t type = 0;
  mode_t perms = 0;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& s, std::ostream* os) {
  if (!s.exists) {
    *os << "(absent)";
    return;
  }
  *os << "type " << std::oct << s.type << " mode " << s.perms << std::dec << ", " << s.bytes.size() << " bytes";
}

FileState StateOf(const fs::path& p) {
  FileState s;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return s;
  s.exists = true;
  s.type = st.st_mode & S_IFMT;
  s.perms = st.st_mode & 07777;
  if (S_ISREG(st.st_mode)) s.bytes = ReadFile(p.string());
  return s;
}

class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ff-links-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  // A fresh folder of its own with the given permissions and owner.
  fs::path Folder(const std::string& name, mode_t mode, uid_t owner) {
    const fs::path dir = base_ / name;
    fs::create_directory(dir);
    EXPECT_EQ(::chown(dir.c_str(), owner, GroupOf(owner)), 0);
    EXPECT_EQ(::chmod(dir.c_str(), mode), 0);
    return dir;
  }
  fs::path base_;
};

// ---- What the link points at: never written, whatever it is ----

TEST_F(PlantedLinks, ASaveReplacesTheLinkAndNeverWhatItPointsAt) {
  struct Target {
    const char* what;
    const char* linkName;
    std::function<void(const fs::path&)> make;  // makes the target, or nothing (dangling)
    bool readable;                             // followed on reading, the notes show as a name
  };
  const std::vector<Target> targets = {
      {"the player's notes", "FF-H0.TYP", [](const fs::path& p) { WriteFile(p.string(), kNotes); }, true},
      {"a read-only file",
       "FF-H0.TYP",
       [](const fs::path& p) {
         WriteFile(p.string(), kNotes);
         ::chmod(p.c_str(), 0444);
       },
       true},
      {"the options through a link", "FF-C.TYP", [](const fs::path& p) { WriteFile(p.string(), kNotes); }, false},
      {"a FIFO", "FF-H0.TYP", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, false},
      {"a directory", "FF-H0.TYP", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"nothing (a dangling link)", "FF-H0.TYP", [](const fs::path&) {}, false},
  };
  for (const uid_t player : Players()) {
    for (size_t i = 0; i < targets.size(); ++i) {
      const Target& t = targets[i];
      SCOPED_TRACE(std::string(t.what) + ", as " + Who(player));
      const std::string tag = std::to_string(player) + "-" + std::to_string(i);
      // The player's own folder, and elsewhere the file the link names.
      const fs::path dir = Folder("game-" + tag, 0755, player);
      const fs::path home = Folder("home-" + tag, 0755, player);
      const fs::path target = home / "notes.txt";
      t.make(target);
      if (fs::exists(fs::symlink_status(target))) {
        ASSERT_EQ(::lchown(target.c_str(), player, GroupOf(player)), 0);
      }
      fs::create_symlink(target, dir / t.linkName);
      ASSERT_EQ(::lchown((dir / t.linkName).c_str(), player, GroupOf(player)), 0);
      const FileState before = StateOf(target);

      const std::string report = RunAs(player, dir, LoadAndSave);
      ASSERT_NE(report, "!") << "could not run as " << Who(player);
      const std::string shown = report.substr(0, report.find('|'));
      EXPECT_EQ(report.substr(report.find('|') + 1), "") << "the save failed";
      EXPECT_EQ(shown == kNotes.substr(0, 16), t.readable) << "first name shown: '" << shown << "'";

      EXPECT_EQ(StateOf(target), before) << "what the link points at was changed";
      for (const char* name : {"FF-H0.TYP", "FF-C.TYP"}) {
        const FileState saved = StateOf(dir / name);
        EXPECT_EQ(saved.type, static_cast<mode_t>(S_IFREG)) << name << " is not a regular file now";
        EXPECT_EQ(saved.bytes.size(), std::string(name) == "FF-H0.TYP" ? 432u : 10u) << name;
      }
      EXPECT_EQ(StateOf(dir / "FF-H0.TYP").bytes.substr(0, 6), "PLAYER");
    }
  }
}

// ---- Whose link, in what folder: followed on reading or not ----

TEST_F(PlantedLinks, AreFollowedOnReadingOnlyWhereTheKernelWouldFollowThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "links owned by another user need root to be set up";
  enum Owner { Player, Stranger, FolderOwner };
  struct Case {
    const char* what;
    mode_t folderMode;
    Owner linkOwner;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"a stranger's link in a sticky shared folder", 01777, Stranger, false},
      {"the player's own link in a sticky shared folder", 01777, Player, true},
      {"the folder owner's link in a sticky shared folder", 01777, FolderOwner, true},
      {"a stranger's link in a shared folder without the sticky bit", 0777, Stranger, true},
      {"a stranger's link in a group-shared folder", 01775, Stranger, true},
  };
  for (const uid_t player : Players()) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.what) + ", as " + Who(player));
      const std::string tag = std::to_string(player) + "-" + std::to_string(i);
      const fs::path dir = Folder("shared-" + tag, c.folderMode, kFolderOwner);
      const fs::path home = Folder("home-" + tag, 0755, player);
      const fs::path target = home / "notes.txt";
      WriteFile(target.string(), kNotes);
      ASSERT_EQ(::chown(target.c_str(), player, GroupOf(player)), 0);
      const fs::path link = dir / "FF-H0.TYP";
      fs::create_symlink(target, link);
      const uid_t owner = c.linkOwner == Player ? player : c.linkOwner == Stranger ? kStranger : kFolderOwner;
      ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
      const FileState before = StateOf(target);

      const std::string report = RunAs(player, dir, LoadAndSave);
      ASSERT_NE(report, "!") << "could not run as " << Who(player);
      const std::string shown = report.substr(0, report.find('|'));
      const std::string failure = report.substr(report.find('|') + 1);
      EXPECT_EQ(shown == kNotes.substr(0, 16), c.followed) << "first name shown: '" << shown << "'";
      EXPECT_EQ(StateOf(target), before) << "what the link points at was changed";
      // The player is neither the folder's owner nor in its group. In a
      // sticky folder only the entry's owner (or the folder's, or root) may
      // replace it; where the save cannot, it says so and leaves the link.
      const bool writable = (c.folderMode & S_IWOTH) != 0;
      const bool replaceable = player == 0 || (writable && (!(c.folderMode & S_ISVTX) || owner == player));
      if (replaceable) {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(StateOf(link).type, static_cast<mode_t>(S_IFREG));
        EXPECT_EQ(StateOf(link).bytes.substr(0, 6), "PLAYER");
      } else {
        EXPECT_EQ(failure.rfind("cannot save the hall of fame in FF-H0.TYP: ", 0), 0u) << failure;
        EXPECT_EQ(StateOf(link).type, static_cast<mode_t>(S_IFLNK));
      }
    }
  }
}

// ---- A folder the player may enter and write but not list ----

TEST_F(PlantedLinks, AFolderThatCannotBeListedStillLoadsAndSaves) {
  const uid_t player = ::geteuid() == 0 ? kNobody : ::geteuid();
  const fs::path dir = Folder("unlisted", 0755, ::geteuid());
  ASSERT_EQ(::chmod(dir.c_str(), ::geteuid() == 0 ? 0733 : 0300), 0);
  const std::string report = RunAs(player, dir, LoadAndSave);
  ::chmod(dir.c_str(), 0755);
  ASSERT_NE(report, "!");
  EXPECT_EQ(report.substr(report.find('|') + 1), "");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()).substr(0, 6), "PLAYER");
}

// ---- A folder that takes no new file ----

TEST_F(PlantedLinks, AReadOnlyFolderWithWritableFilesIsSavedInPlaceAndBothFailuresAreReported) {
  // Root writes into any folder: the fallback is the ordinary user's.
  const uid_t player = ::geteuid() == 0 ? kNobody : ::geteuid();
  const fs::path dir = Folder("readonly", 0755, ::geteuid());
  WriteFile((dir / "FF-H0.TYP").string(), std::string(432, '\0'));
  WriteFile((dir / "FF-C.TYP").string(), std::string(10, '\0'));
  for (const char* name : {"FF-H0.TYP", "FF-C.TYP"})
    ASSERT_EQ(::chown((dir / name).c_str(), player, GroupOf(player)), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  const std::string report = RunAs(player, dir, LoadAndSave);
  ASSERT_NE(report, "!");
  EXPECT_EQ(report.substr(report.find('|') + 1), "");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()).substr(0, 6), "PLAYER");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()).size(), 432u);
  EXPECT_EQ(ReadFile((dir / "FF-C.TYP").string()), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fs::status(dir / "FF-H0.TYP").permissions(), fs::perms(0644));

  // Neither file writable either: both failures, one line each.
  for (const char* name : {"FF-H0.TYP", "FF-C.TYP"}) ASSERT_EQ(::chmod((dir / name).c_str(), 0444), 0);
  const std::string refused = RunAs(player, dir, LoadAndSave);
  EXPECT_EQ(refused.substr(refused.find('|') + 1),
            "cannot save the hall of fame in FF-H0.TYP: Permission denied\n"
            "cannot save the options in FF-C.TYP: Permission denied");
  ::chmod(dir.c_str(), 0755);
}

}  // namespace
