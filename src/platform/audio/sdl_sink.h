// The audio device, through SDL2 (used for audio only: no video, no events).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audio_sink.h"
#include "platform/audio/renderer.h"

namespace ff::platform {

class SdlAudioSink : public AudioSink {
 public:
  // Small enough that a note reaches the ear within a few buffers (the lag
  // from PlayMusic to sound stays well under 30 ms), large enough for the
  // common desktop sound servers.
  static constexpr int kBufferSamples = 256;

  // Opens signed 16-bit mono at 48 kHz on the given SDL driver ("dummy",
  // "disk", ...), or with nullptr on the one SDL picks (SDL_AUDIODRIVER is
  // honoured). nullptr when no device opens.
  static std::unique_ptr<SdlAudioSink> Open(const char* driver = nullptr);
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  void Start(const SoundEntry& entry, Micros start) override;
  void Stop() override;
  // Closes the device once it has had nothing to play for kIdleRelease; the
  // next entry opens it again. An open device wakes its audio thread for
  // every buffer (about 190 times a second) even when it plays silence.
  void Tick(Micros spare) override;
  static constexpr int64_t kIdleReleaseMicros = 1500000;
  // Closing a device blocks for 10-15 ms; only a sleep this long hides it
  // (a bomb's step or a frame would come late).
  static constexpr Micros kReleaseSpareMicros = 100000;
  bool DeviceOpen() const { return device_ != 0; }

  const std::string& DriverName() const { return driver_; }
  int BufferSamples() const { return buffer_samples_; }

 private:
  SdlAudioSink(uint32_t device, int bufferSamples, std::string driver);
  static void Callback(void* self, uint8_t* stream, int len);
  // Opens the device (paused) in the sink's format: 16-bit mono at 48 kHz; 0 on failure.
  uint32_t OpenDevice(int* gotSamples);
  // The sample being heard now, estimated from the last callback.
  int64_t NowSample() const;

  uint32_t device_ = 0;
  int buffer_samples_;
  std::string driver_;
  // Shared with the audio thread: the game thread queues, the callback renders.
  std::mutex mutex_;
  SoundStream stream_;
  bool called_back_ = false;
  int64_t callback_position_ = 0;  // first sample of the last callback's buffer
  int64_t callback_wall_ = 0;      // when it ran, steady clock microseconds
  int64_t idle_since_ = 0;         // steady clock microseconds; 0 while playing
};

}  // namespace ff::platform
