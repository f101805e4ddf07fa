// The whole program against a disk that will not take its files, a
// directory holding what a crash left behind, and a run ended from outside in
// the middle of the hall of fame. Each runs the real program on the headless
// machine from start-up to EXIT (or the signal).
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "harness.h"
#include "state/colors.h"
#include "state/globals.h"
#include "platform/file_store.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/history.h"
#include "shell/program.h"

using namespace fft;
namespace fs = std::filesystem;

namespace {

// The files a previous run left: skill Beginner, sound off, two keys, and one
// score of 200 by EARLIER (200 is 1.5625 x 2^7: MBF 00 00 48 88).
const std::string kPreviousOptions("\x00\x00\x01\x00\x01\x00\x00\x00\x02\x00", 10);
std::string PreviousHall() {
  std::string hall = std::string("EARLIER         ") + std::string("\x00\x00\x48\x88", 4) + "      B";
  for (int r = 2; r <= 8; ++r) hall += std::string(20, '\0') + "      " + std::string(1, '\0');
  for (int r = 9; r <= 16; ++r) hall += std::string(18, '\0') + "        " + std::string(1, '\0');
  return hall;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct Outcome {
  ff::shell::ProgramResult result;
  std::string row10;  // the first hall-of-fame row as the menu showed it
};

// One run in the current directory: at the menu, CHANGE SKILL LEVEL (so that
// EXIT has something new to save), then EXIT.
Outcome ChangeSkillAndExit() {
  HeadlessPlatform h;
  h.TypeAhead("x");
  h.TypeAhead(" ");
  Outcome out;
  bool done = false;
  h.onWait = [&](HeadlessPlatform& p) {
    if (done || !MenuShown(p, 1)) return;
    done = true;
    out.row10 = p.RowText(10);
    for (const auto& k : {kDown, kDown, kDown, kEnter, kPgDn, kEnter}) p.KeyAfter(0, k);
  };
  out.result = ff::shell::RunProgram(h);
  return out;
}

// Runs ChangeSkillAndExit in a child process in `dir`, as the user nobody
// when we are root (root writes anywhere), and brings the outcome back.
std::optional<Outcome> ChangeSkillAndExitAsNobody(const fs::path& dir, std::string& skip) {
  const std::optional<std::string> answer = InChild([&]() -> std::optional<std::string> {
    bool ok = chdir(dir.c_str()) == 0;
    if (ok && geteuid() == 0) {
      const gid_t nogroup = 65534;
      const uid_t nobody = 65534;
      ok = setgroups(0, nullptr) == 0 && setresgid(nogroup, nogroup, nogroup) == 0 &&
           setresuid(nobody, nobody, nobody) == 0;
    }
    if (!ok) return std::nullopt;
    const Outcome o = ChangeSkillAndExit();
    return std::to_string(o.result.status) + "\n" + o.result.message + "\n" + o.row10;
  });
  if (!answer) {
    skip = "cannot run the program as the user nobody here";
    return std::nullopt;
  }
  const std::string& report = *answer;
  Outcome o;
  const auto first = report.find('\n');
  const auto second = report.find('\n', first + 1);
  o.result.status = std::stoi(report.substr(0, first));
  o.result.message = report.substr(first + 1, second - first - 1);
  o.row10 = report.substr(second + 1);
  return o;
}

// A directory holding the paragraph file and a previous run's two files.
fs::path PrepareGameDir(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy_file(SourceDir() / "data" / "FF-P0.TYP", dir / "FF-P0.TYP", fs::copy_options::overwrite_existing);
  WriteAll(dir / "FF-C.TYP", kPreviousOptions);
  WriteAll(dir / "FF-H0.TYP", PreviousHall());
  return dir;
}

void ExpectRefusedAndUntouched(const Outcome& o, const fs::path& dir, const std::string& reason,
                               const std::set<std::string>& extra = {}) {
  EXPECT_NE(o.row10.find("EARLIER"), std::string::npos) << "the previous hall of fame was not shown: " << o.row10;
  EXPECT_EQ(o.result.status, 1);
  EXPECT_NE(o.result.message.find("FF-H0.TYP"), std::string::npos) << o.result.message;
  EXPECT_NE(o.result.message.find(reason), std::string::npos) << o.result.message;
  EXPECT_EQ(ReadAll(dir / "FF-C.TYP"), kPreviousOptions);
  EXPECT_EQ(ReadAll(dir / "FF-H0.TYP"), PreviousHall());
  std::set<std::string> want{"FF-P0.TYP", "FF-C.TYP", "FF-H0.TYP"};
  want.insert(extra.begin(), extra.end());
  EXPECT_EQ(Listing(dir), want) << "a temporary file was left behind";
}

TEST(DiskFaults, AReadOnlyDirectoryRefusesTheSaveAndKeepsThePreviousFiles) {
  TempDir root;
  // Reachable by nobody, writable by nobody.
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path dir = PrepareGameDir(root.path() / "game");
  for (const char* name : {"FF-P0.TYP", "FF-C.TYP", "FF-H0.TYP"})
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::string skip;
  const auto outcome = ChangeSkillAndExitAsNobody(dir, skip);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  if (!outcome) GTEST_SKIP() << skip;
  ExpectRefusedAndUntouched(*outcome, dir, "Permission denied");
}

TEST(DiskFaults, AFullFilesystemRefusesTheSaveAndKeepsThePreviousFiles) {
  TempDir root;
  const fs::path dir = root.path() / "game";
  fs::create_directories(dir);
  if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a small filesystem here (needs root): " << std::strerror(errno);
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{dir};
  PrepareGameDir(dir);
  // Fill every block, so that not one byte of a new file fits.
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  {
    std::ofstream filler(dir / "filler", std::ios::binary | std::ios::app);
    while (filler.put('\0')) filler.flush();
  }
  fs::current_path(dir);
  const Outcome o = ChangeSkillAndExit();
  fs::current_path(root.path());
  ExpectRefusedAndUntouched(o, dir, "No space left on device", {"filler"});
}

TEST(DiskFaults, AHallOfFameNameTakenByADirectoryIsReportedAndTheOptionsStillSaved) {
  TempDir root;
  const fs::path dir = root.path();
  root.CopyParagraphs();
  WriteAll(dir / "FF-C.TYP", kPreviousOptions);
  fs::create_directory(dir / "FF-H0.TYP");
  const Outcome o = ChangeSkillAndExit();
  EXPECT_EQ(o.result.status, 1);
  EXPECT_NE(o.result.message.find("FF-H0.TYP"), std::string::npos) << o.result.message;
  EXPECT_TRUE(fs::is_directory(dir / "FF-H0.TYP"));
  // The options do not depend on the hall of fame: the new skill is kept.
  EXPECT_EQ(ReadAll(dir / "FF-C.TYP"), std::string("\x00\x00\x01\x00\x02\x00\x00\x00\x02\x00", 10));
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"FF-P0.TYP", "FF-C.TYP", "FF-H0.TYP"}));
}

