#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/effects.h"
#include "console/music.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/capture_sink.h"
#include "platform/audio/deferred_sink.h"
#include "platform/audio/renderer.h"
#include "platform/audio/sdl_sink.h"
#include "player_fixture.h"

using namespace ff::platform;
using ffsound::PlayerTest;

namespace {

constexpr int kRate = kAudioSampleRate;
constexpr int kAmp = SquareWaveRenderer::kAmplitude;

// Samples of a run of units at 48 kHz, rounded down.
int64_t SamplesOf(int64_t units) { return units * 2048 * kRate / 1193180; }

std::vector<int16_t> RenderAll(SquareWaveRenderer& r) {
  std::vector<int16_t> out(static_cast<size_t>(r.LastEnd() - r.Position()));
  r.Render(out.data(), out.size());
  return out;
}

// First nonzero sample at or after `from`; -1 if none.
int64_t Onset(const std::vector<int16_t>& s, int64_t from = 0) {
  for (int64_t i = std::max<int64_t>(from, 0); i < static_cast<int64_t>(s.size()); ++i)
    if (s[i] != 0) return i;
  return -1;
}

// Frequency from the rising zero crossings in [from, to).
double Frequency(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  int crossings = 0;
  int64_t first = -1, last = -1;
  for (int64_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
}

bool AllZero(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i)
    if (s[i] != 0) return false;
  return true;
}

TEST(Renderer, ToneHasItsFrequencyAndStaysInsideItsSlot) {
  for (int hz : {98, 440, 1333, 2093, 7902}) {
    SquareWaveRenderer r;
    r.Queue({hz, 291}, 0);
    r.Queue({0, 50}, 0);
    const std::vector<int16_t> s = RenderAll(r);
    const int64_t n = SamplesOf(291);
    ASSERT_EQ(static_cast<int64_t>(s.size()), SamplesOf(341)) << hz;
    EXPECT_NEAR(Frequency(s, 0, n), hz, hz * 0.002) << hz;
    EXPECT_EQ(Onset(s), 0) << hz;
    EXPECT_TRUE(AllZero(s, n, static_cast<int64_t>(s.size()))) << hz;
    // Loud in the middle, on a short ramp at both ends (no click).
    int peak = 0;
    for (int64_t i = n / 4; i < n / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    EXPECT_GE(peak, kAmp * 9 / 10) << hz;
    EXPECT_LE(std::abs(static_cast<int>(s[0])), kAmp / 10) << hz;
    EXPECT_LE(std::abs(static_cast<int>(s[n - 1])), kAmp / 10) << hz;
  }
}

TEST(Renderer, InaudibleToneIsSilenceOfTheSameLength) {
  SquareWaveRenderer r;
  r.Queue({32767, 32}, 0);
  r.Queue({440, 32}, 0);
  const std::vector<int16_t> s = RenderAll(r);
  EXPECT_EQ(Onset(s), SamplesOf(32));
  EXPECT_EQ(static_cast<int64_t>(s.size()), SamplesOf(64));
}

TEST(Renderer, JoinedTonesHaveNoGapAndNoRamp) {
  SquareWaveRenderer r;
  r.Queue({440, 100}, 0);
  r.Queue({660, 100}, 0);
  const std::vector<int16_t> s = RenderAll(r);
  const int64_t join = SamplesOf(100);
  int zeros = 0, longest = 0;
  for (int16_t v : s) {
    zeros = v == 0 ? zeros + 1 : 0;
    longest = std::max(longest, zeros);
  }
  EXPECT_LE(longest, 1);
  int peak = 0;
  for (int64_t i = join - 4; i < join + 4; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  EXPECT_GE(peak, kAmp * 9 / 10);
  EXPECT_NEAR(Frequency(s, join + 10, static_cast<int64_t>(s.size()) - 30), 660, 2);
}

TEST(Renderer, SilentWhenTheQueueRunsDryAndAfterClear) {
  SquareWaveRenderer r;
  r.Queue({440, 10}, 0);
  std::vector<int16_t> s = RenderAll(r);
  EXPECT_TRUE(r.Idle());
  std::vector<int16_t> more(2000, 1);
  r.Render(more.data(), more.size());
  EXPECT_TRUE(AllZero(more, 0, 2000));

  r.Queue({440, 1000}, 0);
  r.Render(more.data(), 100);
  EXPECT_FALSE(AllZero(more, 0, 100));
  r.Clear();
  r.Render(more.data(), more.size());
  EXPECT_TRUE(AllZero(more, 0, 2000));
  EXPECT_TRUE(r.Idle());
}

TEST(SoundStream, ForegroundEntriesKeepTheirGapNotTheClocksJitter) {
  const int64_t lead = 300;
  SoundStream stream(kRate, lead);
  std::vector<int16_t> s(20000);
  stream.Start({440, 8}, 0, 0);
  // The device has rendered ahead by the time the game thread wakes up.
  stream.Render(s.data(), 500);
  // Queued 150 us after the first ended; the device clock estimate is off by 37.
  const Micros b = ff::console::UnitsToMicros(8) + 150;
  stream.Start({660, 8}, b, MicrosToSamples(b, kRate) + 37);
  stream.Render(s.data() + 500, s.size() - 500);
  EXPECT_EQ(Onset(s), lead);
  const int64_t firstEnd = lead + SamplesOf(8);
  EXPECT_TRUE(AllZero(s, firstEnd, firstEnd + 7));
  EXPECT_EQ(Onset(s, firstEnd), firstEnd + 7);  // 150 us at 48 kHz

  // After a long pause the clock rules: the next entry starts `lead` after now.
  const int64_t now = 400000;
  std::vector<int16_t> t(static_cast<size_t>(now - 20000) + 2000);
  stream.Render(t.data(), t.size() - 2000);
  stream.Start({440, 8}, 8000000, now);
  stream.Render(t.data() + t.size() - 2000, 2000);
  EXPECT_EQ(Onset(t) + 20000, now + lead);
}

TEST(CaptureSink, KeepsTheTimelinesGapsAndDropsWhatStopCuts) {
  CaptureAudioSink sink;
  sink.Start({440, 8}, 5000000);
  sink.Start({440, 8}, 6000000);  // one second later, after an idle gap
  sink.RenderAll();
  EXPECT_EQ(Onset(sink.samples), 0);
  EXPECT_EQ(Onset(sink.samples, SamplesOf(8)), kRate);

  sink.Start({440, 1000}, 7000000);
  sink.Render(2 * kRate + 100 - sink.samples.size());  // 100 samples into the long tone
  sink.Stop();
  sink.Render(2000);
  EXPECT_FALSE(AllZero(sink.samples, 2 * kRate, 2 * kRate + 100));
  EXPECT_TRUE(AllZero(sink.samples, 2 * kRate + 100, static_cast<int64_t>(sink.samples.size())));
}

TEST_F(PlayerTest, Effect6RendersOnTheTimelineToTheSample) {
  ff::G.SoundOn = ff::TRUE;
  ff::G.EffectNumber = 6;
  ff::sound::PlaySoundEffect();
  CaptureAudioSink sink;
  int64_t units = 0;
  for (const auto& s : h.sounds) {
    sink.Start(s.entry, s.start);
    units += s.entry.units;
  }
  sink.RenderAll();
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), static_cast<double>(SamplesOf(units)), 1.0);
  // Every tone that follows a silence starts where the timeline says.
  int checked = 0;
  for (size_t i = 1; i < h.sounds.size(); ++i) {
    if (h.sounds[i].entry.frequency == 0 || h.sounds[i - 1].entry.frequency != 0) continue;
    const int64_t expected = MicrosToSamples(h.sounds[i].start - h.sounds[0].start, kRate);
    EXPECT_NEAR(static_cast<double>(Onset(sink.samples, expected - 5)), static_cast<double>(expected), 1.0) << i;
    ++checked;
  }
  EXPECT_GT(checked, 260);
}

TEST(Wav, HeaderAndSamplesAsWritten) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ff-sound-" + std::to_string(getpid()) + ".wav")).string();
  const int16_t samples[] = {0, 1, -1, 32767, -32768};
  ASSERT_TRUE(WriteWav(path, samples, 5, 48000));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44u + 10);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
  };
  auto s16 = [&](size_t at) { return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 10);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(s16(20), 1);  // PCM
  EXPECT_EQ(s16(22), 1);  // mono
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(28), 96000u);
  EXPECT_EQ(s16(34), 16);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 10u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s16(44 + 2 * i), samples[i]);
  EXPECT_FALSE(WriteWav("/nonexistent-dir/x.wav", samples, 5, 48000));
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A device is opened only where it can play: a driver the player named, a
// sound server of the session, or a card the kernel lists. Without any, no
// device is opened (SDL's dummy driver would wake its thread 48 times a
// second for nothing) and SDL is not mapped.
TEST(SoundOutputs, ADeviceOnlyWhereTheSystemReportsSomewhereToPlay) {
  const std::string no_cards = " --- no soundcards ---\n";
  const std::string one_card =
      " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000 irq 32\n";
  const struct {
    const char* what;
    SoundOutputs outputs;
    bool play;
  } cases[] = {
      {"no ALSA, no server, nothing named", {false, false, std::nullopt}, false},
      {"ALSA without a card", {false, false, no_cards}, false},
      {"an empty card list", {false, false, std::string()}, false},
      {"a card", {false, false, one_card}, true},
      {"the tenth card alone", {false, false, "10 [USB]: USB-Audio - Headset\n"}, true},
      {"a sound server and no card (a container, a remote server)", {false, true, std::nullopt}, true},
      {"a driver named (SDL_AUDIODRIVER=dummy, disk)", {true, false, no_cards}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(AnywhereToPlay(c.outputs), c.play) << c.what;
}

TEST(SdlSink, WithoutADeviceFallsBackToTheDummyDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::unique_ptr<AudioSink> sink = OpenAudioDevice();
  ASSERT_NE(sink, nullptr);
  auto* sdl = dynamic_cast<SdlAudioSink*>(sink.get());
  ASSERT_NE(sdl, nullptr) << "expected SDL's dummy driver, got the null sink";
  EXPECT_EQ(sdl->DriverName(), "dummy");
  sdl->Start({440, 8}, 0);  // plays into nothing, must not fail
}

// An open device wakes its audio thread for every buffer, even in silence:
// once the game has been quiet for 1.5 s the device is let go, by the sink's
// own thread and without a call from the game, and the next note opens it
// again.
TEST(SdlSink, AQuietDeviceIsReleasedAndReopenedByTheNextNote) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DeferredAudioSink sink(OpenAudioDevice);
  EXPECT_FALSE(sink.DeviceOpen()) << "opened before there was a note";
  sink.Start({440, 8}, 0);
  sink.WaitUntilOpen();
  ASSERT_TRUE(sink.DeviceOpen());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(sink.DeviceOpen()) << "released before it was quiet for 1.5 s";
  bool released = false;
  for (int i = 0; i < 300 && !released; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released = !sink.DeviceOpen();
  }
  EXPECT_TRUE(released) << "still open 4 s after its only note";
  sink.Start({440, 8}, 5000000);
  sink.WaitUntilOpen();
  EXPECT_TRUE(sink.DeviceOpen());
}

// What SDL's disk driver wrote from the first buffer on, while `play` ran
// against a sink opened on it: a file that grows in real time, read once it
// holds `need` samples (bounded wait). Empty when this SDL has no disk driver.
std::vector<int16_t> PlayToDisk(const std::function<void(SdlAudioSink&)>& play, int64_t need) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ff-sound-" + std::to_string(getpid()) + ".raw")).string();
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", path);
  auto sink = SdlAudioSink::Open();
  if (!sink) return {};
  EXPECT_EQ(sink->DriverName(), "disk");
  play(*sink);
  for (int i = 0; i < 500; ++i) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) >= static_cast<std::uintmax_t>(2 * need) && !ec) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sink.reset();
  std::ifstream in(path, std::ios::binary);
  std::vector<int16_t> s;
  int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
  std::filesystem::remove(path);
  return s;
}

