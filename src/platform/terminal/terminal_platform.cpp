#include "platform/terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os_clock.h"
#include "platform/terminal/terminal_signals.h"

namespace ff::platform {
namespace {

using namespace signals;

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// The terminal's size; false when it cannot be told (0x0 from a serial line
// counts as unknown: accepted).
bool TerminalSize(int& rows, int& cols) {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0 && ioctl(kIn, TIOCGWINSZ, &ws) != 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool LargeEnough(int rows, int cols) { return (rows == 0 && cols == 0) || (rows >= kRows && cols >= kCols); }

}  // namespace

bool TerminalPlatform::CheckTerminal(std::string& error) {
  if (!isatty(kIn) || !isatty(kOut)) {
    error = "fingerfall: standard input and standard output must be a terminal";
    return false;
  }
  int rows = 0;
  int cols = 0;
  if (TerminalSize(rows, cols) && !LargeEnough(rows, cols)) {
    // Short lines: the terminal it is shown in is too small, maybe narrow.
    error = "fingerfall: the terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
            ";\nit must be at least 80 columns\nby 25 rows (80x25).";
    return false;
  }
  return true;
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::Open(std::unique_ptr<AudioSink> sink, std::string& error) {
  if (g_active) {
    error = "fingerfall: the terminal is already open";
    return nullptr;
  }
  if (!CheckTerminal(error)) return nullptr;
  std::unique_ptr<TerminalPlatform> term(new TerminalPlatform(std::move(sink)));
  if (!term->SetUp(error)) return nullptr;  // the destructor undid what was done
  return term;
}

TerminalPlatform::TerminalPlatform(std::unique_ptr<AudioSink> sink)
    : sink_(sink ? std::move(sink) : std::make_unique<NullAudioSink>()),
      writer_(ColorModeFromEnv(std::getenv("COLORTERM"))) {}

TerminalPlatform::~TerminalPlatform() { Restore(); }

// A private mode set for as long as the game has the terminal. The player's
// own setting is saved first (CSI ? n s) and given back last (CSI ? n r);
// a terminal that keeps no saved modes ignores both, so the mode is put to
// its usual default just before, which that restore then overrides. These
// are sent inside the alternate screen, where nothing a terminal might make
// of them outlives the game.
TerminalPlatform::Step TerminalPlatform::PrivateModeStep(int mode, bool on, bool usual) {
  const std::string csi = "\x1b[?" + std::to_string(mode);
  return {csi + "s" + csi + (on ? "h" : "l"), csi + (usual ? "h" : "l") + csi + "r", false, nullptr};
}

void TerminalPlatform::Push(Step step) {
  steps_.push_back(std::move(step));
  PrepareSignalTerminal();
}

void TerminalPlatform::PrepareSignalTerminal() {
  g_term.armed = 0;
  std::string leave;
  std::string enter;
  bool termios_step = false;
  for (const Step& s : steps_) enter += s.enter_bytes;
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
    leave += it->leave_bytes;
    termios_step = termios_step || it->raw_mode;
  }
  if (leave.size() > sizeof g_term.leave || enter.size() > sizeof g_term.enter) std::abort();  // fixed, short strings
  std::memcpy(g_term.leave, leave.data(), leave.size());
  g_term.leave_len = leave.size();
  std::memcpy(g_term.enter, enter.data(), enter.size());
  g_term.enter_len = enter.size();
  g_term.saved = saved_;
  g_term.raw = raw_;
  g_term.has_termios = termios_step;
  g_term.armed = (!leave.empty() || termios_step) ? 1 : 0;
}

bool TerminalPlatform::SetUp(std::string& error) {
  g_active = this;
  Push({"", "", false, [](TerminalPlatform&) { g_active = nullptr; }});
  RestoreAtExit();

  if (pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("fingerfall: cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  Push({"", "", false, [](TerminalPlatform&) {
          close(g_wake_pipe[0]);
          close(g_wake_pipe[1]);
          g_wake_pipe[0] = g_wake_pipe[1] = -1;
        }});

