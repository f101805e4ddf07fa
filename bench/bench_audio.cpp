// Cost of rendering the note queue: one iteration renders one second of
// 48 kHz audio in device-sized buffers, so "cpu_per_audio_s" (CPU time per second of audio) is the share of
// one core the audio callback takes while music plays (budget: 0.01).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/music.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/deferred_sink.h"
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


// ---- From PlayMusic to the device ----
//
// The lag a player hears: PlayMusic is called, and the first sample of its
// note is handed to the device. SDL's disk driver stands in for the sound
// card (a build machine has none): it takes each buffer from the same
// callback at the device's pace and writes it to a file. The file is written
// through stdio, in blocks of several buffers, so a buffer's hand-over is
// dated from the block it arrived in. stdio writes a full block out only at
// the next write, which comes with the next buffer: the newest buffer of a
// block was handed over one buffer's time before the block arrived, each
// earlier one a buffer's time before that.
// The lag is the hand-over of the buffer holding the first audible sample,
// plus that sample's place in the buffer, less the time of the call. A real
// card adds its own hardware buffer on top, which no program controls.

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The program's clock and speaker, nothing else: what PlayMusic needs.
class SpeakerOnly : public ff::platform::Platform {
 public:
  explicit SpeakerOnly(ff::platform::AudioSink& sink) : sink_(sink) {}
  void Present(const ff::platform::VideoMemory&, const ff::platform::CursorState&) override {}
  std::string ReadKey() override { return ""; }
  ff::platform::Micros Now() override { return SteadyMicros(); }
  void SleepUntil(ff::platform::Micros t) override {
    const auto d = t - Now();
    if (d > 0) std::this_thread::sleep_for(std::chrono::microseconds(d));
  }
  void WaitForInput(ff::platform::Micros t) override { SleepUntil(t); }
  ff::platform::LocalTime LocalNow() override { return {}; }
  void StartSound(const SoundEntry& entry, ff::platform::Micros start) override { sink_.Start(entry, start); }
  void StopSound() override { sink_.Stop(); }
  int PendingSignal() override { return 0; }

 private:
  ff::platform::AudioSink& sink_;
};

