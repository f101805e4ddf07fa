// The terminal backend on a real pseudo-terminal: each case runs the backend
// in a child process whose stdin and stdout are the pty's slave side, while
// the test plays the terminal on the master side.
#include "platform/terminal/terminal_platform.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

namespace {

using ff::platform::TerminalPlatform;

constexpr ff::platform::Micros kSecond = 1000000;

// A child on a fresh pty. `go` lets the test hold the child back until the
// terminal side is ready; `ready` lets the child say it has opened.
class PtyChild {
 public:
  PtyChild(int cols, int rows, const std::function<int(PtyChild&)>& body) {
    int go[2];
    int up[2];
    if (pipe(go) != 0 || pipe(up) != 0) return;
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      close(go[1]);
      close(up[0]);
      go_ = go[0];
      ready_ = up[1];
      _exit(body(*this));
    }
    close(go[0]);
    close(up[1]);
    go_ = go[1];
    ready_ = up[0];
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(go_);
    close(ready_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }

  // ---- in the child ----
  void WaitForGo() const {
    char c;
    [[maybe_unused]] ssize_t n = read(go_, &c, 1);
  }
  void SayReady() const { [[maybe_unused]] ssize_t n = write(ready_, "r", 1); }

  // ---- in the test ----
  void Go() const { [[maybe_unused]] ssize_t n = write(go_, "g", 1); }
  void Type(const std::string& bytes) const { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  // Reads the child's output until `done` holds; false if it never does
  // within 10 seconds (a hang, not a speed check).
  bool ReadUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd fds[2] = {{master_, POLLIN, 0}, {ready_, POLLIN, 0}};
      if (poll(fds, master_ >= 0 ? 2 : 1, 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<size_t>(n));
      }
      if (fds[1].revents & POLLIN) {
        char c;
        if (read(ready_, &c, 1) == 1) ready = true;
      }
    }
    return true;
  }
  bool WaitReady() {
    return ReadUntil([&] { return ready; });
  }
  // The child's wait status once it ends (reading its output meanwhile so
  // that it never blocks on a full pty); -1 if it does not end.
  int Finish() {
    int status = -1;
    const bool ended = ReadUntil([&] {
      if (reaped_) return true;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
      return reaped_;
    });
    if (ended) status = status_;
    // What the child wrote last may still be in the pty.
    if (master_ >= 0) {
      char buf[4096];
      pollfd p{master_, POLLIN, 0};
      while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        output.append(buf, static_cast<size_t>(n));
      }
    }
    return status;
  }
  int master() const { return master_; }

  std::string output;
  bool ready = false;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int go_ = -1;
  int ready_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::unique_ptr<TerminalPlatform> OpenOrNull() {
  std::string error;
  return TerminalPlatform::Open(nullptr, error);
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0); }

TEST(TerminalPlatform, KeysTypedBeforeOpenAreStillRead) {
  PtyChild child(80, 25, [](PtyChild& self) {
    self.WaitForGo();
    auto term = OpenOrNull();
    if (!term) return 2;
    std::string keys;
    const auto limit = term->Now() + 5 * kSecond;
    while (keys.size() < 4 && term->Now() < limit) {
      term->WaitForInput(limit);
      for (std::string k = term->ReadKey(); !k.empty(); k = term->ReadKey()) keys += k;
    }
    term->Restore();
    return keys == std::string("ab\0H", 4) ? 0 : 3;
  });
  ASSERT_TRUE(child.started());
  // Typed while the terminal is still cooked; its echo shows that the line
  // discipline holds the bytes before the program opens the terminal.
  child.Type("ab\x1b[A");
  ASSERT_TRUE(child.ReadUntil([&] { return child.output.find("[A") != std::string::npos; }));
  child.Go();
  EXPECT_EQ(ExitCode(child.Finish()), 0);
}