  if (tcgetattr(kIn, &saved_) != 0) {
    error = std::string("fingerfall: cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }

  ResetSignalFlags();
  InstallSignalHandlers();
  Push({"", "", false, [](TerminalPlatform&) { RemoveSignalHandlers(); }});

  // Raw input, but ISIG kept (Ctrl-C, Ctrl-Z and Ctrl-\ stay the terminal's)
  // and IXON off (Ctrl-S and Ctrl-Q are game keys, not flow control).
  // VMIN 0 / VTIME 0: a read never blocks; poll says when there is input.
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw_.c_lflag |= ISIG;
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 0;
  raw_.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed before the program started are the
  // player's type-ahead (a space typed early skips the title screen).
  if (tcsetattr(kIn, TCSANOW, &raw_) != 0) {
    error = std::string("fingerfall: cannot set the terminal to raw mode: ") + std::strerror(errno);
    return false;
  }
  Push({"", "", true, nullptr});

  // The terminal modes, each left in the reverse order on the way out. The
  // alternate screen is not saved like the others: leaving it is what
  // brings the player's own screen back.
  Push({"\x1b[?1049h", "\x1b[?1049l", false, nullptr});  // alternate screen
  Push(PrivateModeStep(25, false, true));  // cursor hidden
  Push(PrivateModeStep(7, false, true));   // autowrap off: column 80 never scrolls
  // Alt + key as Esc and the key. Left to itself xterm sends Alt-S as "ó"
  // (the key with the eighth bit set), which would make every Alt key a
  // glyph; with this mode it sends what tmux and the other terminals send.
  Push(PrivateModeStep(1036, true, false));
  Push({"", "\x1b[0m", false, nullptr});                 // the game's colours end with it
  std::string enter;
  for (const Step& s : steps_) enter += s.enter_bytes;
  WriteAll(enter);
  writer_.Invalidate();
  return true;
}

void TerminalPlatform::Restore() {
  if (steps_.empty()) return;
  g_term.armed = 0;
  std::string leave;
  while (!steps_.empty()) {
    Step step = std::move(steps_.back());
    steps_.pop_back();
    if (!step.leave_bytes.empty()) {
      leave += step.leave_bytes;
      continue;
    }
    if (!leave.empty()) {
      WriteAll(leave);
      leave.clear();
    }
    if (step.raw_mode) SetModesIgnoringTtou(saved_);
    if (step.undo) step.undo(*this);
  }
  if (!leave.empty()) WriteAll(leave);
}

void TerminalPlatform::WriteAll(const std::string& bytes) {
  g_term.writing = 1;
  size_t done = 0;
  while (done < bytes.size() && !hung_up_) {
    const ssize_t n = write(kOut, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // Someone made the terminal non-blocking: wait until it takes more.
      pollfd p{kOut, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      hung_up_ = true;  // EIO: the terminal is gone
    }
  }
  g_term.writing = 0;
  // A Ctrl-Z that came in mid-write stops now, between two sequences.
  if (g_stop_requested.exchange(0)) StopProcess();
}

// ---- Screen ----

void TerminalPlatform::Present(const VideoMemory& video, const CursorState& cursor) {
  last_video_ = video;
  last_cursor_ = cursor;
  has_video_ = true;
  // Back from a stop or a resize, the picture is sent whole (here, at
  // once), not as a diff onto a screen that is not the game's any more.
  ServiceEvents();
  if (!too_small_) Flush();
}

void TerminalPlatform::Flush() {
  if (!has_video_ || hung_up_) return;
  out_.clear();
  writer_.Render(last_video_, last_cursor_, out_);
  if (!out_.empty()) WriteAll(out_);
}

void TerminalPlatform::Redraw() {
  writer_.Invalidate();
  if (!too_small_) Flush();
}

void TerminalPlatform::DrawNotice(int rows, int cols) {
  std::string line1 = "Please enlarge the terminal to 80x25";
  std::string line2 = "(it is " + std::to_string(cols) + "x" + std::to_string(rows) + " now)";
  std::string out = "\x1b[0m\x1b[2J";
  const auto place = [&](int row, std::string text) {
    if (static_cast<int>(text.size()) > cols) text.resize(static_cast<size_t>(cols));
    const int col = (cols - static_cast<int>(text.size())) / 2 + 1;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + text;
  };
  const int top = rows >= 2 ? rows / 2 : 1;
  place(top, line1);
  if (rows >= 2) place(top + 1, line2);
  WriteAll(out);
}

// ---- Events ----

bool TerminalPlatform::EndPending() const { return g_end_signal != 0 || hung_up_; }

void TerminalPlatform::SaveBegins() { g_saving = 1; }

int TerminalPlatform::PendingSignal() {
  if (g_end_signal) return g_end_signal;
  if (hung_up_) return SIGHUP;
  return 0;
}

void TerminalPlatform::DrainWakePipe() {
  char buf[64];
  while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

void TerminalPlatform::ServiceEvents() {
  if (g_stop_requested.exchange(0)) StopProcess();
  if (g_continued.exchange(0)) {
    // Continued: after our own stop the handler has re-entered already.
    // After a stop we did not ask for (kill -STOP), whoever had the
    // terminal meanwhile may have changed its modes: they are left and
    // entered again. Not entered twice, which would save the game's own
    // modes as the player's and leave them set after the game. A full
    // redraw follows either way.
    if (!g_term.own_stop.exchange(0)) {
      LeaveFromSignal();
      EnterFromSignal();
    }
    g_resized = 1;
  }
  if (g_resized.exchange(0)) CheckSize();
}

void TerminalPlatform::CheckSize() {
  int rows = 0;
  int cols = 0;
  if (!TerminalSize(rows, cols)) return;
  if (!LargeEnough(rows, cols)) {
    if (!too_small_) {
      // What was typed before the terminal shrank is the player's; what
      // comes from here on is dropped (see HoldWhileTooSmall).
      if (!hung_up_) PollOnce(0, true);
      too_small_ = true;
      held_.Hold(UnstoppedNow());
    }
    writer_.Invalidate();
    DrawNotice(rows, cols);
    return;
  }
  if (too_small_) {
    too_small_ = false;
    held_.Release(UnstoppedNow());
  }
  // A resize may have reflowed or cleared the picture on some terminals.
  Redraw();
}

void TerminalPlatform::HoldWhileTooSmall() {
  while (too_small_ && !EndPending()) {
    // Keys typed while the game cannot be seen are read and dropped: acted
    // on once the terminal grows, they would hit bombs or choose menu items
    // the player never saw.
    PollOnce(-1, true);
    ServiceEvents();
  }
}

void TerminalPlatform::PollOnce(Micros timeout, bool read_input) {
  pollfd fds[2] = {{g_wake_pipe[0], POLLIN, 0}, {kIn, static_cast<short>(read_input ? POLLIN : 0), 0}};
  const nfds_t count = hung_up_ ? 1 : 2;
  timespec ts{};
  timespec* tsp = nullptr;
  if (timeout >= 0) {
    ts.tv_sec = static_cast<time_t>(timeout / 1000000);
    ts.tv_nsec = static_cast<long>(timeout % 1000000) * 1000;
    tsp = &ts;
  }
  const int ready = ppoll(fds, count, tsp, nullptr);
  if (ready <= 0) return;  // timeout, or EINTR (the pipe tells why)
  if (fds[0].revents & POLLIN) DrainWakePipe();
  if (count < 2) return;
  if (fds[1].revents & POLLIN) {
    ReadInput();
  } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    hung_up_ = true;
  }
}

void TerminalPlatform::ReadInput() {
  uint8_t buf[4096];
  const ssize_t n = read(kIn, buf, sizeof buf);
  if (n > 0 && too_small_) return;  // held: dropped
  if (n > 0) {
    const Micros now = Now();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], now);
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Readable yet nothing to read (end of input), or EIO: the terminal is
  // gone. From now on stdin is never polled again, so this cannot spin.
  hung_up_ = true;
}

// ---- Keys and time ----

std::string TerminalPlatform::ReadKey() {
  ServiceEvents();
  // Read even with keys queued, so that every byte is timed as close to its
  // arrival as the program's polls allow.
  if (!hung_up_ && !too_small_) {
    pollfd p{kIn, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      if (p.revents & POLLIN) {
        ReadInput();
      } else {
        hung_up_ = true;
      }
    }
  }
  decoder_.Tick(Now());
  return decoder_.TakeKey();
}

Micros TerminalPlatform::Now() {
  return held_.Now(UnstoppedNow());
}

// One read of the raw clock: the difference is exact, and changes only when
// the game is held.
Micros TerminalPlatform::HeldSoFar() {
  const Micros raw = RawNow();
  return raw - held_.Now(raw - g_term.stopped_micros);
}

void TerminalPlatform::Wait(Micros t, bool until_key) {
  const Micros held_before = HeldSoFar();
  for (;;) {
    ServiceEvents();
    HoldWhileTooSmall();
    if (EndPending()) return;
    // A wait for keys after a hold returns, so that its caller reads the
    // time of day again (outside a game it has caught up meanwhile).
    if (until_key && HeldSoFar() != held_before) return;
    const Micros now = Now();
    decoder_.Tick(now);
    if (until_key && decoder_.HasKey()) return;
    if (now >= t) return;
    Micros wake = t;
    if (auto esc = decoder_.Deadline(); esc && *esc < wake) wake = *esc;
    // Input is read during plain sleeps too, so that each byte is timed when
    // it arrives (an Esc and the next key stay two keys).
    PollOnce(wake > now ? wake - now : 0, true);
  }
}

void TerminalPlatform::SleepUntil(Micros t) { Wait(t, false); }

void TerminalPlatform::WaitForInput(Micros t) { Wait(t, true); }

// The time of day as far as the game's clock has gone: within a game,
// behind the real one by every span the game was stopped or the terminal
// too small.
LocalTime TerminalPlatform::LocalNow() {
  return LocalTimeNow(held_.TimeOfDayBehind(HeldSoFar(), game_gate_ && game_gate_()));
}

// ---- Sound ----

void TerminalPlatform::StartSound(const SoundEntry& entry, Micros start) { sink_->Start(entry, start); }

void TerminalPlatform::StopSound() { sink_->Stop(); }

}  // namespace ff::platform
