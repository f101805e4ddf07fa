#include "platform/audio/sdl_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/quiet_stderr.h"

namespace ff::platform {

namespace {

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SamplesToMicros(int64_t samples) { return samples * 1000000 / kAudioSampleRate; }

// The lead covers one buffer of render-ahead plus 2 ms for the game thread's
// wake-up jitter.
int64_t LeadSamples(int bufferSamples) { return bufferSamples + kAudioSampleRate / 500; }

}  // namespace

std::unique_ptr<SdlAudioSink> SdlAudioSink::Open(const char* driver, Clock clock) {
  QuietStderr quiet;
  const sdl::Library* sdl = sdl::Load();
  if (!sdl) return nullptr;
  // The game must see SIGINT and SIGTERM itself: its own handlers save the
  // records and restore the terminal, and SDL's would swallow the signals.
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (driver) sdl->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  else sdl->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  // The callback needs the sink: the sink is made first and the device
  // filled in after. Its destructor undoes whatever was done.
  std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink(*sdl, clock ? std::move(clock) : Clock(SteadyMicros)));
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  sink->initialised_ = true;
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SdlAudioSink::Callback;
  want.userdata = sink.get();
  SDL_AudioSpec got{};
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // renderer always works at 48 kHz and its timing arithmetic holds.
  const SDL_AudioDeviceID dev = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (dev == 0) return nullptr;
  const char* name = sdl->SDL_GetCurrentAudioDriver();
  sink->device_ = dev;
  sink->driver_ = name ? name : "";
  sink->buffer_samples_ = got.samples > 0 ? got.samples : kBufferSamples;
  sink->stream_ = SoundStream(kAudioSampleRate, LeadSamples(sink->buffer_samples_));
  sdl->SDL_PauseAudioDevice(dev, 0);
  return sink;
}

SdlAudioSink::SdlAudioSink(const sdl::Library& sdl, Clock clock)
    : sdl_(sdl), clock_(std::move(clock)), stream_(kAudioSampleRate, LeadSamples(kBufferSamples)) {}

SdlAudioSink::~SdlAudioSink() {
  QuietStderr quiet;
  if (device_ != 0) sdl_.SDL_CloseAudioDevice(device_);
  if (initialised_) sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Closing may leave SDL's per-thread error state behind on this thread.
  sdl_.SDL_TLSCleanup();
}

int64_t SdlAudioSink::NowSample() const {
  if (!called_back_) return stream_.Renderer().Position();
  return callback_position_ + MicrosToSamples(clock_() - callback_wall_, kAudioSampleRate);
}

void SdlAudioSink::Start(const SoundEntry& entry, Micros start) {
  std::lock_guard lock(mutex_);
  stream_.Start(entry, start, NowSample());
}

void SdlAudioSink::StartHeld(const SoundEntry& entry, Micros start, int64_t arrived) {
  std::lock_guard lock(mutex_);
  // Placed as if it had come when it arrived: the stream's lead, which
  // covers the buffer rendered ahead, is taken from the time spent opening
  // the device, and the renderer never places it before what it has already
  // rendered.
  const int64_t waited = MicrosToSamples(std::max<int64_t>(0, clock_() - arrived), kAudioSampleRate);
  stream_.Start(entry, start, NowSample() - waited);
}

void SdlAudioSink::Stop() {
  std::lock_guard lock(mutex_);
  stream_.Stop();
}

int64_t SdlAudioSink::SilentFrom() {
  std::lock_guard lock(mutex_);
  const SquareWaveRenderer& r = stream_.Renderer();
  if (!called_back_) {
    // Nothing rendered yet: all that is queued is still to come, after the
    // buffer the device is about to ask for.
    return clock_() + SamplesToMicros(std::max<int64_t>(0, r.LastEnd() - r.Position()) + buffer_samples_);
  }
  // The last queued sample is heard as far after the last callback as it
  // lies after that callback's first sample (in the past once it has played).
  return callback_wall_ + SamplesToMicros(r.LastEnd() - callback_position_);
}

void SdlAudioSink::Callback(void* self, uint8_t* stream, int len) {
  auto* sink = static_cast<SdlAudioSink*>(self);
  const int64_t wall = sink->clock_();
  std::lock_guard lock(sink->mutex_);
  sink->called_back_ = true;
  sink->callback_wall_ = wall;
  sink->callback_position_ = sink->stream_.Renderer().Position();
  // The device was opened as 16-bit mono: the buffer holds int16 samples.
  sink->stream_.Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / sizeof(int16_t));
}

}  // namespace ff::platform