TEST(DiskFaults, TemporaryFilesACrashLeftBehindDoNoHarm) {
  TempDir root;
  const fs::path dir = PrepareGameDir(root.path());
  // What a save cut off by a crash or a power cut leaves: temporary files
  // beside the real ones, in the names earlier versions' saves used and in
  // older ones, one of them holding a half-written hall of fame that names
  // another player. None can be told for an abandoned save of this game's
  // (killed_saves.sh has those): they are read by nothing, and stay.
  const std::string stale = std::string("STALE           ") + std::string("\x00\x00\x7f\x90", 4);
  const std::vector<std::string> leftovers = {"FF-H0.TYP.q7Xk2b", "FF-C.TYP.Zr91aa", "FF-H0.TYP.tmp"};
  for (const auto& name : leftovers) WriteAll(dir / name, stale);
  fs::permissions(dir / "FF-C.TYP.Zr91aa", fs::perms::owner_read);

  const Outcome o = ChangeSkillAndExit();
  EXPECT_EQ(o.result.status, 0) << o.result.message;
  EXPECT_EQ(o.result.message, "");
  EXPECT_NE(o.row10.find("EARLIER"), std::string::npos) << o.row10;
  EXPECT_EQ(o.row10.find("STALE"), std::string::npos) << o.row10;
  EXPECT_EQ(ReadAll(dir / "FF-H0.TYP"), PreviousHall());
  EXPECT_EQ(ReadAll(dir / "FF-C.TYP"), std::string("\x00\x00\x01\x00\x02\x00\x00\x00\x02\x00", 10));
  for (const auto& name : leftovers) EXPECT_EQ(ReadAll(dir / name), stale) << name;
  std::set<std::string> want{"FF-P0.TYP", "FF-C.TYP", "FF-H0.TYP"};
  want.insert(leftovers.begin(), leftovers.end());
  EXPECT_EQ(Listing(dir), want);
}

