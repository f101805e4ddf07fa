// The audio device, through SDL2 (used for audio only: no video, no events),
// reached through the table of sdl_library.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audio_sink.h"
#include "platform/audio/renderer.h"
#include "platform/sdl/sdl_library.h"

namespace ff::platform {

class SdlAudioSink : public AudioSink {
 public:
  // 21.3 ms at 48 kHz. A note reaches the device within one buffer and the
  // 2 ms of the stream's lead (about 23 ms at most), inside the 30 ms a
  // player hears as the key's own sound; the audio thread wakes 47 times a
  // second while the device is open. Smaller buffers buy latency nobody
  // hears with wake-ups (256 samples woke it 187 times a second).
  static constexpr int kBufferSamples = 1024;

  // The steady clock in microseconds, the one StartHeld's `arrived` is
  // read on; the audio thread reads it too, first thing in each callback.
  using Clock = std::function<int64_t()>;

  // Maps SDL if it is not yet mapped, then opens signed 16-bit mono at
  // 48 kHz on the given SDL driver ("dummy", "disk", ...), or with nullptr
  // on the one SDL picks (SDL_AUDIODRIVER is honoured). nullptr when SDL or
  // the device is missing. `clock` is for tests: the steady clock when
  // empty.
  static std::unique_ptr<SdlAudioSink> Open(const char* driver = nullptr, Clock clock = {});
  // Closes the device and leaves SDL's audio subsystem, so that none of its
  // threads stays behind; blocks for a while (the audio thread is joined).
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  void Start(const SoundEntry& entry, Micros start) override;
  void StartHeld(const SoundEntry& entry, Micros start, int64_t arrived) override;
  void Stop() override;
  int64_t SilentFrom() override;

  const std::string& DriverName() const { return driver_; }
  int BufferSamples() const { return buffer_samples_; }

 private:
  SdlAudioSink(const sdl::Library& sdl, Clock clock);
  static void Callback(void* self, uint8_t* stream, int len);
  // The sample being heard now, estimated from the last callback.
  int64_t NowSample() const;

  const sdl::Library& sdl_;
  const Clock clock_;
  uint32_t device_ = 0;
  bool initialised_ = false;
  int buffer_samples_ = kBufferSamples;
  std::string driver_;
  // Shared with the audio thread: the game thread queues, the callback renders.
  std::mutex mutex_;
  SoundStream stream_;
  bool called_back_ = false;
  int64_t callback_position_ = 0;  // first sample of the last callback's buffer
  int64_t callback_wall_ = 0;      // when it ran, steady clock microseconds
};

}  // namespace ff::platform
