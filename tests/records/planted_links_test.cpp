// Data files in a folder others can write to: a symbolic link planted under a
// data file's name is never written through, and is followed on reading only
// when it is the player's or root's and leads to a file of theirs. Each case runs
// in a child process as the player it is about: root, and an ordinary user
// (nobody) when the tests run as root; as an ordinary user otherwise. Links
// owned by someone else need root to be set up.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/headless/headless.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/history.h"
#include "temp_dir.h"

using namespace records_test;
using fft::InChild;
using fft::TempFolder;
using ff::G;
using ff::Rec;
using namespace ff::records;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 12345;  // the one who plants the link
constexpr uid_t kFolderOwner = 12346;
constexpr gid_t kTeam = 12347;  // the group a shared folder belongs to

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
// returned ("!" when the child could not become that user). With `team`,
// the user is also a member of the shared folder's group; `primary` is
// the group they act as, their own unless given.
std::string RunAs(uid_t uid, const fs::path& dir, const std::function<std::string()>& body, bool team = false,
                  gid_t primary = static_cast<gid_t>(-1)) {
  const std::optional<std::string> report = InChild([&]() -> std::optional<std::string> {
    bool ok = true;
    if (uid != ::geteuid()) {
      const gid_t gid = primary == static_cast<gid_t>(-1) ? GroupOf(uid) : primary;
      ok = ::setgroups(team ? 1 : 0, &kTeam) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
    }
    if (!ok || ::chdir(dir.c_str()) != 0) return std::nullopt;
    return body();
  });
  return report.value_or("!");
}

// What one game's files came to, as the child reports it.
struct Report {
  std::string shown;    // the first name of the hall of fame at start-up
  std::string failure;  // the save's message
  std::string notices;  // what the player is told about the files
};

Report Parse(const std::string& report) {
  const auto bar = report.find('|');
  const auto hash = report.find('#', bar);
  return {report.substr(0, bar), report.substr(bar + 1, hash - bar - 1), report.substr(hash + 1)};
}

// One game's start-up and EXIT, as far as the two files go: load both, take
// a score, save both (`meanwhile` runs between). Reports as Parse reads it.
std::string LoadAndSave(const std::function<void()>& meanwhile) {
  ResetProgramState();
  LoadOptions();
  LoadHallOfFame();
  const std::string shown = Rec.ScoreList[1].Name;
  Rec.ScoreList[1] = {"PLAYER", 100.0f, "B", true};
  meanwhile();
  const std::string failure = SaveBoth();
  return shown + "|" + failure + "#" + NoticeLines();
}

std::string LoadAndSave() {
  return LoadAndSave([] {});
}

