// The terminal backend's signal handlers and the state they share with the
// main flow (terminal_platform.cpp): the flags a handler sets, the wake-up
// pipe that ends a wait, and the bytes and modes prepared in advance so that
// a handler can give the terminal back (Ctrl-Z, a crash) with plain system
// calls.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>

#include "platform/platform.h"

namespace ff::platform {
class TerminalPlatform;
}

namespace ff::platform::signals {

extern std::atomic<int> g_end_signal;      // the first SIGINT, SIGTERM, SIGHUP or SIGQUIT
extern std::atomic<int> g_end_count;
extern std::atomic<int> g_saving;          // the records are being written (SaveBegins)
extern std::atomic<int> g_stop_requested;  // SIGTSTP that came in mid-write
extern std::atomic<int> g_continued;       // SIGCONT
extern std::atomic<int> g_resized;         // SIGWINCH, or back from a stop
extern int g_wake_pipe[2];

// How to leave and re-enter the game's terminal modes from a signal
// handler: bytes and modes prepared in advance, since a handler can only
// make plain system calls.
struct SignalTerminal {
  std::atomic<int> armed{0};
  bool has_termios = false;
  termios saved{};
  termios raw{};
  char leave[128] = {};
  size_t leave_len = 0;
  char enter[128] = {};
  size_t enter_len = 0;
  // Set while the main flow writes to the terminal: a stop then waits for
  // the write to end rather than cut an escape sequence in two.
  std::atomic<int> writing{0};
  // Time spent stopped by Ctrl-Z, which the game's clock leaves out.
  std::atomic<Micros> stopped_micros{0};
  // Set by our own stop, which re-enters the modes itself on resumption.
  std::atomic<int> own_stop{0};
};
extern SignalTerminal g_term;

// The platform that has the terminal, restored at exit; nullptr when none.
extern TerminalPlatform* g_active;

Micros RawNow();
// The raw clock less the time the process spent stopped by Ctrl-Z.
Micros UnstoppedNow();
// Ends the main flow's wait (a byte into the wake-up pipe).
void Wake();
// Gives the terminal modes even from the background, without a SIGTTOU stop.
void SetModesIgnoringTtou(const termios& modes);
// The terminal back to the shell, and the game's modes again.
void LeaveFromSignal();
void EnterFromSignal();
// Ctrl-Z: the terminal given back, the process stopped, and on resumption
// the game's modes again.
void StopProcess();

// Every flag back to none, for a new platform.
void ResetSignalFlags();
// The handlers of the end, stop, resize and crash signals (the crash ones on
// a stack of their own), and the actions they replaced put back.
void InstallSignalHandlers();
void RemoveSignalHandlers();
// Restores g_active's terminal when the process exits (registered once).
void RestoreAtExit();

}  // namespace ff::platform::signals