// The device's output file as it grows: every sample, and when each block
// of them arrived.
class DeviceFile {
 public:
  explicit DeviceFile(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  // Reads what arrived since the last poll; true when something did.
  bool Poll() {
    in_.clear();
    in_.seekg(0, std::ios::end);
    const auto size = static_cast<size_t>(in_.tellg()) / sizeof(int16_t);
    if (size <= samples_.size()) return false;
    const size_t old = samples_.size();
    samples_.resize(size);
    in_.seekg(static_cast<std::streamoff>(old * sizeof(int16_t)));
    in_.read(reinterpret_cast<char*>(samples_.data() + old), static_cast<std::streamsize>((size - old) * sizeof(int16_t)));
    blocks_.push_back({SteadyMicros(), size});
    return true;
  }
  const std::vector<int16_t>& Samples() const { return samples_; }
  // The device's pace: microseconds per sample over all blocks seen.
  double MicrosPerSample() const {
    if (blocks_.size() < 3) return 1e6 / kRate;
    const auto& a = blocks_[1];  // the first block may have waited for the device to start
    const auto& b = blocks_.back();
    return static_cast<double>(b.at - a.at) / static_cast<double>(b.end - a.end);
  }
  // When the buffer ending at sample `end` was handed over.
  double HandedOver(size_t end) const {
    for (const auto& b : blocks_)
      if (b.end >= end) return static_cast<double>(b.at) - static_cast<double>(b.end - end) * MicrosPerSample();
    return -1;
  }

 private:
  struct Block {
    int64_t at;
    size_t end;
  };
  std::ifstream in_;
  std::vector<int16_t> samples_;
  std::vector<Block> blocks_;
};

// The lag, in ms, from a call at `called` to the first audible sample
// `first`: the hand-over of the buffer holding it, plus its place in it.
double LagMs(const DeviceFile& device, size_t first, size_t buffer, int64_t called) {
  const size_t bufferEnd = (first / buffer + 1) * buffer;
  const double inBuffer = static_cast<double>(first % buffer) * device.MicrosPerSample();
  // The block holding it arrived with the write of the buffer after it.
  const double late = static_cast<double>(buffer) * device.MicrosPerSample();
  return (device.HandedOver(bufferEnd) - late + inBuffer - static_cast<double>(called)) / 1000.0;
}

void ReportLags(benchmark::State& state, std::vector<double> lags) {
  std::sort(lags.begin(), lags.end());
  double sum = 0;
  for (double l : lags) sum += l;
  state.counters["lag_ms_mean"] = sum / static_cast<double>(lags.size());
  state.counters["lag_ms_min"] = lags.front();
  state.counters["lag_ms_max"] = lags.back();
}

void BM_PlayMusicToDevice(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ffbench-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  auto sink = ff::platform::SdlAudioSink::Open("disk");
  if (!sink) return state.SkipWithError("this SDL has no disk driver");
  const size_t buffer = static_cast<size_t>(sink->BufferSamples());
  SpeakerOnly speaker(*sink);
  ff::console::Attach(&speaker);
  DeviceFile device(file);
  const auto pollFor = [&](int64_t micros) {
    const int64_t until = SteadyMicros() + micros;
    while (SteadyMicros() < until) {
      device.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  };
  pollFor(300000);  // the device's pace, before the first call
  std::vector<double> lags;
  int trial = 0;
  for (auto _ : state) {
    // Silence first, for a varying while, so that calls fall at every point
    // of the device's buffer cycle.
    ff::console::Host().StopSound();
    ff::console::Music = {};
    pollFor(60000 + (trial++ * 1777) % 6000);
    const size_t from = device.Samples().size();
    const int64_t called = SteadyMicros();
    ff::console::PlayMusic("MBT255L64O3C");
    // Watch the file until the first audible sample arrives (a second at most).
    size_t first = 0;
    while (first == 0 && SteadyMicros() - called < 1000000) {
      if (!device.Poll()) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        continue;
      }
      const auto& s = device.Samples();
      for (size_t i = from; i < s.size(); ++i)
        if (s[i] != 0) {
          first = i;
          break;
        }
    }
    if (first == 0) {
      state.SkipWithError("the note never reached the device");
      break;
    }
    const double lag = LagMs(device, first, buffer, called);
    lags.push_back(lag);
    state.SetIterationTime(std::max(lag, 0.0) / 1000.0);
  }
  ff::console::Host().StopSound();
  sink.reset();
  std::filesystem::remove(file);
  if (lags.empty()) return;
  ReportLags(state, lags);
  state.counters["device_us_per_buffer"] = device.MicrosPerSample() * static_cast<double>(buffer);
}

// Through the sink the game uses: the device opened for the first note, on
// the sink's own thread, and released by it after 1.5 s of quiet. Each
// iteration waits for the release, then times one note from PlayMusic to
// the first sample, so every note must open the device again first. The
// first iteration of a process also maps SDL (the game's first note after a
// start with the sound on); "lag_ms_first" reports it alone.
void BM_PlayMusicToReleasedDevice(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ffbench-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ff::platform::DeferredAudioSink sink([] { return std::unique_ptr<ff::platform::AudioSink>(ff::platform::SdlAudioSink::Open("disk")); });
  SpeakerOnly speaker(sink);
  ff::console::Attach(&speaker);
  std::vector<double> lags;
  for (auto _ : state) {
    ff::console::Host().StopSound();
    ff::console::Music = {};
    for (int i = 0; i < 400 && sink.DeviceOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (sink.DeviceOpen()) {
      state.SkipWithError("the sink kept the device open while quiet");
      break;
    }
    sink.WaitUntilOpen();  // the release's close has finished
    std::filesystem::remove(file);
    const int64_t called = SteadyMicros();
    ff::console::PlayMusic("MBT255L64O3C");
    // The reopened device starts its file afresh, once it is open.
    while (!std::filesystem::exists(file) && SteadyMicros() - called < 2000000)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    DeviceFile device(file);
    size_t first = 0;
    bool found = false;
    while (!found && SteadyMicros() - called < 2000000) {
      if (!device.Poll()) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        continue;
      }
      const auto& s = device.Samples();
      for (size_t i = 0; i < s.size() && !found; ++i)
        if (s[i] != 0) {
          first = i;
          found = true;
        }
    }
    if (!found) {
      state.SkipWithError("the note never reached the device");
      break;
    }
    // A few more blocks tell the device's pace, which dates the buffers.
    for (const int64_t until = SteadyMicros() + 200000; SteadyMicros() < until;) {
      device.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    const double lag = LagMs(device, first, static_cast<size_t>(kBuffer), called);
    lags.push_back(lag);
    state.SetIterationTime(std::max(lag, 0.0) / 1000.0);
  }
  ff::console::Host().StopSound();
  sink.WaitUntilOpen();
  std::filesystem::remove(file);
  if (lags.empty()) return;
  state.counters["lag_ms_first"] = lags.front();
  lags.erase(lags.begin());
  if (!lags.empty()) ReportLags(state, lags);
}
// The released device first: its first note is then the first of the process.
BENCHMARK(BM_PlayMusicToReleasedDevice)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayMusicToDevice)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the machine's audio device as the game's first note does, on the
// device's thread: where the system reports no sound card, no sound server
// and no driver named, only that look (nothing is opened, SDL not mapped);
// elsewhere SDL probes the sound servers and cards, and falls back to its
// dummy driver where none of them opens.
void BM_OpenAudioDevice(benchmark::State& state) {
  for (auto _ : state) {
    auto sink = ff::platform::OpenAudioDevice();
    benchmark::DoNotOptimize(sink.get());
    // Closing joins SDL's audio thread: not part of the start-up.
    state.PauseTiming();
    sink.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAudioDevice)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
