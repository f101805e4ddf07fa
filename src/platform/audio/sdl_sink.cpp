#include "platform/audio/sdl_sink.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace ff::platform {

namespace {

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// ALSA and some sound servers print diagnostics on stderr while a device is
// probed; on a terminal in raw mode they would land in the middle of the
// game screen. Opening is done with stderr pointed at /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The game must see SIGINT and SIGTERM itself: its own handlers save the
// records and restore the terminal, and SDL's would swallow the signals.
void PrepareSdl(const char* driver) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  else SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

}  // namespace

std::unique_ptr<SdlAudioSink> SdlAudioSink::Open(const char* driver) {
  QuietStderr quiet;
  PrepareSdl(driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // The callback needs the sink, which needs the device id: the sink is made
  // first and the id filled in after.
  std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink(0, kBufferSamples, ""));
  int samples = kBufferSamples;
  const SDL_AudioDeviceID dev = sink->OpenDevice(&samples);
  if (dev == 0) return nullptr;  // the sink's destructor quits the subsystem
  const char* name = SDL_GetCurrentAudioDriver();
  sink->device_ = dev;
  sink->driver_ = name ? name : "";
  sink->buffer_samples_ = samples;
  // The lead covers one buffer of render-ahead plus 2 ms for the game
  // thread's wake-up jitter.
  sink->stream_ = SoundStream(kAudioSampleRate, sink->buffer_samples_ + kAudioSampleRate / 500);
  SDL_PauseAudioDevice(dev, 0);
  return sink;
}

uint32_t SdlAudioSink::OpenDevice(int* gotSamples) {
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SdlAudioSink::Callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // renderer always works at 48 kHz and its timing arithmetic holds.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (dev != 0 && gotSamples) *gotSamples = got.samples > 0 ? got.samples : kBufferSamples;
  return dev;
}

SdlAudioSink::SdlAudioSink(uint32_t device, int bufferSamples, std::string driver)
    : device_(device),
      buffer_samples_(bufferSamples),
      driver_(std::move(driver)),
      stream_(kAudioSampleRate, bufferSamples + kAudioSampleRate / 500) {}

SdlAudioSink::~SdlAudioSink() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SdlAudioSink::NowSample() const {
  if (!called_back_) return stream_.Renderer().Position();
  return callback_position_ + MicrosToSamples(SteadyMicros() - callback_wall_, kAudioSampleRate);
}

void SdlAudioSink::Start(const SoundEntry& entry, Micros start) {
  if (device_ == 0) {
    // Released while the game was quiet: open again, and let the stream
    // start afresh from the renderer's own position.
    QuietStderr quiet;
    const uint32_t dev = OpenDevice(nullptr);
    if (dev == 0) return;
    {
      std::lock_guard lock(mutex_);
      called_back_ = false;
      stream_.Stop();
    }
    device_ = dev;
    SDL_PauseAudioDevice(dev, 0);
  }
  std::lock_guard lock(mutex_);
  idle_since_ = 0;
  stream_.Start(entry, start, NowSample());
}

void SdlAudioSink::Tick(Micros spare) {
  if (device_ == 0 || spare < kReleaseSpareMicros) return;
  {
    std::lock_guard lock(mutex_);
    if (!stream_.Renderer().Idle()) {
      idle_since_ = 0;
      return;
    }
    const int64_t now = SteadyMicros();
    if (idle_since_ == 0) idle_since_ = now;
    if (now - idle_since_ < kIdleReleaseMicros) return;
  }
  // Closing waits for the audio thread, which takes the lock in its
  // callback: it is done with the lock released.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  idle_since_ = 0;
}

void SdlAudioSink::Stop() {
  std::lock_guard lock(mutex_);
  stream_.Stop();
}

void SdlAudioSink::Callback(void* self, uint8_t* stream, int len) {
  auto* sink = static_cast<SdlAudioSink*>(self);
  const int64_t wall = SteadyMicros();
  std::lock_guard lock(sink->mutex_);
  sink->called_back_ = true;
  sink->callback_wall_ = wall;
  sink->callback_position_ = sink->stream_.Renderer().Position();
  // The device was opened as 16-bit mono: the buffer holds int16 samples.
  sink->stream_.Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / sizeof(int16_t));
}

}  // namespace ff::platform