// The game's line added to the history, as at a game's response chart:
// "" or why it could not be.
std::string RecordAGame() {
  ff::keyboard::BuildKeyTable(0);
  ff::platform::HeadlessPlatform h;
  ff::console::Attach(&h);
  G.SkillName = "Beginner";
  BeginGameHistory();
  return RecordGame();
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
  void SetUp() override { ASSERT_EQ(::chmod(base_.c_str(), 0755), 0); }
  // A fresh folder of its own with the given permissions and owner.
  fs::path Folder(const std::string& name, mode_t mode, uid_t owner) {
    const fs::path dir = base_ / name;
    fs::create_directory(dir);
    EXPECT_EQ(::chown(dir.c_str(), owner, GroupOf(owner)), 0);
    EXPECT_EQ(::chmod(dir.c_str(), mode), 0);
    return dir;
  }
  TempFolder folder_{"ff-links"};
  const fs::path& base_ = folder_.path();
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

      const std::string report = RunAs(player, dir, [] { return LoadAndSave(); });
      ASSERT_NE(report, "!") << "could not run as " << Who(player);
      const Report r = Parse(report);
      EXPECT_EQ(r.failure, "") << "the save failed";
      EXPECT_EQ(r.notices, "");
      EXPECT_EQ(r.shown == kNotes.substr(0, 16), t.readable) << "first name shown: '" << r.shown << "'";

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

// A link of the player's may name its file relative to the link, through
// folders; each link on the way is read relative to its own folder.
TEST_F(PlantedLinks, ARelativeLinkThroughAFolderIsFollowed) {
  const std::string kept = "KEPT HALL       " + std::string("\x00\x00\x48\x88", 4) + "      B" + std::string(405, '\0');
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // (link, what it names), the first under the name
  };
  const std::vector<Case> cases = {
      {"into a folder", {{"FF-H0.TYP", "kept/FF-H0.TYP"}}},
      {"into a folder, then out of it to another",
       {{"FF-H0.TYP", "kept/hop"}, {"kept/hop", "../store/FF-H0.TYP"}}},
  };
  for (const uid_t player : Players()) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.what) + ", as " + Who(player));
      const fs::path dir = Folder("relative-" + std::to_string(player) + "-" + std::to_string(i), 0755, player);
      for (const char* sub : {"kept", "store"}) {
        fs::create_directory(dir / sub);
        ASSERT_EQ(::chown((dir / sub).c_str(), player, GroupOf(player)), 0);
      }
      const fs::path file = dir / (c.links.size() == 1 ? "kept" : "store") / "FF-H0.TYP";
      WriteFile(file.string(), kept);
      ASSERT_EQ(::chown(file.c_str(), player, GroupOf(player)), 0);
      for (const auto& [link, names] : c.links) {
        fs::create_symlink(names, dir / link);
        ASSERT_EQ(::lchown((dir / link).c_str(), player, GroupOf(player)), 0);
      }
      const Report r = Parse(RunAs(player, dir, [] { return LoadAndSave(); }));
      EXPECT_EQ(r.shown, "KEPT HALL       ");
      EXPECT_EQ(r.notices, "");
      EXPECT_EQ(r.failure, "");
      EXPECT_EQ(ReadFile(file.string()), kept) << "the linked file was written";
    }
  }
}

// ---- Whose link, to whose file: followed on reading or not ----

