// An audio sink whose device is opened on a thread of its own, so that the
// game starts at once: finding a device can take a tenth of a second (a sound
// server to reach, or, with no sound card, a driver to try and give up on).
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

class DeferredAudioSink : public AudioSink {
 public:
  explicit DeferredAudioSink(std::function<std::unique_ptr<AudioSink>()> open);
  ~DeferredAudioSink() override;
  DeferredAudioSink(const DeferredAudioSink&) = delete;
  DeferredAudioSink& operator=(const DeferredAudioSink&) = delete;

  // Entries that arrive while the device is being opened are kept and
  // handed over, in order, once it is there.
  void Start(const SoundEntry& entry, Micros start) override;
  void Stop() override;
  void Tick(Micros spare) override;
  // Waits until the opening has finished (it may redirect stderr meanwhile).
  void WaitUntilOpen();

 private:
  AudioSink* Ready();

  std::future<std::unique_ptr<AudioSink>> opening_;
  std::unique_ptr<AudioSink> sink_;
  struct Held {
    SoundEntry entry;
    Micros start;
  };
  std::vector<Held> held_;
};

}  // namespace ff::platform
