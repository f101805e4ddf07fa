// The lasers as a player sees them: the real program on the terminal backend,
// writing into a pseudo-terminal, while the test plays the terminal. Every
// chunk of output is timestamped as it arrives, so what is measured is how
// long each laser stood on the terminal's screen, not how the program's own
// picture changed.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "harness.h"
#include "platform/terminal/terminal_platform.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

// The glyphs a terminal shows, from the program's output: cursor moves,
// clears and printable UTF-8; colours and modes are read past.
class Glyphs {
 public:
  Glyphs() { Clear(); }

  void Apply(const std::string& bytes) {
    pending_ += bytes;
    size_t i = 0;
    while (i < pending_.size()) {
      const auto b = static_cast<unsigned char>(pending_[i]);
      if (b == 0x1B) {
        if (i + 1 >= pending_.size()) break;
        if (pending_[i + 1] != '[') {
          i += 2;
          continue;
        }
        size_t j = i + 2;
        while (j < pending_.size() && (pending_[j] < 0x40 || pending_[j] > 0x7E)) ++j;
        if (j >= pending_.size()) break;  // the rest comes with the next chunk
        Csi(pending_.substr(i + 2, j - i - 2), pending_[j]);
        i = j + 1;
      } else if (b < 0x20) {
        if (b == '\r') col_ = 1;
        if (b == '\n' && row_ < 25) ++row_;
        if (b == '\b' && col_ > 1) --col_;
        ++i;
      } else {
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + len > pending_.size()) break;
        if (row_ >= 1 && row_ <= 25 && col_ >= 1 && col_ <= 80) cells_[row_ - 1][col_ - 1] = pending_.substr(i, len);
        ++col_;
        i += len;
      }
    }
    pending_.erase(0, i);
  }

  const std::string& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += At(row, c);
    return s;
  }

 private:
  void Clear() {
    for (auto& r : cells_)
      for (auto& c : r) c = " ";
  }
  void Csi(const std::string& params, char final_byte) {
    std::vector<int> n{0};
    for (char ch : params) {
      if (ch == ';') n.push_back(0);
      else if (ch >= '0' && ch <= '9') n.back() = n.back() * 10 + (ch - '0');
    }
    auto arg = [&](size_t k) { return k < n.size() && n[k] != 0 ? n[k] : 1; };
    switch (final_byte) {
      case 'H':
        row_ = arg(0);
        col_ = arg(1);
        break;
      case 'G': col_ = arg(0); break;
      case 'C': col_ += arg(0); break;
      case 'D': col_ -= arg(0); break;
      case 'A': row_ -= arg(0); break;
      case 'B': row_ += arg(0); break;
      case 'J':
        if (params == "2") Clear();
        break;
      default: break;
    }
  }

  std::string cells_[25][80];
  std::string pending_;
  int row_ = 1, col_ = 1;
};

const std::string kLaser = "│", kBomb = "■";

bool LaserShown(const Glyphs& g) {
  for (int row = 4; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col)
      if (g.At(row, col) == kLaser) return true;
  return false;
}

TEST(LaserOnTheTerminal, EveryLaserOfABeginnerLevelIsOnScreenAtLeast12Ms) {
  fft::TempDir dir;
  dir.CopyParagraphs();
  dir.Write("FF-C.TYP", fft::Options(1, false, 2));  // Beginner, level 1, silent

  int master = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ff::shell::ResetProgramState();
    std::string error;
    auto term = ff::platform::TerminalPlatform::Open(nullptr, error);
    if (!term) _exit(3);
    ff::console::Attach(term.get());
    const auto result = ff::shell::RunProgram(*term);
    term->Restore();
    _exit(result.status);
  }
  // The monochrome check's key, then the space that skips the title.
  auto type = [master](const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(master, bytes.data(), bytes.size());
  };
  type("x ");

  Glyphs screen;
  std::vector<double> shownMs;
  bool menuDone = false, inLevel = false, wrongTyped = false, laser = false, levelWon = false;
  int shots = 0, aimedCol = 0;
  Clock::time_point laserAt;
  const auto limit = Clock::now() + std::chrono::seconds(60);
  while (!levelWon && Clock::now() < limit) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    const ssize_t n = read(master, buf, sizeof buf);
    const auto at = Clock::now();
    if (n <= 0) break;
    screen.Apply(std::string(buf, static_cast<size_t>(n)));

    if (!menuDone && screen.Row(25).find("EXIT") != std::string::npos) {
      type("\x1b[B\r");  // Down to PLAY, Enter
      menuDone = true;
    }
    if (screen.Row(12).find("Level 1") != std::string::npos) inLevel = true;
    if (screen.Row(12).find("Level 2") != std::string::npos) levelWon = true;
    if (!inLevel) continue;

    const bool now = LaserShown(screen);
    if (now && !laser) laserAt = at;
    if (!now && laser) shownMs.push_back(std::chrono::duration<double, std::milli>(at - laserAt).count());
    laser = now;

    // The bomb and its key below it: the first bomb is answered with the
    // other key at row 5 (a wrong key's laser), every bomb is shot at row 6.
    bool bomb = false;
    for (int row = 4; row <= 22; ++row)
      for (int col = 1; col <= 80; ++col) {
        if (screen.At(row, col) != kBomb) continue;
        bomb = true;
        if (col == aimedCol) continue;
        std::string key;
        for (int keyRow = 21; keyRow <= 24; ++keyRow)
          if (screen.At(keyRow, col) != " ") key = screen.At(keyRow, col);
        if (key != "F" && key != "J") continue;
        if (!wrongTyped && row == 5) {
          type(key == "F" ? "j" : "f");
          wrongTyped = true;
        } else if (row >= 6) {
          type(key == "F" ? "f" : "j");
          aimedCol = col;
          ++shots;
        }
      }
    if (!bomb) aimedCol = 0;  // between bombs: the next may fall down the same column
  }
  kill(pid, SIGTERM);
  for (;;) {
    char buf[8192];
    if (read(master, buf, sizeof buf) <= 0) break;  // drained until the child is gone
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);

  ASSERT_TRUE(levelWon) << "the level was not won in time; " << shots << " shots";
  EXPECT_TRUE(wrongTyped);
  // Every shot, and the wrong key's laser.
  EXPECT_GE(shownMs.size(), static_cast<size_t>(shots) + 1);
  for (size_t i = 0; i < shownMs.size(); ++i) EXPECT_GE(shownMs[i], 12.0) << "laser " << i;
}

}  // namespace
