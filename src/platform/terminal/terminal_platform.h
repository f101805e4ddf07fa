// The real machine: a terminal in raw mode for the screen and the keyboard,
// the OS clocks, and an audio sink for the speaker.
//
// Only one can be open at a time (signal handlers and the crash restore are
// process-wide). Every set-up step records how to undo itself, so that
// Restore() (and the destructor, atexit, and the crash handler) always leaves
// the terminal as it was found.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <termios.h>

#include "platform/audio/audio_sink.h"
#include "platform/held_clock.h"
#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_writer.h"

namespace ff::platform {

class TerminalPlatform : public Platform {
 public:
  // Whether standard input and output are a terminal of at least 80x25; if
  // not, `error` gets a one-line message. Touches nothing, so the entry point
  // can ask before it opens anything else.
  static bool CheckTerminal(std::string& error);
  // Takes over the terminal: raw mode (type-ahead kept), alternate screen,
  // hidden cursor, autowrap off, Alt sent as an Esc prefix, signal
  // handlers. Null with a one-line `error` when the terminal will not do;
  // nothing is left changed then.
  static std::unique_ptr<TerminalPlatform> Open(std::unique_ptr<AudioSink> sink, std::string& error);

  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Undoes every set-up step, newest first. Safe to call again.
  void Restore();
  // Whether a game is in play: the time of day stays behind by the time the
  // game was held only then (HeldClock::TimeOfDayBehind).
  void SetGameGate(std::function<bool()> gate) { game_gate_ = std::move(gate); }

  // ---- Platform ----
  void Present(const VideoMemory& video, const CursorState& cursor) override;
  std::string ReadKey() override;
  // Monotonic time, less the time the game was held (terminal too small, or
  // suspended by Ctrl-Z): the game's clock stands still while it cannot be
  // seen, so no bomb lands and no wait runs out behind the player's back.
  Micros Now() override;
  void SleepUntil(Micros t) override;
  void WaitForInput(Micros t) override;
  LocalTime LocalNow() override;
  void StartSound(const SoundEntry& entry, Micros start) override;
  void StopSound() override;
  int PendingSignal() override;
  void SaveBegins() override;
  // Cells are written as this page's characters and typed characters read
  // as its bytes (the terminal speaks UTF-8 both ways).
  void UseCodePage(const CodePage& page) override {
    writer_.SetCodePage(page);
    decoder_.SetCodePage(page);
  }

 private:
  // One set-up step. Terminal modes are left and re-entered around a
  // suspension, so they keep their bytes both ways.
  struct Step {
    std::string enter_bytes;
    std::string leave_bytes;
    bool raw_mode = false;
    void (*undo)(TerminalPlatform&) = nullptr;
  };

  // Sets a private mode (DECSET `mode`, on or off) and gives back the
  // player's own setting on the way out; `usual` is its common default.
  static Step PrivateModeStep(int mode, bool on, bool usual);

  explicit TerminalPlatform(std::unique_ptr<AudioSink> sink);
  bool SetUp(std::string& error);
  void Push(Step step);
  // Prepares what the signal handlers write and set to leave and re-enter
  // the terminal modes of the steps taken so far.
  void PrepareSignalTerminal();

  void Wait(Micros t, bool until_key);
  // All the time the game has been held: stopped by Ctrl-Z or too small.
  Micros HeldSoFar();
  // Handles what signal handlers flagged: a deferred stop, resumption,
  // resize.
  void ServiceEvents();
  void CheckSize();
  // While the terminal is too small the program stays here.
  void HoldWhileTooSmall();
  // Polls the wake pipe and (unless gone) stdin for at most `timeout` us
  // (negative: no limit), reading whatever input arrived.
  void PollOnce(Micros timeout, bool read_input);
  void ReadInput();
  void DrainWakePipe();
  bool EndPending() const;
  void Redraw();
  void Flush();
  void DrawNotice(int rows, int cols);
  void WriteAll(const std::string& bytes);

  std::unique_ptr<AudioSink> sink_;
  std::vector<Step> steps_;
  termios saved_{};
  termios raw_{};
  KeyDecoder decoder_;
  ScreenWriter writer_;
  std::string out_;
  VideoMemory last_video_;
  CursorState last_cursor_;
  bool has_video_ = false;
  bool too_small_ = false;
  bool hung_up_ = false;
  // Held while the terminal is too small, on the raw clock less the time
  // stopped by Ctrl-Z (a stop within a hold is counted once).
  HeldClock held_;
  std::function<bool()> game_gate_;
};

}  // namespace ff::platform
