// The narrow interface between the game and the machine it runs on.
//
// The game was written for a PC: an 80x25 text screen in video memory, a
// keyboard type-ahead buffer, the BIOS clock and the speaker. Everything above
// this folder talks to one Platform object and never to a terminal, an audio
// device or an OS clock directly; nothing in this folder includes the game.
//
// The backends, each a Platform:
//   terminal/  the game in a terminal: raw mode, escape sequences both ways
//   window/    the game in a desktop window of its own, through SDL
//   web/       the page: browser/ the emscripten backend with its JavaScript
//              half (library.js), page/ the page itself, and the browser's
//              key events as PC keys (web_keys, pure, tested natively)
//   headless/  the test machine, with a virtual clock
// What they share:
//   raster/    the text mode as pixels, for the window, the page and the
//              tests of their screenshots
//   audio/     the speaker's note queue as samples, and the sinks they go
//              to: the sound device, nothing, or memory for the tests
//   sdl/       SDL mapped at run time, only once sound or a window is wanted
// and, here, the code pages (437 and the national ones), the PC's key
// values, the OS clocks and the clock that stands still while the game is
// held out of sight, and the data files' folder and their reading and
// writing.
#pragma once

#include <cstdint>
#include <string>

namespace ff::platform {

struct CodePage;

constexpr int kRows = 25;
constexpr int kCols = 80;

// One character cell: a character of the code page in play (code_page.h) and
// a PC attribute byte
// (bits 0-3 foreground, 4-6 background, 7 bright background).
struct Cell {
  uint8_t ch = 32;
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The text screen as the PC keeps it: cells[row - 1][col - 1].
struct VideoMemory {
  Cell cells[kRows][kCols];
  Cell& at(int row, int col) { return cells[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
};

struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = true;
};

// Microseconds on a monotonic clock.
using Micros = int64_t;

// Local date and time of day.
struct LocalTime {
  int year = 2000;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;
  int second = 0;
  int micros = 0;  // 0-999999 within the second
};

// One entry of the speaker's note queue: a frequency in Hz (0 for silence)
// for a duration in units of 2048/1193180 s (1/32 of a BIOS clock tick).
struct SoundEntry {
  int frequency = 0;
  int units = 0;
  bool operator==(const SoundEntry&) const = default;
};

// Units of the note queue and their length in microseconds.
constexpr double kPitClockHz = 1193180.0;
constexpr double kMicrosPerUnit = 2048.0 * 1e6 / kPitClockHz;

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows the video memory (only what changed since the last call).
  virtual void Present(const VideoMemory& video, const CursorState& cursor) = 0;

  // Removes and returns the oldest waiting key value: "" when none, one
  // character, or code 0 followed by a PC scan code. Never blocks.
  //
  // Every backend that can hold the game out of sight (a terminal too small,
  // a minimised window, a hidden page) keeps the same rule: while held, its
  // clock stands still and what is typed is dropped, never queued, so that
  // no key acts on a game the player could not see. Keys typed before the
  // hold began stay queued.
  virtual std::string ReadKey() = 0;

  // Monotonic time.
  virtual Micros Now() = 0;
  // Sleeps until the monotonic clock reaches t (returns at once if past).
  virtual void SleepUntil(Micros t) = 0;
  // Sleeps until a key is waiting or the clock reaches t.
  virtual void WaitForInput(Micros t) = 0;
  // The local date and time of day; while held, it stands still as Now()
  // does, and it stays behind by the time held, so that nothing the game
  // measures on it counts time the player did not see.
  virtual LocalTime LocalNow() = 0;

  // The note queue's timeline hands each entry to the sound device when the
  // entry begins on the timeline (start is on the Now() clock).
  virtual void StartSound(const SoundEntry& entry, Micros start) = 0;
  // Silences the device and drops whatever it still had to play.
  virtual void StopSound() = 0;

  // A signal number when the run must end (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
  // or the terminal gone); 0 otherwise.
  virtual int PendingSignal() = 0;

  // The run is ending and its records are being written (EXIT, or an end
  // signal acted on): from here on a further end signal waits for the save,
  // which a backend must not cut short (the terminal's guard against a hung
  // game, which gives up at a repeated signal, stands down).
  virtual void SaveBegins() {}

  // The code page the running layout brings: from now on every character
  // byte, on the screen and from the keyboard, is a code of this page. The
  // game says so each time it builds the running layout's keys; until then,
  // and for a backend that shows no characters, it is code page 437.
  virtual void UseCodePage(const CodePage& page) { (void)page; }

  // What the desktop's keyboard layout types on the keys of the game's
  // keyboard, for a first run to start on the layout the player has:
  // kGridKeys' 52 cells row by row (key_grid.h), each the key's unshifted
  // character, ' ' where the backend cannot tell (or the key types nothing).
  // Characters, not bytes: each layout is read through its own code page to
  // be compared with them. Empty when the backend cannot see the layout at
  // all (a terminal only sees bytes).
  virtual std::u32string DesktopKeys() { return {}; }

  // Whether the start-up keys (M for monochrome, Space to skip the title)
  // reach this backend only after start-up has looked for them: a window
  // gets keys once it is up and has the focus, where a terminal's player
  // has typed them ahead. The game then draws its title at once and takes
  // those keys while the title shows.
  virtual bool StartUpKeysLate() { return false; }
};

}  // namespace ff::platform
