// The page: the screen on a canvas, keys from the page's key events, the
// speaker through Web Audio, the clocks of the browser.
//
// The game's loop stays as written: its waits become browser sleeps through
// ASYNCIFY (the wasm stack is put aside while the browser runs its event
// loop), and the page calls in between, while the game sleeps, to hand over
// keys, pull audio samples and save the records. The JavaScript half is
// library.js (the calls below) and page.js (the page itself).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/renderer.h"
#include "platform/raster/raster.h"
#include "platform/focus_pause.h"
#include "platform/platform.h"

namespace ff::platform {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  // ---- Platform ----
  void Present(const VideoMemory& video, const CursorState& cursor) override;
  std::string ReadKey() override;
  // The browser's monotonic clock, less the time the page was hidden: the
  // game's clock stands still while it cannot be seen.
  Micros Now() override;
  void SleepUntil(Micros t) override { Wait(t, false); }
  void WaitForInput(Micros t) override { Wait(t, true); }
  LocalTime LocalNow() override;
  void StartSound(const SoundEntry& entry, Micros start) override;
  void StopSound() override;
  int PendingSignal() override { return end_requested_ ? kEndSignal : 0; }
  // The run's records are about to be written as it ends: the hook set
  // below runs first.
  void SaveBegins() override {
    if (save_hook_) save_hook_();
  }
  // From the browser's keyboard layout map, which the page reads before the
  // game starts (where the browser has one).
  std::u32string DesktopKeys() override;
  // The canvas is drawn with this page's glyphs (all of it again for a new
  // page), and the page's key events become its bytes (Page).
  void UseCodePage(const CodePage& page) override;
  const CodePage& Page() const { return *page_; }

  // ---- From the page, while the game sleeps ----
  // A key value for the type-ahead buffer (the page drops keys typed while it
  // is hidden before they get here).
  void PushKey(std::string value);
  // Keys the next run is to read first, ahead of any typed (between two
  // runs of the program).
  void TypeAhead(const std::vector<std::string>& values);
  // The page lost the focus: a game being played (`gate`) pauses as Esc
  // pauses it (focus_pause.h).
  void RequestPause() { focus_pause_.Request(); }
  void SetPauseGate(bool (*gate)()) { focus_pause_.SetGate(gate); }
  // Runs as the run's own save begins (SaveBegins).
  void SetSaveHook(void (*hook)()) { save_hook_ = hook; }
  // Audio has started at the given rate (the player's first key); `buffer`
  // is how many samples the page pulls at a time.
  void AudioStarted(int sampleRate, int buffer);
  // The next `count` samples, as floats for Web Audio.
  const float* RenderAudio(int count);
  // Asks the running program to end as a signal would (records saved); used
  // when the page restarts the game with a file the player loaded.
  void RequestEnd() { end_requested_ = true; }
  void ClearEndRequest() { end_requested_ = false; }

  // What the screen shows now: the 80x25 cells (character, attribute) as last
  // presented.
  const VideoMemory& Shown() const { return shown_; }
  // True while the game waits for a key and none is waiting.
  bool AwaitingKey() const { return awaiting_key_ && keys_.empty(); }
  // The keys typed and not yet read, oldest first.
  const std::deque<std::string>& WaitingKeys() const { return keys_; }
  // Blocks until a key is waiting, or until an end is requested (between two
  // runs of the program). The key stays for the next run to read: M starts
  // it in monochrome, as a key typed ahead of the terminal game does.
  void WaitUntilKey();

  // Not a real signal number: the page has none; RunProgram ends with
  // 128 + this as its status, which the entry point recognises.
  static constexpr int kEndSignal = 1;

 private:
  void Wait(Micros t, bool until_key);
  // Lets the audio context go once no note has sounded for a while; gives
  // how long a sleep may last before it is asked again (-1: no limit).
  Micros ReleaseIdleAudio();

  VideoMemory shown_;
  CursorState cursor_;
  bool has_shown_ = false;
  const CodePage* page_ = &DefaultCodePage();
  std::vector<raster::Pixel> pixels_;  // the screen as drawn
  std::vector<uint8_t> rgba_;          // the same as the canvas takes it
  std::deque<std::string> keys_;
  bool awaiting_key_ = false;
  bool end_requested_ = false;
  FocusPause focus_pause_;
  void (*save_hook_)() = nullptr;

  // Sound: created on the player's first key.
  std::unique_ptr<SoundStream> stream_;
  int sample_rate_ = 0;
  bool audio_running_ = false;
  bool called_back_ = false;
  int64_t callback_position_ = 0;  // first sample of the last pull
  double callback_wall_ms_ = 0;    // when it came, on the browser's clock
  double idle_since_ms_ = 0;       // 0 while playing
  std::vector<int16_t> samples_;
  std::vector<float> floats_;
};

}  // namespace ff::platform