// A stranger shares the folder with the player and plants links in it. The
// player's own links and root's are followed, and only to a file of the
// player's or root's; whatever is not followed shows nothing of what it
// leads to, leaves none of it in the saved file, and is named in a notice.
TEST_F(PlantedLinks, AreFollowedOnlyWhenThePlayersOrRootsAndSoIsTheFileTheyLeadTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "links and files owned by another user need root to be set up";
  enum Owner { Player, Root, Stranger, FolderOwner };
  struct Case {
    const char* what;
    std::vector<Owner> links;  // the link under the name first, then each link it leads through
    Owner target;
    mode_t folderMode;
    const char* refusal;  // what the notice says, "" when followed
  };
  const std::vector<Case> cases = {
      {"the player's own link to the player's file", {Player}, Player, 0777, ""},
      {"root's link to the player's file", {Root}, Player, 0777, ""},
      {"the player's own link to root's file", {Player}, Root, 0777, ""},
      {"the player's link through the player's link", {Player, Player}, Player, 0777, ""},
      {"a stranger's link to the player's file, open folder", {Stranger}, Player, 0777, "it is a link of uid 12345's"},
      {"a stranger's link to the player's file, group folder", {Stranger}, Player, 02775, "it is a link of uid 12345's"},
      {"a stranger's link to the player's file, sticky folder", {Stranger}, Player, 01777, "it is a link of uid 12345's"},
      {"the folder owner's link in a sticky folder", {FolderOwner}, Player, 01777, "it is a link of uid 12346's"},
      {"a stranger's link to root's file", {Stranger}, Root, 0777, "it is a link of uid 12345's"},
      {"the player's link to a stranger's file", {Player}, Stranger, 0777, "the file it leads to is uid 12345's"},
      {"the player's link through a stranger's link",
       {Player, Stranger},
       Player,
       0777,
       "it leads through a link of uid 12345's"},
  };
  for (const uid_t player : Players()) {
    const auto uidOf = [&](Owner o) {
      return o == Player ? player : o == Root ? uid_t{0} : o == Stranger ? kStranger : kFolderOwner;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      // As root, root's and the player's are one; a stranger's is refused all the same.
      SCOPED_TRACE(std::string(c.what) + ", as " + Who(player));
      const std::string tag = std::to_string(player) + "-" + std::to_string(i);
      // The folder's group is the player's, so that a group folder is theirs to write in.
      const fs::path dir = Folder("shared-" + tag, 0755, kFolderOwner);
      ASSERT_EQ(::chown(dir.c_str(), kFolderOwner, GroupOf(player)), 0);
      ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
      const fs::path home = Folder("home-" + tag, 0755, player);
      const fs::path target = home / "notes.txt";
      WriteFile(target.string(), kNotes);
      ASSERT_EQ(::chown(target.c_str(), uidOf(c.target), 0), 0);
      ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
      // The chain, from the last link (next to the file) back to the name.
      fs::path next = target;
      for (size_t k = c.links.size(); k-- > 1;) {
        const fs::path hop = home / ("hop" + std::to_string(k));
        fs::create_symlink(next, hop);
        ASSERT_EQ(::lchown(hop.c_str(), uidOf(c.links[k]), 0), 0);
        next = hop;
      }
      const fs::path link = dir / "FF-H0.TYP";
      fs::create_symlink(next, link);
      ASSERT_EQ(::lchown(link.c_str(), uidOf(c.links[0]), 0), 0);
      const FileState before = StateOf(target);

      const std::string report = RunAs(player, dir, [] { return LoadAndSave(); });
      ASSERT_NE(report, "!") << "could not run as " << Who(player);
      const Report r = Parse(report);
      const bool followed = std::string(c.refusal).empty();
      EXPECT_EQ(r.shown == kNotes.substr(0, 16), followed) << "first name shown: '" << r.shown << "'";
      EXPECT_EQ(StateOf(target), before) << "what the link points at was changed";
      if (followed) {
        EXPECT_EQ(r.notices, "");
      } else {
        EXPECT_EQ(r.notices, std::string("fingerfall: FF-H0.TYP was not read: ") + c.refusal +
                                 " (only links of yours or root's, to files of yours or root's, are followed); the "
                                 "hall of fame started empty, and EXIT saves it in the link's place");
        EXPECT_EQ(StateOf(link).bytes.find("DIARY"), std::string::npos) << "the notes were saved";
      }
      // In a sticky folder another's link may be replaced only by root (or
      // its owner); elsewhere the save puts the player's file in its place.
      if (c.folderMode & S_ISVTX && player != 0) {
        EXPECT_NE(r.failure.find("holds the name, and in this sticky folder only its owner may replace it"),
                  std::string::npos)
            << r.failure;
        EXPECT_EQ(StateOf(link).type, static_cast<mode_t>(S_IFLNK));
      } else {
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(StateOf(link).type, static_cast<mode_t>(S_IFREG));
        EXPECT_EQ(StateOf(link).bytes.substr(0, 6), "PLAYER");
      }
    }
  }
}

// The save reads the hall again under its lock, to merge what another game
// saved meanwhile: a link planted during the game is held to start-up's rule.
TEST_F(PlantedLinks, ALinkPlantedDuringTheGameIsNotMergedAtExit) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs root to be set up";
  const fs::path dir = Folder("shared", 0777, kFolderOwner);
  const fs::path target = Folder("home", 0755, 0) / "notes.txt";
  WriteFile(target.string(), kNotes);
  const auto plant = [&] {
    const fs::path link = dir / "FF-H0.TYP";
    fs::remove(link);
    fs::create_symlink(target, link);
    if (::lchown(link.c_str(), kStranger, kStranger) != 0) std::perror("lchown");
  };
  const Report r = Parse(RunAs(0, dir, [&] { return LoadAndSave(plant); }));
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.notices,
            "fingerfall: FF-H0.TYP was not read again at EXIT: it is a link of uid 12345's (only links of yours or "
            "root's, to files of yours or root's, are followed); this run's hall of fame is saved in the link's place");
  const std::string saved = ReadFile((dir / "FF-H0.TYP").string());
  EXPECT_EQ(saved.substr(0, 6), "PLAYER");
  EXPECT_EQ(saved.find("DIARY"), std::string::npos) << "the notes were merged into the save";
  EXPECT_EQ(ReadFile(target.string()), kNotes);
}