// ---- A run ended from outside while a name is being typed ----

// Drives one game from the menu: one hit for a score, then keys on no key
// until the shields are gone; the report is answered with a space. Returns
// true once the name entry is open (and nothing is typed yet).
struct OneHitGame {
  bool played = false, hit = false;
  bool operator()(HeadlessPlatform& h) {
    if (!played) {
      if (MenuShown(h, 1)) {
        played = true;
        h.KeyAfter(0, kDown);
        h.KeyAfter(0, kEnter);
      }
      return false;
    }
    if (h.KeysPending()) return false;
    if (ff::G.PauseAllowed != ff::FALSE && ff::G.GameOver == ff::FALSE) {
      if (auto bomb = LitBombKey(h)) {
        hit = hit || ff::G.Score > 0;
        h.KeyAfter(0, hit ? "~" : *bomb);
      }
      return false;
    }
    const std::string prompts = h.RowText(22) + h.RowText(23);
    if (prompts.find("press the space bar to continue") != std::string::npos) h.KeyAfter(0, " ");
    return prompts.find("When done, press ENTER") != std::string::npos;
  }
};

// The first score record of a saved hall of fame: name, points, skill.
void ExpectFirstScore(const std::string& hall, const std::string& name16) {
  ASSERT_EQ(hall.size(), 432u);
  EXPECT_EQ(hall.substr(0, 16), name16);
  // 10 points a hit with two keys in play: 20 is 00 00 20 85.
  EXPECT_EQ(hall.substr(16, 4), std::string("\x00\x00\x20\x85", 4));
  EXPECT_EQ(hall[26], 'B');
}

class EndedDuringNameEntry : public ::testing::TestWithParam<int> {};

TEST_P(EndedDuringNameEntry, KeepsTheScoreInTheSavedHallOfFame) {
  const int signal = GetParam();
  Session s;
  s.h.TypeAhead("x");
  s.h.TypeAhead(" ");
  OneHitGame game;
  bool typed = false;
  s.h.onWait = [&](HeadlessPlatform& h) {
    if (game(h) && !typed) {
      typed = true;
      for (char c : std::string("HALF")) h.KeyAfter(0, std::string(1, c));
      h.StopAt(h.VirtualNow() + kSecond, signal);
    }
  };
  const auto result = s.Run();
  ASSERT_TRUE(typed) << "the name entry never opened\n" << s.h.Dump();
  EXPECT_EQ(result.status, 128 + signal);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(ff::G.Score, 20.0f);
  const std::string hall = s.dir.Read("FF-H0.TYP");
  ASSERT_EQ(hall.size(), 432u);
  const std::string name = hall.substr(0, 16);
  EXPECT_TRUE(name == std::string(16, ' ') || name == "HALF            ") << "'" << name << "'";
  ExpectFirstScore(hall, name);
  EXPECT_EQ(s.dir.Read("FF-C.TYP").size(), 10u);
}

// Ended after the game is over but before the name entry opens: the score
// is kept with a blank name. The history has the game's line once its
// response chart was shown, and not before (the player saw no chart).
struct EarlyEnd {
  const char* name;
  std::function<bool(const HeadlessPlatform&)> reached;
  bool charted = true;
};
void PrintTo(const EarlyEnd& e, std::ostream* os) { *os << e.name; }