TEST(TerminalPlatform, RestoreGivesBackTheModesAndTheScreen) {
  PtyChild child(80, 25, [](PtyChild& /*self*/) {
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    auto term = OpenOrNull();
    if (!term) return 2;
    termios during{};
    tcgetattr(STDIN_FILENO, &during);
    if (during.c_lflag & (ICANON | ECHO)) return 3;
    if (!(during.c_lflag & ISIG)) return 4;  // Ctrl-C and Ctrl-Z stay signals
    if (during.c_iflag & (IXON | ICRNL)) return 5;
    ff::platform::VideoMemory video;
    video.at(1, 1).ch = 'Q';
    term->Present(video, {1, 1, false});
    term->Restore();
    term->Restore();  // a second restore changes nothing
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (!SameModes(before, after)) return 6;
    // And the terminal can be taken again.
    auto again = OpenOrNull();
    if (!again) return 7;
    again.reset();
    tcgetattr(STDIN_FILENO, &after);
    return SameModes(before, after) ? 0 : 8;
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(ExitCode(child.Finish()), 0);
  const std::string& out = child.output;
  const size_t enter = out.find("\x1b[?1049h");
  const size_t leave = out.find("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, out.find('Q'));
  EXPECT_LT(out.find('Q'), leave);
  // Cursor shown and autowrap on again before the alternate screen is left.
  EXPECT_NE(out.find("\x1b[?25h", enter), std::string::npos);
  EXPECT_NE(out.find("\x1b[?7h", enter), std::string::npos);
  // Alt as an Esc prefix while the game runs, the player's own setting saved
  // before and given back after.
  const size_t meta_on = out.find("\x1b[?1036s\x1b[?1036h");
  ASSERT_NE(meta_on, std::string::npos);
  EXPECT_LT(enter, meta_on);
  const size_t meta_back = out.find("\x1b[?1036r", meta_on);
  ASSERT_NE(meta_back, std::string::npos);
  EXPECT_LT(meta_back, leave);
}

TEST(TerminalPlatform, CtrlSIsAKeyAndCtrlCEndsTheRun) {
  PtyChild child(80, 25, [](PtyChild& self) {
    auto term = OpenOrNull();
    if (!term) return 2;
    self.SayReady();
    const auto limit = term->Now() + 5 * kSecond;
    term->WaitForInput(limit);
    if (term->ReadKey() != "\x13") return 3;
    self.SayReady();
    while (!term->PendingSignal() && term->Now() < limit) term->WaitForInput(limit);
    return term->PendingSignal() == SIGINT ? 0 : 4;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.WaitReady());
  child.Type("\x13");
  // Ctrl-C flushes the type-ahead, so it waits until Ctrl-S has been read.
  child.ready = false;
  ASSERT_TRUE(child.WaitReady());
  child.Type("\x03");
  EXPECT_EQ(ExitCode(child.Finish()), 0);
}

class HangUp : public ::testing::TestWithParam<bool> {};

// With SIGHUP delivered, and with it ignored (then only the failing reads
// tell): either way the run ends with SIGHUP, and every later wait returns
// at once instead of sleeping or spinning on a dead terminal.
TEST_P(HangUp, EndsTheRunAndLaterWaitsReturn) {
  const bool ignore_signal = GetParam();
  PtyChild child(80, 25, [ignore_signal](PtyChild& self) {
    auto term = OpenOrNull();
    if (!term) return 2;
    if (ignore_signal) signal(SIGHUP, SIG_IGN);
    self.SayReady();
    const auto far = term->Now() + 60 * kSecond;
    term->WaitForInput(far);
    if (term->PendingSignal() != SIGHUP) return 3;
    term->SleepUntil(far);
    term->WaitForInput(far);
    ff::platform::VideoMemory video;
    term->Present(video, {1, 1, false});
    if (term->ReadKey() != "") return 4;
    return term->Now() < far ? 0 : 5;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.WaitReady());
  child.HangUp();
  EXPECT_EQ(ExitCode(child.Finish()), 0);
}

INSTANTIATE_TEST_SUITE_P(SignalOrNot, HangUp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "WithSignal" : "WithoutSignal"; });

// A game that stops waiting (a hang) is ended by the third end signal, the
// terminal given back; a game that is saving its records is not: the save
// goes on to its end however many signals come.
class RepeatedSignals : public ::testing::TestWithParam<bool> {};

TEST_P(RepeatedSignals, EndAHungGameButWaitForASave) {
  const bool saving = GetParam();
  PtyChild child(80, 25, [saving](PtyChild& self) {
    auto term = OpenOrNull();
    if (!term) return 2;
    if (saving) term->SaveBegins();
    self.SayReady();
    // Busy, as a hung game or a save is: no wait of the platform's.
    for (int i = 0; i < 20; ++i) usleep(50 * 1000);
    return term->PendingSignal() == SIGINT ? 0 : 3;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.WaitReady());
  for (int i = 0; i < 3; ++i) {
    child.Type("\x03");
    usleep(50 * 1000);
  }
  const int status = child.Finish();
  if (saving) {
    EXPECT_EQ(ExitCode(status), 0);
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_NE(child.output.find("\x1b[?1049l"), std::string::npos) << "the terminal was not given back";
  }
}

INSTANTIATE_TEST_SUITE_P(HungOrSaving, RepeatedSignals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Saving" : "Hung"; });

TEST(TerminalPlatform, ACrashRestoresTheTerminalAndStillCrashes) {
  PtyChild child(80, 25, [](PtyChild& self) {
    auto term = OpenOrNull();
    if (!term) return 2;
    self.WaitForGo();
    const rlimit no_core{0, 0};  // a crash on purpose leaves no core file
    setrlimit(RLIMIT_CORE, &no_core);
    raise(SIGSEGV);
    return 3;
  });
  ASSERT_TRUE(child.started());
  // The test holds the slave side open too, to read its modes after the
  // child is gone.
  const int slave = open(ptsname(child.master()), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(child.ReadUntil([&] { return child.output.find("\x1b[?1049h") != std::string::npos; }));
  child.Go();
  const int status = child.Finish();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  close(slave);
  // The modes are the ones the child found, which were cooked.
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_NE(child.output.find("\x1b[?1049l", child.output.find("\x1b[?1049h")), std::string::npos);
  // The player's own Alt setting too, from the handler's prepared bytes.
  EXPECT_NE(child.output.find("\x1b[?1036r", child.output.find("\x1b[?1036h")), std::string::npos);
}

TEST(TerminalPlatform, RefusesTooSmallTerminals) {
  struct Size {
    int cols, rows;
    bool usable;
  };
  for (const Size s : {Size{80, 25, true}, Size{132, 50, true}, Size{79, 25, false}, Size{80, 24, false},
                       Size{20, 5, false}}) {
    PtyChild child(s.cols, s.rows, [](PtyChild&) {
      termios before{};
      tcgetattr(STDIN_FILENO, &before);
      std::string error;
      auto term = TerminalPlatform::Open(nullptr, error);
      if (term) return 0;
      termios after{};
      tcgetattr(STDIN_FILENO, &after);
      if (!SameModes(before, after)) return 4;
      if (error.find("80x25") == std::string::npos) return 3;
      // Short lines, since the terminal it is shown in is small.
      for (size_t start = 0, end; start <= error.size(); start = end + 1) {
        end = std::min(error.find('\n', start), error.size());
        if (end - start > 40) return 5;
      }
      return 1;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(ExitCode(child.Finish()), s.usable ? 0 : 1) << s.cols << "x" << s.rows;
    if (!s.usable) {
      EXPECT_EQ(child.output.find("\x1b["), std::string::npos) << "a refused terminal was written to";
    }
  }
}

}  // namespace
