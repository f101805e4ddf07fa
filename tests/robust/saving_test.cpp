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

#include <csignal>
#include <cstring>
#include <filesystem>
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

bool MenuShown(const HeadlessPlatform& h, int item) {
  return ShowsAt(h, 25, 29, "         EXIT         ") && BrightBg(h.AttrAt(19 + item, 29));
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
  int fds[2];
  if (pipe(fds) != 0) {
    skip = "no pipe";
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    bool ok = chdir(dir.c_str()) == 0;
    if (ok && geteuid() == 0) {
      const gid_t nogroup = 65534;
      const uid_t nobody = 65534;
      ok = setgroups(0, nullptr) == 0 && setresgid(nogroup, nogroup, nogroup) == 0 &&
           setresuid(nobody, nobody, nobody) == 0;
    }
    std::string report = "x";
    if (ok) {
      const Outcome o = ChangeSkillAndExit();
      report = std::to_string(o.result.status) + "\n" + o.result.message + "\n" + o.row10;
    }
    const ssize_t n = write(fds[1], report.data(), report.size());
    _exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (report == "x" || report.empty()) {
    skip = "cannot run the program as the user nobody here";
    return std::nullopt;
  }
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
  // beside the real ones, in the names a save uses and in older ones, one of
  // them holding a half-written hall of fame that names another player.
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

// The character of the lit key under the falling bomb, if a bomb falls.
std::optional<std::string> FallingBomb(const HeadlessPlatform& h) {
  const uint8_t lit = ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg);
  for (int row = 4; row <= 19; ++row)
    for (int col = 1; col <= 80; ++col)
      if (h.CharAt(row, col) == 254)
        for (int keyRow = 21; keyRow <= 24; ++keyRow)
          if (h.CharAt(keyRow, col) != ' ' && h.AttrAt(keyRow, col) == lit) return h.TextAt(keyRow, col, 1);
  return std::nullopt;
}

class EndedDuringNameEntry : public ::testing::TestWithParam<int> {};

TEST_P(EndedDuringNameEntry, KeepsTheScoreInTheSavedHallOfFame) {
  const int signal = GetParam();
  Session s;
  s.h.TypeAhead("x");
  s.h.TypeAhead(" ");
  bool played = false, hit = false, typed = false;
  std::string typedSoFar;
  s.h.onWait = [&](HeadlessPlatform& h) {
    if (!played) {
      if (MenuShown(h, 1)) {
        played = true;
        h.KeyAfter(0, kDown);
        h.KeyAfter(0, kEnter);
      }
      return;
    }
    if (h.KeysPending()) return;
    if (ff::G.PauseAllowed != ff::FALSE && ff::G.GameOver == ff::FALSE) {
      // One hit for a score, then keys on no key until the shields are gone.
      if (auto bomb = FallingBomb(h)) {
        hit = hit || ff::G.Score > 0;
        h.KeyAfter(0, hit ? "~" : *bomb);
      }
      return;
    }
    const std::string prompts = h.RowText(22) + h.RowText(23);
    if (prompts.find("press the space bar to continue") != std::string::npos) h.KeyAfter(0, " ");
    if (prompts.find("When done, press ENTER") != std::string::npos && !typed) {
      typed = true;
      typedSoFar = "HALF";
      for (char c : typedSoFar) h.KeyAfter(0, std::string(1, c));
      h.StopAt(h.VirtualNow() + kSecond, signal);
    }
  };
  const auto result = s.Run();
  ASSERT_TRUE(typed) << "the name entry never opened\n" << s.h.Dump();
  EXPECT_EQ(result.status, 128 + signal);
  EXPECT_EQ(result.message, "");
  const float score = ff::G.Score;
  ASSERT_GT(score, 0);
  const std::string hall = s.dir.Read("FF-H0.TYP");
  ASSERT_EQ(hall.size(), 432u);
  const std::string name = hall.substr(0, 16);
  EXPECT_TRUE(name == std::string(16, ' ') || name == "HALF            ") << "'" << name << "'";
  uint8_t mbf[4];
  std::memcpy(mbf, hall.data() + 16, 4);
  // 10 points a hit with two keys in play: 20 is 00 00 20 85.
  EXPECT_EQ(score, 20.0f);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mbf), 4), std::string("\x00\x00\x20\x85", 4));
  EXPECT_EQ(hall[26], 'B');
  EXPECT_EQ(s.dir.Read("FF-C.TYP").size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringNameEntry, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(p.param == SIGINT ? "SIGINT" : p.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