class EndedBeforeNameEntry : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(EndedBeforeNameEntry, KeepsTheScoreWithABlankName) {
  Session s;
  s.h.TypeAhead("x");
  s.h.TypeAhead(" ");
  bool played = false, stopped = false;
  s.h.onWait = [&](HeadlessPlatform& h) {
    if (stopped) return;
    if (!played) {
      if (MenuShown(h, 1)) {
        played = true;
        h.KeyAfter(0, kDown);
        h.KeyAfter(0, kEnter);
      }
      return;
    }
    if (ff::G.GameOver != ff::FALSE && ff::G.PauseAllowed == ff::FALSE) {
      if (GetParam().reached(h)) {
        stopped = true;
        h.StopAt(h.VirtualNow(), SIGHUP);
      } else if (!h.KeysPending() && (h.RowText(22) + h.RowText(23)).find("space bar to continue") != std::string::npos) {
        h.KeyAfter(0, " ");
      }
      return;
    }
    if (h.KeysPending() || ff::G.GameOver != ff::FALSE) return;
    if (auto bomb = LitBombKey(h)) h.KeyAfter(0, ff::G.Score > 0 ? "~" : *bomb);
  };
  const auto result = s.Run();
  ASSERT_TRUE(stopped) << s.h.Dump();
  EXPECT_EQ(result.status, 128 + SIGHUP);
  EXPECT_EQ(result.message, "");
  ExpectFirstScore(s.dir.Read("FF-H0.TYP"), std::string(16, ' '));
  const std::string history = s.dir.Exists("fingerfall-history-us.tsv") ? s.dir.Read("fingerfall-history-us.tsv") : "";
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), GetParam().charted ? 2 : 0) << history;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EndedBeforeNameEntry,
    ::testing::Values(EarlyEnd{"TheKeyboardExploding", [](const HeadlessPlatform&) { return true; }, false},
                      EarlyEnd{"TheResponseChart",
                               [](const HeadlessPlatform& h) {
                                 return h.RowText(18).find("Your average response time") != std::string::npos;
                               }},
                      EarlyEnd{"TheCongratulations",
                               [](const HeadlessPlatform& h) {
                                 return h.RowText(22).find("Great") != std::string::npos &&
                                        h.RowText(23).find("ENTER") == std::string::npos;
                               }}),
    [](const ::testing::TestParamInfo<EarlyEnd>& p) { return std::string(p.param.name); });

// ---- Two games in one folder ----

// Runs `body` in a child process and returns its exit status (-1 when the
// child did not exit normally).
int InChild(const std::function<int()>& body, pid_t& pid) {
  pid = fork();
  if (pid == 0) _exit(body());
  return 0;
}

int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The names and points of a saved hall of fame's score list, best first,
// as "NAME=points" with the name's trailing blanks cut.
std::vector<std::string> ScoreNames(const std::string& hall) {
  std::vector<std::string> out;
  for (int r = 0; r < 8 && static_cast<size_t>(27 * r + 27) <= hall.size(); ++r) {
    std::string name = hall.substr(27 * r, 16);
    if (name[0] == '\0') break;
    name.erase(name.find_last_not_of(' ') + 1);
    out.push_back(name);
  }
  return out;
}

TEST(TwoGamesInOneFolder, BothKeepTheirScoresWhenTheyLeaveTogether) {
  TempDir root;
  const fs::path dir = PrepareGameDir(root.path() / "shared");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  // Each plays a game that scores, types its name, and at the menu waits
  // until both are there before it chooses EXIT: both have read the file at
  // start-up, long before either saves.
  const auto player = [&](const std::string& name) {
    return [&, name] {
      Session s;
      fs::current_path(dir);
      s.h.TypeAhead("x");
      s.h.TypeAhead(" ");
      OneHitGame game;
      bool named = false, left = false;
      s.h.onWait = [&](HeadlessPlatform& h) {
        if (!named) {
          if (game(h)) {
            named = true;
            for (char c : name) h.KeyAfter(0, std::string(1, c));
            h.KeyAfter(0, kEnter);
          }
          return;
        }
        if (!left && !h.KeysPending() && ShowsAt(h, 25, 29, "         EXIT         ") &&
            h.RowText(23).find("ENTER") == std::string::npos) {
          left = true;
          char byte = 1;
          if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(90);
          h.KeyAfter(0, kPgDn);
          h.KeyAfter(0, kEnter);
        }
      };
      const auto result = s.Run();
      return left ? result.status : 91;
    };
  };
  pid_t alpha = 0, bravo = 0;
  InChild(player("ALPHA"), alpha);
  InChild(player("BRAVO"), bravo);
  char byte = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(read(ready[0], &byte, 1), 1) << "a game never reached the menu";
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  EXPECT_EQ(ExitStatusOf(alpha), 0);
  EXPECT_EQ(ExitStatusOf(bravo), 0);
  const std::vector<std::string> names = ScoreNames(ReadAll(dir / "FF-H0.TYP"));
  // Each 20 points: both below EARLIER's 200, the later save's above the
  // earlier's (a newcomer goes above its equals).
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0], "EARLIER");
  EXPECT_EQ(std::set<std::string>(names.begin() + 1, names.end()), (std::set<std::string>{"ALPHA", "BRAVO"}));
}

