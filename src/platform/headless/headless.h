// The test machine: a virtual clock that moves only when the program waits,
// keys scripted at given virtual times, and the screen and the speaker
// captured for inspection. A whole game runs on it in milliseconds.
#pragma once

#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace ff::platform {

struct CapturedSound {
  SoundEntry entry;
  Micros start = 0;  // on the virtual clock
};

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform();

  // ---- set-up by the test ----
  // The local date and time at virtual time 0 (midnight cases are testable).
  void SetLocalTime(const LocalTime& t) { base_ = t; }
  // A key already waiting when the program starts (typed ahead).
  void TypeAhead(std::string key) { waiting_.push_back(std::move(key)); }
  // A key that arrives at virtual time `at` (absolute, microseconds).
  void KeyAt(Micros at, std::string key);
  // A key that arrives `delay` microseconds from now.
  void KeyAfter(Micros delay, std::string key) { KeyAt(now_ + delay, std::move(key)); }
  // Called before every wait, with the screen just presented: a scripted
  // player reads the screen here and queues keys.
  std::function<void(HeadlessPlatform&)> onWait;
  // Ends the run as the given signal would once the clock reaches t.
  void StopAt(Micros t, int signal = SIGTERM) {
    stop_at_ = t;
    stop_signal_ = signal;
  }
  void RaiseSignal(int signal) { raised_ = signal; }
  // What the machine's keyboard layout types on the grid's keys
  // (Platform::DesktopKeys); a terminal's nothing until set.
  void SetDesktopKeys(std::u32string keys) { desktop_keys_ = std::move(keys); }
  // Whether the start-up keys come late, as in a window (Platform::StartUpKeysLate).
  void SetStartUpKeysLate(bool late) { start_up_keys_late_ = late; }
  // From its n-th reading on (1 is the first), the time of day runs `by`
  // ahead of the monotonic clock: a machine that stalled between two
  // readings. Start-up's speed calibration takes the first two.
  void StallLocalTimeAt(int reading, Micros by) {
    stall_reading_ = reading;
    stall_by_ = by;
  }

  // ---- what the test reads ----
  const VideoMemory& Screen() const { return screen_; }
  const CursorState& Cursor() const { return cursor_; }
  // Row text (1-based) as UTF-8: the characters of the code page the game
  // said it plays in (UseCodePage; 437 until then).
  std::string RowText(int row) const;
  // Columns [col, col + len) of a row as UTF-8.
  std::string TextAt(int row, int col, int len) const;
  uint8_t AttrAt(int row, int col) const { return screen_.at(row, col).attr; }
  uint8_t CharAt(int row, int col) const { return screen_.at(row, col).ch; }
  // The whole screen as 25 lines of text, for readable failures.
  std::string Dump() const;
  std::vector<CapturedSound> sounds;
  int stops = 0;     // StopSound calls
  long presents = 0;
  long waits = 0;
  bool KeysPending() const;
  Micros VirtualNow() const { return now_; }

  // ---- Platform ----
  void Present(const VideoMemory& video, const CursorState& cursor) override;
  std::string ReadKey() override;
  Micros Now() override { return now_; }
  void SleepUntil(Micros t) override;
  void WaitForInput(Micros t) override;
  LocalTime LocalNow() override;
  void StartSound(const SoundEntry& entry, Micros start) override;
  void StopSound() override { ++stops; }
  int PendingSignal() override;
  std::u32string DesktopKeys() override { return desktop_keys_; }
  void UseCodePage(const CodePage& page) override { page_ = &page; }
  const CodePage& Page() const { return *page_; }
  bool StartUpKeysLate() override { return start_up_keys_late_; }

 private:
  std::u32string desktop_keys_;
  const CodePage* page_ = &DefaultCodePage();
  bool start_up_keys_late_ = false;
  struct Scheduled {
    Micros at;
    std::string key;
  };
  void Deliver();  // moves due scheduled keys into the type-ahead buffer
  void CallPlayer();

  LocalTime base_{2026, 12, 22, 10, 0, 0, 0};
  Micros now_ = 0;
  std::deque<std::string> waiting_;
  std::vector<Scheduled> scheduled_;  // sorted by time, stable
  VideoMemory screen_;
  CursorState cursor_;
  Micros stop_at_ = 24LL * 3600 * 1000000;  // a day of virtual time: a hung script ends
  int stop_signal_ = SIGTERM;
  int raised_ = 0;
  bool in_player_ = false;
  int local_readings_ = 0;
  int stall_reading_ = 0;
  Micros stall_by_ = 0;
};

}  // namespace ff::platform