TEST(SdlSink, DiskDriverWritesTheRenderedTone) {
  const int64_t n = SamplesOf(60);
  const std::vector<int16_t> s =
      PlayToDisk([](SdlAudioSink& sink) { sink.Start({2093, 60}, 0); },
                 n + 4 * SdlAudioSink::kBufferSamples + kRate / 50);
  if (s.empty()) GTEST_SKIP() << "this SDL has no disk driver";
  const int64_t onset = Onset(s);
  ASSERT_GE(onset, 0) << "no sound in " << s.size() << " samples";
  ASSERT_GE(static_cast<int64_t>(s.size()), onset + n + 100);
  EXPECT_NEAR(Frequency(s, onset, onset + n), 2093, 10);
  EXPECT_TRUE(AllZero(s, onset + n, static_cast<int64_t>(s.size())));
}

// The steady clock as a test sets it. The device's own thread asks it the
// time first thing in each callback, and is held there until let go: so
// the sink has rendered nothing yet when the test places a note, however
// loaded the machine.
class HeldDeviceClock {
 public:
  explicit HeldDeviceClock(int64_t now) : now_(now) {}
  int64_t operator()() {
    if (std::this_thread::get_id() != test_thread_) {
      std::unique_lock lock(mutex_);
      let_go_.wait(lock, [this] { return released_; });
    }
    return now_;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    let_go_.notify_all();
  }