// In a sticky folder a save may not replace another user's entry: the
// refusal says whose entry holds the name rather than the system's bare
// "Operation not permitted".
TEST_F(PlantedLinks, ASaveRefusedInAStickyFolderSaysAnotherUsersFileHoldsTheName) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file owned by another user needs root to be set up";
  struct Case {
    const char* what;
    mode_t mode;  // of the stranger's file
    const char* entry;
  };
  for (const Case& c : {Case{"a file the player may write", 0666, "a file"},
                        Case{"a file the player may only read", 0644, "a file"}}) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Folder(std::string("sticky-") + std::to_string(c.mode), 01777, kFolderOwner);
    WriteFile((dir / "FF-H0.TYP").string(), std::string(432, '\0'));
    ASSERT_EQ(::chown((dir / "FF-H0.TYP").c_str(), kStranger, kStranger), 0);
    ASSERT_EQ(::chmod((dir / "FF-H0.TYP").c_str(), c.mode), 0);
    const Report r = Parse(RunAs(kNobody, dir, [] { return LoadAndSave(); }));
    EXPECT_EQ(r.failure, "cannot save the hall of fame in FF-H0.TYP: " + std::string(c.entry) +
                             " of uid 12345's holds the name, and in this sticky folder only its owner may replace it");
    EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()), std::string(432, '\0'));
  }
}

// ---- A file with a second name ----

// Where fs.protected_hardlinks is 0, anyone may give a file of the player's
// a second name (a hard link) in a folder they can write; root plays that
// part here. Whoever owns such a file, it is not read, not written in place,
// and the file saved in its place has a new file's mode, never the linked
// file's: in a group's folder that mode would hand the linked file's group
// rights to the folder's group.
TEST_F(PlantedLinks, AFileWithASecondNameIsNotReadNorWrittenNorItsModeCarried) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second name for another user's file needs root to be made";
  const uid_t player = kNobody;
  const fs::path home = Folder("home", 0700, player);
  const std::vector<std::string> names = {"FF-H0.TYP", "FF-C.TYP", "fingerfall-history-us.tsv"};
  // The player's private files, each given a second name in the folder.
  const auto privateFile = [&](const std::string& name) {
    const fs::path notes = home / ("notes-" + name);
    WriteFile(notes.string(), kNotes);
    EXPECT_EQ(::chown(notes.c_str(), player, GroupOf(player)), 0);
    EXPECT_EQ(::chmod(notes.c_str(), 0660), 0);
    return notes;
  };

  // A folder shared by a group the player is in: what is saved there is
  // the group's to read.
  const fs::path shared = Folder("shared", 02775, kFolderOwner);
  ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kTeam), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
  std::vector<FileState> before;
  for (const std::string& name : names) {
    const fs::path notes = privateFile(name);
    ASSERT_EQ(::link(notes.c_str(), (shared / name).c_str()), 0);
    before.push_back(StateOf(notes));
  }
  const std::string report = RunAs(
      player, shared,
      [] {
        ::umask(077);
        std::string history;
        const std::string game = LoadAndSave([&] { history = RecordAGame(); });
        return history.empty() ? game : "the history was not saved: " + history;
      },
      true);
  ASSERT_NE(report, "!");
  const Report r = Parse(report);
  EXPECT_NE(r.shown, kNotes.substr(0, 16)) << "the notes were read as the hall of fame";
  EXPECT_EQ(r.failure, "");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(r.notices.find("fingerfall: " + name +
                             " was not read: the file has 2 names (hard links), so it may be a file of yours that "
                             "someone else linked here"),
              std::string::npos)
        << r.notices;
    struct stat st {};
    ASSERT_EQ(::lstat((shared / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u) << "the save wrote into the linked file";
    EXPECT_EQ(st.st_uid, player);
    EXPECT_EQ(st.st_gid, kTeam);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "not the mode the player's umask gives a new file";
    EXPECT_EQ(ReadFile((shared / name).string()).find("DIARY"), std::string::npos) << "the notes were saved";
  }
  for (size_t i = 0; i < names.size(); ++i) {
    FileState after = StateOf(home / ("notes-" + names[i]));
    EXPECT_EQ(after, before[i]) << names[i] << ": the linked file was changed";
  }

  // A folder of the stranger's that the player may not write: the hall of
  // fame cannot be replaced, and is not written over in place either.
  const fs::path theirs = Folder("theirs", 0755, kStranger);
  const fs::path notes = privateFile("theirs");
  ASSERT_EQ(::chmod(notes.c_str(), 0644), 0);
  ASSERT_EQ(::link(notes.c_str(), (theirs / "FF-H0.TYP").c_str()), 0);
  const Report refused = Parse(RunAs(player, theirs, [] { return LoadAndSave(); }));
  EXPECT_EQ(refused.failure,
            "cannot save the hall of fame in FF-H0.TYP: the folder takes no new file (Permission denied), and the file "
            "has 2 names (hard links), which is not written over in place: its other name may be a file of yours that "
            "is not the game's\n"
            "cannot save the options in FF-C.TYP: Permission denied");
  EXPECT_EQ(ReadFile(notes.string()), kNotes);
}