TEST(TwoGamesInOneFolder, ASaveWaitsForTheOtherGamesSaveAndMergesIt) {
  TempDir root;
  const fs::path dir = PrepareGameDir(root.path());
  int start[2], ready[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(ready), 0);
  // The saving game is started before the other game takes its lock, so
  // that it does not inherit the lock's descriptor.
  pid_t pid = 0;
  InChild(
      [&] {
        char go = 0;
        if (read(start[0], &go, 1) != 1) return 89;
        ff::shell::ResetProgramState();
        ff::G.DataFileExt = ".TYP";
        ff::G.HallFileStem = "FF-H";
        ff::Rec.LayoutDigit = "0";
        ff::records::LoadHallOfFame();
        ff::G.Score = 30;
        ff::G.SkillLevel = 3;
        ff::records::TakeIntoLists();
        ff::Rec.ScoreList[ff::HallEntry.ScorePlace].Name = "MINE";
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) return 90;
        return ff::records::SaveHallOfFame().empty() ? 0 : 1;
      },
      pid);
  std::optional<ff::platform::DirectoryLock> other(std::in_place, (dir / "FF-H0.TYP").string());
  ASSERT_TRUE(other->Held());
  ASSERT_EQ(write(start[1], "s", 1), 1);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // The other game, holding the lock, saves its new first place meanwhile.
  usleep(300 * 1000);
  std::string theirs = PreviousHall();
  theirs.replace(0, 27, std::string("OTHER           ") + std::string("\x00\x00\x7a\x89", 4) + "      A");
  theirs.replace(27, 27, PreviousHall().substr(0, 27));
  WriteAll(dir / "FF-H0.TYP", theirs);
  other.reset();
  EXPECT_EQ(ExitStatusOf(pid), 0);
  EXPECT_EQ(ScoreNames(ReadAll(dir / "FF-H0.TYP")), (std::vector<std::string>{"OTHER", "EARLIER", "MINE"}));
}

// A history the game cannot be added to: the run goes on, the hall of fame
// keeps the score, the history is left exactly as it is, and the run ends
// as a failed save of the hall of fame does, with status 1 and the reason.
struct UnwritableHistory {
  const char* name;
  std::function<void(const fs::path&)> make;
};
void PrintTo(const UnwritableHistory& u, std::ostream* os) { *os << u.name; }

class AHistoryThatCannotTakeTheGame : public ::testing::TestWithParam<UnwritableHistory> {};

TEST_P(AHistoryThatCannotTakeTheGame, IsLeftAsItIsAndTheRunEndsWithStatusOne) {
  Session s;
  const fs::path history = s.dir.path() / "fingerfall-history-us.tsv";
  GetParam().make(history);
  const auto state = [&] { return fs::is_directory(history) ? std::string("a folder") : ReadAll(history); };
  const std::string before = state();
  s.h.TypeAhead("x");
  s.h.TypeAhead(" ");
  OneHitGame game;
  bool named = false, left = false;
  s.h.onWait = [&](HeadlessPlatform& h) {
    if (!named) {
      if (game(h)) {
        named = true;
        for (char c : std::string("KEPT")) h.KeyAfter(0, std::string(1, c));
        h.KeyAfter(0, kEnter);
      }
    } else if (!left && !h.KeysPending() && ShowsAt(h, 25, 29, "         EXIT         ") &&
               h.RowText(23).find("ENTER") == std::string::npos) {
      left = true;
      h.KeyAfter(0, kPgDn);
      h.KeyAfter(0, kEnter);
    }
  };
  const auto result = s.Run();
  ASSERT_TRUE(left) << s.h.Dump();
  EXPECT_EQ(result.status, 1);
  // The reason is the history's own to word: said, on one line.
  EXPECT_EQ(result.message.rfind("fingerfall: cannot add this game to fingerfall-history-us.tsv: ", 0), 0u)
      << result.message;
  EXPECT_EQ(result.message.find('\n'), std::string::npos) << result.message;
  ExpectFirstScore(s.dir.Read("FF-H0.TYP"), "KEPT            ");
  EXPECT_TRUE(state() == before) << "the history was changed";
}

INSTANTIATE_TEST_SUITE_P(
    DiskFaults, AHistoryThatCannotTakeTheGame,
    ::testing::Values(
        UnwritableHistory{"AFolderUnderItsName", [](const fs::path& p) { fs::create_directory(p); }},
        // One byte over the most the game reads: not cut to what was read
        // and written back.
        UnwritableHistory{"OverItsSizeLimit",
                          [](const fs::path& p) {
                            std::string text = "date\ttime\n";
                            while (text.size() <= ff::records::kHistoryFileLimit) text += "2026-01-02\t09:00:00\n";
                            WriteAll(p, text);
                          }}),
    [](const ::testing::TestParamInfo<UnwritableHistory>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringNameEntry, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