 private:
  const int64_t now_;
  const std::thread::id test_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool released_ = false;
};

// A note that waited for the device to open has had its lag already: it is
// not given the whole lead again after the opening. One that waited less
// than the lead keeps the rest of it; one that waited longer starts in the
// device's first buffer, never before. Told by when its last sample is
// heard (SilentFrom), counted from the moment it is handed over.
TEST(SdlSink, ANoteHeldWhileTheDeviceOpenedIsPlacedByWhenItCame) {
  constexpr int64_t kNow = 1000000000;
  struct Heard {
    int64_t until = -1;
    int buffer = 0;
  };
  auto heard = [](int64_t waited) {
    HeldDeviceClock clock(kNow);
    Heard h;
    auto sink = SdlAudioSink::Open("dummy", [&clock] { return clock(); });
    if (!sink) return h;
    sink->StartHeld({2093, 60}, 0, kNow - waited);
    h.until = sink->SilentFrom() - kNow;
    h.buffer = sink->BufferSamples();
    // Before the sink closes the device, which joins its thread.
    clock.Release();
    return h;
  };
  const Heard fresh = heard(0);
  if (fresh.until < 0) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened";
  // Heard from the device's first buffer on: the note, after the buffer the
  // device is about to ask for.
  const int64_t first_buffer = (SamplesOf(60) + fresh.buffer) * 1000000 / kRate;
  // One sample either way for the rounding to microseconds.
  const int64_t sample = 1000000 / kRate + 1;
  EXPECT_GT(fresh.until, first_buffer + 20000) << "a note that did not wait is not given its lead";
  EXPECT_NEAR(heard(10000).until, fresh.until - 10000, sample) << "waited 10 ms: not the rest of its lead";
  for (int64_t waited : {40000, 1000000})
    EXPECT_NEAR(heard(waited).until, first_buffer, sample) << "waited " << waited << " us: not in the first buffer";
}

}  // namespace
