// The terminal backend's signals: their handlers and the state they share
// with the main flow. A handler may run on any thread (the audio device has
// one), so it touches only lock-free atomics, the wake-up pipe and
// async-signal-safe calls; the main flow acts on the flags at its next wait.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/terminal/terminal_platform.h"

namespace ff::platform::signals {

constexpr int kOut = STDOUT_FILENO;
constexpr int kIn = STDIN_FILENO;

std::atomic<int> g_end_signal{0};  // the first SIGINT, SIGTERM, SIGHUP or SIGQUIT
std::atomic<int> g_end_count{0};
std::atomic<int> g_saving{0};  // the records are being written (SaveBegins)
std::atomic<int> g_stop_requested{0};  // SIGTSTP that came in mid-write
std::atomic<int> g_continued{0};       // SIGCONT
std::atomic<int> g_resized{0};         // SIGWINCH, or back from a stop
int g_wake_pipe[2] = {-1, -1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Micros>::is_always_lock_free);

SignalTerminal g_term;

// A stack of its own for the crash handler, so that a stack overflow still
// restores the terminal.
alignas(16) static char g_alt_stack[64 * 1024];

TerminalPlatform* g_active = nullptr;
static bool g_atexit_registered = false;

// Ctrl-\ (SIGQUIT, kept by ISIG) ends the run like Ctrl-C: a player who
// reaches for it, or pastes its byte, must not lose the session's records.
constexpr int kFlagSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
// Crashes: the terminal is given back before the core dump.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static struct sigaction g_old_flag_actions[std::size(kFlagSignals)];
static struct sigaction g_old_crash_actions[std::size(kCrashSignals)];
static stack_t g_old_alt_stack;

Micros RawNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Micros>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The raw clock less the time the process spent stopped by Ctrl-Z.
Micros UnstoppedNow() { return RawNow() - g_term.stopped_micros; }

void Wake() {
  if (g_wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &byte, 1);
  }
}

static void WriteFromSignal(const char* bytes, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ssize_t n = write(kOut, bytes + done, len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Gives the terminal its modes back even from the background, where a
// tcsetattr would otherwise stop the process with SIGTTOU (after a `bg`, or
// when the shell took the terminal back first).
void SetModesIgnoringTtou(const termios& modes) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetattr(kIn, TCSANOW, &modes);
  sigaction(SIGTTOU, &old, nullptr);
}

void LeaveFromSignal() {
  if (!g_term.armed) return;
  WriteFromSignal(g_term.leave, g_term.leave_len);
  if (g_term.has_termios) SetModesIgnoringTtou(g_term.saved);
}

void EnterFromSignal() {
  if (!g_term.armed) return;
  // In the background (resumed by `bg`) this tcsetattr stops the process
  // again with SIGTTOU until it is brought to the foreground: as it should.
  if (g_term.has_termios) tcsetattr(kIn, TCSANOW, &g_term.raw);
  WriteFromSignal(g_term.enter, g_term.enter_len);
}

// Ctrl-Z: the terminal back to the shell, the process stopped, and on
// resumption the game's modes again. Done in the handler itself (unless a
// write is in progress) because the shell may see the rest of the process
// group stop at once: a deferred stop would let it print over the game's
// screen, or stop us only after its `fg` has already sent SIGCONT.
void StopProcess() {
  const Micros stopped_at = RawNow();
  g_term.own_stop = 1;
  LeaveFromSignal();
  struct sigaction dfl {};
  struct sigaction mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigset_t old_mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, &old_mask);
  // SIGTSTP's default action rather than SIGSTOP: the kernel does not stop
  // a process whose shell is gone (an orphaned process group), where
  // nobody could ever continue it.
  raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  EnterFromSignal();
  g_term.stopped_micros.fetch_add(RawNow() - stopped_at);
  g_resized = 1;  // the size may have changed meanwhile, and a full redraw is due
  Wake();
}

static void RestoreFromSignal() {
  if (!g_term.armed) return;
  LeaveFromSignal();
  g_term.armed = 0;
}

static void DieBySignal(int sig) {
  RestoreFromSignal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

static void OnFlagSignal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGTSTP:
      if (g_term.writing) {
        g_stop_requested = 1;
      } else {
        StopProcess();
      }
      break;
    case SIGCONT: g_continued = 1; break;
    case SIGWINCH: g_resized = 1; break;
    default: {
      int none = 0;
      g_end_signal.compare_exchange_strong(none, sig);
      // The game acts on the first one at its next wait. A third means it
      // is not waiting any more (a hang): give the terminal back and die as
      // the signal says, rather than leave the player with a dead screen.
      // Not while the records are being written: the save is what ends the
      // run, and it may wait up to two seconds for another game's lock.
      if (g_end_count.fetch_add(1) + 1 >= 3 && !g_saving) DieBySignal(sig);
      break;
    }
  }
  Wake();
  errno = saved_errno;
}

static void OnCrashSignal(int sig) {
  // SA_RESETHAND has put the default action back; re-raised, it ends the
  // process with the usual report and core dump.
  RestoreFromSignal();
  raise(sig);
}

static void AtExitRestore() {
  if (g_active) g_active->Restore();
}

void ResetSignalFlags() {
  g_end_signal = 0;
  g_end_count = 0;
  g_saving = 0;
  g_stop_requested = 0;
  g_continued = 0;
  g_resized = 0;
  g_term.stopped_micros = 0;
}

void InstallSignalHandlers() {
  stack_t alt{};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  sigaltstack(&alt, &g_old_alt_stack);
  for (size_t i = 0; i < std::size(kFlagSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnFlagSignal;
    sigemptyset(&sa.sa_mask);
    // Restarted: the wake pipe, not EINTR, is how a wait learns of a signal,
    // and file saves elsewhere must not see interrupted calls.
    sa.sa_flags = SA_RESTART;
    sigaction(kFlagSignals[i], &sa, &g_old_flag_actions[i]);
  }
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnCrashSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    sigaction(kCrashSignals[i], &sa, &g_old_crash_actions[i]);
  }
}

void RemoveSignalHandlers() {
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &g_old_crash_actions[i], nullptr);
  for (size_t i = 0; i < std::size(kFlagSignals); ++i) sigaction(kFlagSignals[i], &g_old_flag_actions[i], nullptr);
  sigaltstack(&g_old_alt_stack, nullptr);
}

void RestoreAtExit() {
  if (!g_atexit_registered) {
    std::atexit(AtExitRestore);
    g_atexit_registered = true;
  }
}

}  // namespace ff::platform::signals
