// The audio device, opened when there is first something to hear and
// released after a quiet spell, both on a thread of its own.
//
// An open device costs its audio thread a wake-up per buffer even while it
// plays silence, and opening or closing one takes from a few to a hundred
// milliseconds (a sound server to reach, a driver to try and give up on, an
// audio thread to join). So nothing is opened while the game is silent (with
// the sound off, not even SDL is mapped), and neither opening nor closing is
// ever done on the game thread: Start and Stop only take a lock that no slow
// call holds, so no bomb step or frame waits for the device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

class DeferredAudioSink : public AudioSink {
 public:
  // The device is released once it has been silent this long.
  static constexpr int64_t kReleaseAfterMicros = 1500000;

  // `open` runs on the sink's own thread, for the first note and for the
  // first note after each release; nullptr means no device will ever open,
  // and the sink stays mute for the rest of the run.
  explicit DeferredAudioSink(std::function<std::unique_ptr<AudioSink>()> open,
                             int64_t releaseAfterMicros = kReleaseAfterMicros);
  // Ends the thread, closing the device if it is open.
  ~DeferredAudioSink() override;
  DeferredAudioSink(const DeferredAudioSink&) = delete;
  DeferredAudioSink& operator=(const DeferredAudioSink&) = delete;

  // Entries that arrive while the device is being opened are kept and
  // handed over, in order, once it is there. Silence that arrives while no
  // device is open is not kept: there is nothing to hear, and the next tone
  // starts on the clock as it would after it.
  void Start(const SoundEntry& entry, Micros start) override;
  void Stop() override;
  int64_t SilentFrom() override;
  // Waits until an opening or a release under way has finished and what was
  // held has been handed over (the device's thread may have stderr pointed
  // elsewhere meanwhile).
  void WaitUntilOpen();
  // Whether a device is open now (for tests and benchmarks).
  bool DeviceOpen();

 private:
  void Run();
  void EnsureThread();

  std::function<std::unique_ptr<AudioSink>()> open_;
  const int64_t release_after_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the device's thread: work to do
  std::condition_variable done_;  // waiters: an opening or release finished
  std::unique_ptr<AudioSink> device_;
  bool wanted_ = false;   // a note asked for the device (a Stop since does not unask)
  bool busy_ = false;     // opening or releasing, outside the lock
  bool dead_ = false;     // no device will ever open
  bool ending_ = false;
  struct Held {
    SoundEntry entry;
    Micros start;
    int64_t arrived;  // steady clock
  };
  std::vector<Held> held_;
  int64_t last_start_ = 0;  // steady clock, when the last entry arrived
  std::thread thread_;
};

}  // namespace ff::platform