// ---- A folder a group shares ----

// The names of a saved hall of fame's scores, best first, blanks cut.
std::vector<std::string> ScoreNames(const std::string& hall) {
  std::vector<std::string> names;
  for (size_t r = 0; r < 8 && 27 * r + 27 <= hall.size() && hall[27 * r] != '\0'; ++r) {
    std::string name = hall.substr(27 * r, 16);
    names.push_back(name.erase(name.find_last_not_of(' ') + 1));
  }
  return names;
}

// One member's game: a score under `name`, then EXIT's save with the umask
// given. Returns the save's failures ("" when both landed).
std::string ScoreAndSave(const std::string& name, float points, mode_t mask) {
  ::umask(mask);
  ResetProgramState();
  LoadOptions();
  LoadHallOfFame();
  G.Score = points;
  G.SkillLevel = 1;
  TakeIntoLists();
  Rec.ScoreList[ff::HallEntry.ScorePlace].Name = name;
  return SaveBoth();
}

// Two members of a group share a folder that is not sticky, which lets
// each of them replace the other's files. So every member's save lands,
// merged with what the last one saved, whatever mode their umasks gave the
// files; but a file only keeps its mode with its group, and never hands its
// group's rights to another group.
TEST_F(PlantedLinks, EveryMembersSaveLandsInAGroupsFolderWhateverTheUmask) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users need root to be set up";
  constexpr uid_t kAnna = 23411, kBert = 23412;  // their own groups have their numbers
  struct Case {
    const char* what;
    mode_t folder;
    mode_t annaMask, bertMask;
    gid_t annaActsAs;        // the group Anna's new files get outside a setgid folder
    mode_t bertMode;         // what Bert's save leaves
    gid_t bertGroup;
  };
  const std::vector<Case> cases = {
      {"a setgid folder, the default umask", 02775, 022, 022, kAnna, 0644, kTeam},
      {"a setgid folder, a group's umask", 02775, 002, 002, kAnna, 0664, kTeam},
      {"a plain folder, Anna's file in the group", 0775, 002, 022, kTeam, 0664, kTeam},
      {"a plain folder, Anna's file in her own group", 0775, 002, 022, kAnna, 0644, kBert},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const fs::path dir = Folder("team-" + std::to_string(i), c.folder, kFolderOwner);
    ASSERT_EQ(::chown(dir.c_str(), kFolderOwner, kTeam), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder), 0);
    const auto anna = [&](const std::string& name, float points) {
      return RunAs(kAnna, dir, [&] { return ScoreAndSave(name, points, c.annaMask); }, true, c.annaActsAs);
    };
    EXPECT_EQ(anna("ANNA", 300), "");
    EXPECT_EQ(RunAs(kBert, dir, [&] { return ScoreAndSave("BERT", 200, c.bertMask); }, true), "")
        << "Bert's save did not land";
    struct stat st {};
    ASSERT_EQ(::stat((dir / "FF-H0.TYP").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kBert);
    EXPECT_EQ(st.st_gid, c.bertGroup);
    EXPECT_EQ(st.st_mode & 07777, c.bertMode);
    EXPECT_EQ(ScoreNames(ReadFile((dir / "FF-H0.TYP").string())), (std::vector<std::string>{"ANNA", "BERT"}));
    // And back: Anna's next save replaces Bert's file in turn.
    EXPECT_EQ(anna("ANNA AGAIN", 100), "");
    EXPECT_EQ(ScoreNames(ReadFile((dir / "FF-H0.TYP").string())),
              (std::vector<std::string>{"ANNA", "BERT", "ANNA AGAIN"}));
  }

  // A member whose umask keeps their file from the group: the others cannot
  // read it, so their saves would lose it, and are refused.
  const fs::path dir = Folder("private", 02775, kFolderOwner);
  ASSERT_EQ(::chown(dir.c_str(), kFolderOwner, kTeam), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
  EXPECT_EQ(RunAs(kAnna, dir, [] { return ScoreAndSave("ANNA", 300, 077); }, true), "");
  const std::string annas = ReadFile((dir / "FF-H0.TYP").string());
  EXPECT_EQ(RunAs(kBert, dir, [] { return ScoreAndSave("BERT", 200, 022); }, true),
            "cannot save the hall of fame in FF-H0.TYP: it is uid 23411's, and you may not read it: saving over it "
            "would lose what it holds\n"
            "cannot save the options in FF-C.TYP: it is uid 23411's, and you may not read it: saving over it would "
            "lose what it holds");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()), annas);
}

