// Where the note queue's entries become sound: a device (sdl_sink.h), nothing
// (below), or a buffer (capture_sink.h). Entries are rendered by
// SquareWaveRenderer (renderer.h) in every sink that makes samples.
#pragma once

#include "platform/platform.h"

namespace ff::platform {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // One queue entry, starting at `start` on the platform's monotonic clock.
  // Entries arrive in timeline order and play back to back.
  virtual void Start(const SoundEntry& entry, Micros start) = 0;
  // Silence at once; drop whatever is still to play.
  virtual void Stop() = 0;
  // Called by the platform each time the game is about to sleep for `spare`
  // microseconds: a device sink may release an audio device that has been
  // silent for a while, when the sleep is long enough to hide the cost.
  virtual void Tick(Micros spare) { (void)spare; }
};

// A sink that plays nothing.
class NullAudioSink : public AudioSink {
 public:
  void Start(const SoundEntry&, Micros) override {}
  void Stop() override {}
};

}  // namespace ff::platform
