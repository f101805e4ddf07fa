// Cost of rendering the note queue: one iteration renders one second of
// 48 kHz audio in device-sized buffers, so "cpu_per_audio_s" (CPU time per second of audio) is the share of
// one core the audio callback takes while music plays (budget: 0.01).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/renderer.h"
#include "platform/audio/sdl_sink.h"

namespace {

using ff::platform::SoundEntry;
using ff::platform::SquareWaveRenderer;

constexpr int kRate = ff::platform::kAudioSampleRate;
constexpr int kBuffer = ff::platform::SdlAudioSink::kBufferSamples;

// Keeps the renderer busy with a pattern like the sound effects: staccato
// sixty-fourth notes (6 units of tone, 2 of silence) over the whole range.
void Feed(SquareWaveRenderer& r, int& note) {
  while (r.LastEnd() < r.Position() + 2 * kRate) {
    const int hz = 65 + (note * 97) % 7800;
    r.Queue(SoundEntry{hz, 6}, 0);
    r.Queue(SoundEntry{0, 2}, 0);
    ++note;
  }
}

void BM_RenderOneSecondOfEffects(benchmark::State& state) {
  SquareWaveRenderer r;
  std::vector<int16_t> buffer(kBuffer);
  int note = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Feed(r, note);
    state.ResumeTiming();
    for (int done = 0; done < kRate; done += kBuffer) {
      r.Render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["cpu_per_audio_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderOneSecondOfEffects)->Unit(benchmark::kMicrosecond);

// One long held tone: the plain oscillator, no entry boundaries.
void BM_RenderOneSecondOfOneTone(benchmark::State& state) {
  SquareWaveRenderer r;
  std::vector<int16_t> buffer(kBuffer);
  for (auto _ : state) {
    state.PauseTiming();
    if (r.LastEnd() < r.Position() + 2 * kRate) r.Queue(SoundEntry{440, 1 << 20}, 0);
    state.ResumeTiming();
    for (int done = 0; done < kRate; done += kBuffer) {
      r.Render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["cpu_per_audio_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderOneSecondOfOneTone)->Unit(benchmark::kMicrosecond);

// Silence costs nothing but the clearing of the buffer.
void BM_RenderOneSecondOfSilence(benchmark::State& state) {
  SquareWaveRenderer r;
  std::vector<int16_t> buffer(kBuffer);
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBuffer) {
      r.Render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["cpu_per_audio_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderOneSecondOfSilence)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