// ---- A folder the player may enter and write but not list ----

TEST_F(PlantedLinks, AFolderThatCannotBeListedStillLoadsAndSaves) {
  const uid_t player = ::geteuid() == 0 ? kNobody : ::geteuid();
  const fs::path dir = Folder("unlisted", 0755, ::geteuid());
  ASSERT_EQ(::chmod(dir.c_str(), ::geteuid() == 0 ? 0733 : 0300), 0);
  const std::string report = RunAs(player, dir, [] { return LoadAndSave(); });
  ::chmod(dir.c_str(), 0755);
  ASSERT_NE(report, "!");
  EXPECT_EQ(Parse(report).failure, "");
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
  const std::string report = RunAs(player, dir, [] { return LoadAndSave(); });
  ASSERT_NE(report, "!");
  EXPECT_EQ(Parse(report).failure, "");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()).substr(0, 6), "PLAYER");
  EXPECT_EQ(ReadFile((dir / "FF-H0.TYP").string()).size(), 432u);
  EXPECT_EQ(ReadFile((dir / "FF-C.TYP").string()), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fs::status(dir / "FF-H0.TYP").permissions(), fs::perms(0644));

  // Neither file writable either: both failures, one line each.
  for (const char* name : {"FF-H0.TYP", "FF-C.TYP"}) ASSERT_EQ(::chmod((dir / name).c_str(), 0444), 0);
  const std::string refused = RunAs(player, dir, [] { return LoadAndSave(); });
  EXPECT_EQ(Parse(refused).failure,
            "cannot save the hall of fame in FF-H0.TYP: Permission denied\n"
            "cannot save the options in FF-C.TYP: Permission denied");
  ::chmod(dir.c_str(), 0755);
}

}  // namespace
