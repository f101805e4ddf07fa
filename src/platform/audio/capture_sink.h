// A sink that renders into memory, for tests and for writing WAV files.
//
// It has no clock of its own: the entries' start times alone place them on
// its sample clock (the first entry at sample 0), so a capture of the note
// queue reproduces the queue's timeline, gaps included, sample for sample.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/audio/renderer.h"

namespace ff::platform {

class CaptureAudioSink : public AudioSink {
 public:
  explicit CaptureAudioSink(int sampleRate = kAudioSampleRate);

  void Start(const SoundEntry& entry, Micros start) override;
  void Stop() override;

  // Renders `count` more samples onto the end of `samples`.
  void Render(size_t count);
  // Renders until everything queued has played.
  void RenderAll();

  int SampleRate() const { return stream_.Renderer().SampleRate(); }
  // The sample position at which the entry that started at this platform
  // time was placed (for lining a capture up with the note queue).
  int64_t SampleAt(Micros t) const;

  std::vector<int16_t> samples;

 private:
  SoundStream stream_;
  std::optional<Micros> origin_;
};

// Writes 16-bit mono samples as a RIFF/WAVE file.
bool WriteWav(const std::string& path, const int16_t* samples, size_t count, int sampleRate);

}  // namespace ff::platform
