// Turns note-queue entries into 16-bit mono samples.
//
// SquareWaveRenderer is pure and single-threaded: the SDL callback and the
// capture sink both drive it, so what the tests measure is what the device
// plays. SoundStream puts entries, stamped on the platform clock, onto the
// renderer's sample clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace ff::platform {

inline constexpr int kAudioSampleRate = 48000;

// Samples in a span of microseconds at the given rate (rounded to nearest).
int64_t MicrosToSamples(Micros micros, int sampleRate);
// Microseconds of a span of note-queue units (floor).
Micros QueueUnitsToMicros(int64_t units);

class SquareWaveRenderer {
 public:
  // About a fifth of full scale: a square wave is loud for its amplitude, and
  // the game beeps often.
  static constexpr int kAmplitude = 6000;
  // Tones start and end on a ramp this long (0.5 ms at 48 kHz), so a note
  // that follows silence, or stops, does not click.
  static constexpr int kRampSamples = 24;

  explicit SquareWaveRenderer(int sampleRate = kAudioSampleRate);

  // Queues an entry to begin at sample position `at`, or where the entry
  // queued before it ends if that is later, or at once if `at` is past.
  // An entry that follows the previous one without a gap carries the
  // fraction of a sample its predecessor left over, so a long run of notes
  // lasts exactly its total number of units.
  void Queue(const SoundEntry& entry, int64_t at);
  // Drops everything queued; silence from the next sample on.
  void Clear();
  // Renders the next `count` samples (silence where nothing is queued).
  void Render(int16_t* out, size_t count);

  // Samples rendered so far.
  int64_t Position() const { return position_; }
  // Where the last entry ever queued ends (it may lie in the past).
  int64_t LastEnd() const { return last_end_; }
  // True when nothing is left to play.
  bool Idle() const { return count_ == 0; }
  int SampleRate() const { return rate_; }
  // Frequencies the renderer sounds; the rest (0, and the 32767 Hz "silent"
  // tick, far above hearing and Nyquist) are silence of the same length.
  static bool Audible(int frequency) { return frequency > 0 && frequency < 20000; }

 private:
  struct Item {
    int frequency;
    int64_t start;
    int64_t length;
    bool begun = false;
    bool fadeIn = false;
    bool fadedOut = false;
  };
  Item& Front() { return ring_[head_]; }
  const Item* Next() const;
  void PopFront();
  void RenderTone(Item& item, int16_t* out, int64_t from, int64_t to);

  int rate_;
  std::vector<Item> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
  int64_t position_ = 0;
  int64_t last_end_ = 0;
  int64_t carry_ = 0;  // numerator of the fraction of a sample carried forward
  double phase_ = 0;   // 0-1 within the square wave's cycle
  // The last item ended at full volume on a tone, so a tone that follows it
  // directly continues the wave instead of ramping in.
  bool joinable_ = false;
};

// Lays timed entries out on a renderer's sample clock.
//
// An entry that starts where the previous one ended (the player was busy)
// goes straight after it. Any other entry starts `lead` samples after the
// sample being heard now: the lead must cover the device's render-ahead,
// or a foreground string (whose every entry is queued only as the one before
// it ends) would find its slot already rendered and stutter. An entry after a
// short gap keeps the gap exactly, as long as that agrees with the clock to
// within half the lead; otherwise (a long pause, clock drift) it starts
// afresh.
class SoundStream {
 public:
  SoundStream(int sampleRate, int64_t leadSamples);
  // `nowSample` is the sample position being heard at the time of the call.
  void Start(const SoundEntry& entry, Micros start, int64_t nowSample);
  void Stop();
  void Render(int16_t* out, size_t count) { renderer_.Render(out, count); }
  const SquareWaveRenderer& Renderer() const { return renderer_; }

 private:
  SquareWaveRenderer renderer_;
  int64_t lead_;
  int64_t tolerance_;
  bool has_prev_ = false;
  Micros prev_end_ = 0;  // on the platform clock
};

}  // namespace ff::platform
