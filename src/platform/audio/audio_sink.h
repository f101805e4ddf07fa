// Where the note queue's entries become sound: a device (sdl_sink.h), nothing
// (below), or a buffer (capture_sink.h). Entries are rendered by
// SquareWaveRenderer (renderer.h) in every sink that makes samples.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ff::platform {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // One queue entry, starting at `start` on the platform's monotonic clock.
  // Entries arrive in timeline order and play back to back.
  virtual void Start(const SoundEntry& entry, Micros start) = 0;
  // The same for an entry that arrived at `arrived` (steady clock, as
  // SilentFrom) and was held while the device was being opened. The wait
  // already counts towards the entry's lag: a sink that renders ahead places
  // it that much sooner, so that a note which opened the device is heard no
  // later than one that found it open.
  virtual void StartHeld(const SoundEntry& entry, Micros start, int64_t arrived) {
    (void)arrived;
    Start(entry, start);
  }
  // Silence at once; drop whatever is still to play.
  virtual void Stop() = 0;
  // When what has been handed over will have finished playing, in
  // microseconds on the steady clock (std::chrono::steady_clock); a time in
  // the past once the sink is silent. A device's owner releases a device that
  // has been silent for a while. A sink without a clock of its own answers 0.
  virtual int64_t SilentFrom() { return 0; }
};

// A sink that plays nothing.
class NullAudioSink : public AudioSink {
 public:
  void Start(const SoundEntry&, Micros) override {}
  void Stop() override {}
};

}  // namespace ff::platform
